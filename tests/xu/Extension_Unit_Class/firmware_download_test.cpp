/*
 * Runs Download_Firmware and Set_Rom_Code on a simulated camera (DownloadCameraRig) for each chip
 * profile. It checks the result code, the order of sector erases and programmed chunk addresses,
 * the flash contents, the stderr progress lines and the last ISP write. Each test builds a rig and
 * an image, wraps the call in OutputCapture, and then inspects the rig's flash model, query trace,
 * ISP write log and clock. Faults are injected in two ways: rig.chip.faults().failNext takes one
 * errno per matching query (0 lets that query pass), and answer filters on rig.bed.platform see
 * each query and can arm failNext at a chosen moment. The kChips table drives three parameterised
 * suites, and is combined with every kFailurePoints entry in the last one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <linux/usb/video.h>

#include "chip_profiles.h"
#include "download_camera_rig.h"
#include "firmware_images.h"
#include "flash_read_fault.h"
#include "log_capture.h"
#include "output_capture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Per-chip expectations for a full download. unit is the extension unit whose trace entries are
// read. area is the flash span that is erased and programmed, to which the image is zero-padded.
// chunk is the chunk length the rig answers. lines is the count of progress lines, and first is
// the first of them.
struct ChipDownload {
    const char* chip;
    ChipProfile (*profile)(std::array<uint16_t, 5>);
    FirmwareBytes (*image)();
    uint8_t unit;
    uint32_t area;
    uint32_t chunk;
    size_t lines;
    const char* first;
    bool resetsBy20D8;  // else the six-write reset
    bool romCodeFirst;  // the download writes the ROM-code block (selector 14 := 0 first)
};
void PrintTo(const ChipDownload& c, std::ostream* os) { *os << c.chip; }

// Image sizes are chosen smaller than the chip's area, so the zero padding up to area is
// exercised.
FirmwareBytes Image2610() { return image2610(40000); }
FirmwareBytes Image2085() { return image2085(50000); }
FirmwareBytes Image2088() { return image2088(60000); }
FirmwareBytes Image2650() { return image2650(0x34001); }

// Each first line is 100/lines %, so every progress line adds the same share: 100/147 = 0.680272,
// 100/580 = 0.172414, 100/52 = 1.923077, 100/148 = 0.675676.
const ChipDownload kChips[] = {
    {"SPCA2620", spca2620Chip, Image2610, 4, 0x10000, 1024, 147, "DownLoad Schedule 0.680272 %", false, false},
    {"SPCA2650", spca2650Chip, Image2650, 4, 0x40000, 1024, 580, "DownLoad Schedule 0.172414 %", true, true},
    {"SPCA2282", spca2282Chip, Image2650, 4, 0x40000, 1024, 580, "DownLoad Schedule 0.172414 %", true, true},
    {"SPCA2281", spca2281Chip, Image2088, 3, 0x10000, 4096, 52, "DownLoad Schedule 1.923077 %", false, false},
    {"SPCA2085", spca2085Chip, Image2085, 4, 0x10000, 1024, 148, "DownLoad Schedule 0.675676 %", false, false},
    {"SPCA2092", spca2092Chip, Image2085, 4, 0x10000, 1024, 148, "DownLoad Schedule 0.675676 %", false, false},
};

// Splits captured stderr at each "\r\n". Text after the last terminator is dropped, and an empty
// string gives no lines.
std::vector<std::string> ProgressLines(const std::string& err)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = err.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(err.substr(start, end - start));
    return lines;
}

// The memory address each chunk was programmed at (SET_CUR of selector 15), in order.
std::vector<uint32_t> ProgrammedAddresses(const QueryTrace& trace, uint8_t unit)
{
    std::vector<uint32_t> addresses;
    // Holds the most recent address written to selector 14. Each later selector-15 SET_CUR is
    // recorded at that address, so read-backs (GET_CUR on 15) and failed queries add nothing.
    uint32_t address = 0;
    for (const TraceEntry& entry : trace.entries()) {
        if (entry.unit != unit || entry.query != UVC_SET_CUR || entry.error != 0)
            continue;
        if (entry.selector == 14)
            address = entry.bytes[0] | entry.bytes[1] << 8 | entry.bytes[2] << 16 | entry.bytes[3] << 24;
        if (entry.selector == 15)
            addresses.push_back(address);
    }
    return addresses;
}

// Looks only at the very last ISP write, so a reset followed by any other write fails the check.
// With no writes at all the result is false.
bool EndsWithReset(const ChipModel& chip, bool by20D8)
{
    const auto& writes = chip.ispWrites();
    if (writes.empty())
        return false;
    return by20D8 ? writes.back() == std::make_pair<uint16_t, uint8_t>(0x20D8, 0xA5)
                  : writes.back() == std::make_pair<uint16_t, uint8_t>(0x2034, 0x01);
}

class DownloadPerChip : public ::testing::TestWithParam<ChipDownload> {};

TEST_P(DownloadPerChip, ErasesTopDownProgramsChunkZeroLastAndLeavesThePaddedImage)
{
    const ChipDownload& c = GetParam();
    DownloadCameraRig rig(c.profile(kAllCapabilities), mx25l512Part(), static_cast<uint16_t>(c.chunk));
    FirmwareBytes image = c.image();
    // Starts at -1 so the final check proves the call wrote 100 into the schedule pointer.
    float schedule = -1.0f;
    OutputCapture output;
    const int32_t result = rig.protocol->Download_Firmware(image.data(), static_cast<uint32_t>(image.size()), &schedule);
    output.finish();
    ASSERT_EQ(result, 0) << c.chip;

    std::vector<uint32_t> erased;
    for (const auto& event : rig.flash().erases())
        erased.push_back(event.address);
    std::vector<uint32_t> topDown;
    // Expected erase order from the top sector down. An area of 0x10000 yields 0xF000, 0xE000, …,
    // 0x0000, 16 entries in all.
    for (uint32_t sector = c.area; sector > 0;)
        topDown.push_back(sector -= 0x1000);
    EXPECT_EQ(erased, topDown) << c.chip;

    std::vector<uint32_t> order;
    // Chunks are expected from address chunk upward to area − chunk, with chunk 0 appended last.
    // For 0x10000 and 1024 that is 0x400 … 0xFC00 and then 0.
    for (uint32_t address = c.chunk; address < c.area; address += c.chunk)
        order.push_back(address);
    order.push_back(0);
    EXPECT_EQ(ProgrammedAddresses(rig.chip.trace(), c.unit), order) << c.chip;

    FirmwareBytes padded = image;
    // The flash must equal the image followed by zero bytes up to area, because the download pads
    // rather than leaving erased 0xFF there.
    padded.resize(c.area, 0x00);
    const Bytes flash(rig.flash().bytes().begin(), rig.flash().bytes().begin() + c.area);
    EXPECT_TRUE(flash == padded) << c.chip << ": the flash holds the image followed by zero bytes";

    const std::vector<std::string> lines = ProgressLines(output.err());
    ASSERT_EQ(lines.size(), c.lines) << c.chip;
    EXPECT_EQ(lines.front(), c.first);
    EXPECT_EQ(lines.back(), "DownLoad Schedule 100.000000 %");
    EXPECT_EQ(schedule, 100.0f);
    EXPECT_TRUE(EndsWithReset(rig.chip, c.resetsBy20D8)) << c.chip;
}

TEST_P(DownloadPerChip, ImageWithoutTheChipsSignatureSendsNothingButTheRefusalReset)
{
    const ChipDownload& c = GetParam();
    // Two refusals are checked: a KUN image, and a zero length that reads no signature bytes. Both
    // return -2, print nothing and erase nothing.
    DownloadCameraRig rig(c.profile(kAllCapabilities), mx25l512Part());
    // Another chip's image: every chip here refuses a KUN image.
    FirmwareBytes image = imageKun(0x10000, true);
    const size_t writesBefore = rig.chip.ispWrites().size();
    OutputCapture output;
    EXPECT_EQ(rig.protocol->Download_Firmware(image.data(), static_cast<uint32_t>(image.size()), nullptr), -2);
    EXPECT_EQ(rig.protocol->Download_Firmware(image.data(), 0, nullptr), -2) << "an empty image holds no signature";
    output.finish();
    EXPECT_EQ(output.err(), "");
    EXPECT_TRUE(rig.flash().erases().empty());
    // On the 0x20D8 chips each refused call still makes one ISP write, so two calls leave exactly
    // two. The other chips send no query at all.
    if (c.resetsBy20D8) {
        const std::vector<std::pair<uint16_t, uint8_t>> writes(rig.chip.ispWrites().begin() + writesBefore,
                                                               rig.chip.ispWrites().end());
        EXPECT_EQ(writes, (std::vector<std::pair<uint16_t, uint8_t>>{{0x20D8, 0xA5}, {0x20D8, 0xA5}}));
    } else {
        EXPECT_EQ(rig.chip.trace().size(), 0u) << c.chip;
    }
}

TEST_P(DownloadPerChip, ImageLargerThanTheAreaIsRefusedBeforeAnyTransfer)
{
    const ChipDownload& c = GetParam();
    DownloadCameraRig rig(c.profile(kAllCapabilities), mx25l512Part());
    FirmwareBytes image = c.image();
    // One byte past the area is enough for both calls to return -5 without a single traced query
    // or any output.
    image.resize(c.area + 1, 0x5A);
    OutputCapture output;
    EXPECT_EQ(rig.protocol->Download_Firmware(image.data(), static_cast<uint32_t>(image.size()), nullptr), -5);
    EXPECT_EQ(rig.protocol->Set_Rom_Code(image.data(), static_cast<uint32_t>(image.size())), -5);
    output.finish();
    EXPECT_EQ(rig.chip.trace().size(), 0u) << c.chip;
    EXPECT_EQ(output.err(), "");
}

INSTANTIATE_TEST_SUITE_P(Chips, DownloadPerChip, ::testing::ValuesIn(kChips),
                         [](const ::testing::TestParamInfo<ChipDownload>& info) { return info.param.chip; });

struct LengthCase {
    uint16_t length;
    size_t lines;
    const char* last;
};

// Fixes the SPCA2620 and varies the chunk length the device answers. The line count follows the
// chunk count (32, 64 and 128 chunks give 83, 147 and 275 lines), but every line still adds
// 100/147 %. So 512-byte chunks end at 275/147 = 187.074829 %, and 2048-byte chunks end at 83/147
// = 56.462585 %.
class DownloadDivisor : public ::testing::TestWithParam<LengthCase> {};

TEST_P(DownloadDivisor, StaysFixedWhateverChunkLengthTheDeviceGives)
{
    const LengthCase& c = GetParam();
    DownloadCameraRig rig(spca2620Chip(kAllCapabilities), mx25l512Part(), c.length);
    FirmwareBytes image = image2610(0x10000);
    OutputCapture output;
    ASSERT_EQ(rig.protocol->Download_Firmware(image.data(), static_cast<uint32_t>(image.size()), nullptr), 0);
    output.finish();
    const std::vector<std::string> lines = ProgressLines(output.err());
    ASSERT_EQ(lines.size(), c.lines);
    EXPECT_EQ(lines.back(), c.last);
    // Whatever the chunk length, the whole 0x10000 image must land in flash.
    EXPECT_TRUE(Bytes(rig.flash().bytes().begin(), rig.flash().bytes().begin() + 0x10000) == image);
}

INSTANTIATE_TEST_SUITE_P(Lengths, DownloadDivisor,
                         ::testing::Values(LengthCase{512, 275, "DownLoad Schedule 187.074829 %"},
                                           LengthCase{2048, 83, "DownLoad Schedule 56.462585 %"},
                                           LengthCase{1024, 147, "DownLoad Schedule 100.000000 %"}),
                         [](const ::testing::TestParamInfo<LengthCase>& info) {
                             return "L" + std::to_string(info.param.length);
                         });

// A camera that already holds an old firmware, so what a failure leaves behind shows.
class DownloadFailure : public ::testing::Test {
protected:
    // The old firmware is the new image with every byte XORed with 0xA5, so any byte the download
    // rewrites shows up as changed. The first two bytes are then overwritten with fixed values.
    DownloadFailure() : rig(spca2620Chip(kAllCapabilities), mx25l512Part())
    {
        old = image2610(0x10000);
        for (auto& byte : old)
            byte = static_cast<uint8_t>(byte ^ 0xA5);
        old[0] = 0x89;
        old[1] = 0x26;
        std::copy(old.begin(), old.end(), rig.flash().bytes().begin());
        image = image2610(0x10000);
    }
    int32_t Download()
    {
        OutputCapture output;
        const int32_t result = rig.protocol->Download_Firmware(image.data(), static_cast<uint32_t>(image.size()), nullptr);
        output.finish();
        return result;
    }
    Bytes Flash(uint32_t from, uint32_t to)
    {
        return Bytes(rig.flash().bytes().begin() + from, rig.flash().bytes().begin() + to);
    }
    DownloadCameraRig rig;
    FirmwareBytes old;
    FirmwareBytes image;
};

TEST_F(DownloadFailure, ChunkReadingBackDifferentBlanksPieceZeroAndResets)
{
    // Corrupts one read-back of the chunk at 0x1400 on unit 4. That is the fifth chunk in download
    // order (0x400, 0x800, 0xC00, 0x1000, 0x1400).
    FlashReadFault fault(4, 0x1400, 7);
    rig.bed.platform.addAnswerFilter(std::ref(fault));
    EXPECT_EQ(Download(), -1);
    EXPECT_EQ(fault.corrupted(), 1);
    EXPECT_EQ(Flash(0, 0x1000), Bytes(0x1000, 0xFF)) << "piece 0 holds 0xFF";
    // The corruption is only in the answer to the read, so the flash at 0x1000–0x17FF still holds
    // the image; only piece 0 is blanked afterwards.
    EXPECT_EQ(Flash(0x1000, 0x1800), Bytes(image.begin() + 0x1000, image.begin() + 0x1800))
        << "chunks 4 and 5 stay as programmed";
    // 0x1800 was erased but never programmed, so it reads 0xFF.
    EXPECT_EQ(Flash(0x1800, 0x1C00), Bytes(0x400, 0xFF)) << "nothing after the bad chunk is programmed";
    EXPECT_TRUE(EndsWithReset(rig.chip, false));
}

TEST(DownloadReadBack, ComparesEveryByteOfTheLargeSpca2281Chunks)
{
    DownloadCameraRig rig(spca2281Chip(kAllCapabilities), mx25l512Part(), 4096);
    // The fault sits in the 4096-byte chunk at 0x3000, beyond its first 1024 bytes. The -1 shows
    // the whole chunk is compared.
    FlashReadFault fault(3, 0x3000, 2000);
    rig.bed.platform.addAnswerFilter(std::ref(fault));
    FirmwareBytes image = image2088(0x10000);
    OutputCapture output;
    EXPECT_EQ(rig.protocol->Download_Firmware(image.data(), static_cast<uint32_t>(image.size()), nullptr), -1)
        << "a difference past the first 1024 bytes of a chunk must not pass";
    output.finish();
    EXPECT_EQ(Bytes(rig.flash().bytes().begin(), rig.flash().bytes().begin() + 0x1000), Bytes(0x1000, 0xFF));
}

TEST_F(DownloadFailure, EraseFailureBlanksPieceZeroInsteadOfLeavingAHalfErasedImage)
{
    // The third sector's target (0xD000) fails; everything after it is answered.
    int targets = 0;
    // Arming failNext when the second target is seen makes the third target fail, 0xD000 counting
    // down from 0xF000.
    rig.bed.platform.addAnswerFilter([&](const std::string&, uvc_xu_control_query& query) {
        if (query.selector == 13 && query.query == UVC_SET_CUR && ++targets == 2)
            rig.chip.faults().failNext({4, 13, UVC_SET_CUR}, {EIO});
    });
    EXPECT_EQ(Download(), -3);
    std::vector<uint32_t> erased;
    for (const auto& event : rig.flash().erases())
        erased.push_back(event.address);
    // Only two sectors were erased before the failure, then 0x0000 is erased to blank piece 0.
    EXPECT_EQ(erased, (std::vector<uint32_t>{0xF000, 0xE000, 0x0000})) << "then piece 0 for the loader";
    EXPECT_EQ(Flash(0, 0x1000), Bytes(0x1000, 0xFF));
    EXPECT_EQ(Flash(0x1000, 0xD000), Bytes(old.begin() + 0x1000, old.begin() + 0xD000));
    // Four SET_CURs on selector 15 = 0x1000 / 1024, that is, only the chunks that write 0xFF into
    // piece 0.
    EXPECT_TRUE(ProgrammedAddresses(rig.chip.trace(), 4).size() == 4u) << "only piece 0's four blank chunks";
    EXPECT_TRUE(EndsWithReset(rig.chip, false));
}

TEST_F(DownloadFailure, FailureBeforeAnySectorWasTargetedLeavesTheOldImageAlone)
{
    // Failing the first GET_LEN on selector 13 ends the download before any sector is targeted.
    // The result is -3, the old image stays whole, and no ISP write is made.
    rig.chip.faults().failNext({4, 13, UVC_GET_LEN}, {EIO});
    EXPECT_EQ(Download(), -3);
    EXPECT_TRUE(rig.flash().erases().empty());
    EXPECT_EQ(Flash(0, 0x10000), old);
    EXPECT_TRUE(rig.chip.ispWrites().empty()) << "no reset";
}

TEST_F(DownloadFailure, ProgrammingFailureBlanksPieceZero)
{
    int chunks = 0;
    // Arms at the second chunk write, so the third programmed chunk fails.
    rig.bed.platform.addAnswerFilter([&](const std::string&, uvc_xu_control_query& query) {
        if (query.selector == 15 && query.query == UVC_SET_CUR && ++chunks == 3)
            rig.chip.faults().failNext({4, 15, UVC_SET_CUR}, {EIO});
    });
    EXPECT_EQ(Download(), -3);
    EXPECT_EQ(Flash(0, 0x1000), Bytes(0x1000, 0xFF));
    EXPECT_TRUE(EndsWithReset(rig.chip, false));
}

TEST_F(DownloadFailure, ChunkLengthTheBuffersCannotServeIsRefusedBeforeTheErase)
{
    // The same rig is reused for all three lengths, so each pass also shows that the earlier
    // refusals left the old image and the erase log untouched. 0 is empty, 1000 does not divide
    // 0x1000, and 8192 exceeds one sector.
    for (uint16_t length : {uint16_t{0}, uint16_t{1000}, uint16_t{8192}}) {
        rig.isp.setChunkLength(length);
        EXPECT_EQ(Download(), -3) << length;
        EXPECT_TRUE(rig.flash().erases().empty()) << length;
        EXPECT_EQ(Flash(0, 0x10000), old) << length;
    }
}

TEST(DownloadUnknownFlash, EndsBeforeTheEraseWithTheUnknownFlashCode)
{
    // The at25sf041 part is one the download does not know. It ends with -4 after one progress
    // line (100/147 %) and before any erase.
    DownloadCameraRig rig(spca2620Chip(kAllCapabilities), at25sf041Part());
    FirmwareBytes image = image2610(0x10000);
    OutputCapture output;
    EXPECT_EQ(rig.protocol->Download_Firmware(image.data(), static_cast<uint32_t>(image.size()), nullptr), -4);
    output.finish();
    EXPECT_EQ(output.err(), "DownLoad Schedule 0.680272 %\r\n");
    EXPECT_TRUE(rig.flash().erases().empty());
}

TEST(DownloadSignature, Spca2650AcceptsEitherByteAtEitherPlace)
{
    DownloadCameraRig rig(spca2650Chip(kAllCapabilities), mx25l512Part());
    FirmwareBytes image = image2650(0x34001);
    // Overwrites the two bytes at 0x100 and 0x101; the SPCA2650 still accepts the image.
    image[0x100] = 0x95;
    image[0x101] = 0x59;
    OutputCapture output;
    EXPECT_EQ(rig.protocol->Download_Firmware(image.data(), static_cast<uint32_t>(image.size()), nullptr), 0);
    output.finish();
}

TEST(DownloadSignature, Spca2650WritesTheRomCodeBlockBeforeTheErase)
{
    DownloadCameraRig rig(spca2650Chip(kAllCapabilities), mx25l512Part());
    FirmwareBytes image = image2650(0x34001);
    OutputCapture output;
    ASSERT_EQ(rig.protocol->Download_Firmware(image.data(), static_cast<uint32_t>(image.size()), nullptr), 0);
    output.finish();
    const auto& entries = rig.chip.trace().entries();
    // Both indices start at entries.size(), meaning "not found", so only the first matching entry
    // of each kind is kept.
    size_t romCode = entries.size();
    size_t firstTarget = entries.size();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].selector == 22 && entries[i].query == UVC_SET_CUR && romCode == entries.size())
            romCode = i;
        if (entries[i].selector == 13 && entries[i].query == UVC_SET_CUR && firstTarget == entries.size())
            firstTarget = i;
    }
    ASSERT_LT(romCode, entries.size());
    EXPECT_LT(romCode, firstTarget);
    // Expected ROM-code block: 64 bytes of 0xFF with the first two set to zero.
    Bytes block(64, 0xFF);
    block[0] = block[1] = 0;
    EXPECT_EQ(rig.isp.romCodeBlock(), block);
}

// sendsBlock says whether Set_Rom_Code writes the 64-byte block on selector 22. resetsAfter says
// whether the last ISP write is the six-write reset.
struct RomCodeCase {
    const char* chip;
    ChipProfile (*profile)(std::array<uint16_t, 5>);
    FirmwareBytes (*image)();
    uint8_t unit;
    bool sendsBlock;
    bool resetsAfter;
};

class RomCodeSwitch : public ::testing::TestWithParam<RomCodeCase> {};

TEST_P(RomCodeSwitch, SendsTheBlockAndResetsAsTheChipNeeds)
{
    const RomCodeCase& c = GetParam();
    DownloadCameraRig rig(c.profile(kAllCapabilities), mx25l512Part());
    FirmwareBytes image = c.image();
    EXPECT_EQ(rig.protocol->Set_Rom_Code(image.data(), static_cast<uint32_t>(image.size())), 0) << c.chip;
    const auto blocks = rig.chip.trace().writes(c.unit, 22);
    // A chip that sends the block writes it once, after writing address 0 to selector 14.
    if (c.sendsBlock) {
        ASSERT_EQ(blocks.size(), 1u) << c.chip;
        EXPECT_EQ(blocks[0][0], 0);
        EXPECT_EQ(blocks[0][63], 0xFF);
        EXPECT_EQ(rig.chip.trace().writes(c.unit, 14), (std::vector<Bytes>{{0, 0, 0, 0}}));
        EXPECT_EQ(rig.bed.clock.pauses().back(), 10000u) << "10 ms after the block; the reset has no pause";
    } else {
        EXPECT_TRUE(blocks.empty()) << c.chip;
    }
    EXPECT_EQ(EndsWithReset(rig.chip, false), c.resetsAfter) << c.chip;
    // Without the trailing reset, the last ISP write must not be the 0x20D8 kind either.
    if (!c.resetsAfter) {
        EXPECT_TRUE(rig.chip.ispWrites().empty() || rig.chip.ispWrites().back().first != 0x20D8) << c.chip;
    }
}

TEST_P(RomCodeSwitch, ImageForAnotherChipResetsAndIsRefused)
{
    const RomCodeCase& c = GetParam();
    DownloadCameraRig rig(c.profile(kAllCapabilities), mx25l512Part());
    // A KUN image is refused with -2 on every chip, but the chip has already been reset and no
    // block is written.
    FirmwareBytes image = imageKun(0x10000, true);
    EXPECT_EQ(rig.protocol->Set_Rom_Code(image.data(), static_cast<uint32_t>(image.size())), -2);
    EXPECT_TRUE(rig.chip.trace().writes(c.unit, 22).empty());
    EXPECT_FALSE(rig.chip.ispWrites().empty()) << "the chip is reset first";
}

INSTANTIATE_TEST_SUITE_P(
    Chips, RomCodeSwitch,
    ::testing::Values(RomCodeCase{"SPCA2620", spca2620Chip, Image2610, 4, true, true},
                      RomCodeCase{"SPCA2085", spca2085Chip, Image2085, 4, true, true},
                      RomCodeCase{"SPCA2092", spca2092Chip, Image2085, 4, true, true},
                      RomCodeCase{"SPCA2650", spca2650Chip, Image2650, 4, true, false},
                      RomCodeCase{"SPCA2281", spca2281Chip, Image2088, 3, false, true}),
    [](const ::testing::TestParamInfo<RomCodeCase>& info) { return info.param.chip; });

}  // namespace

namespace {

// Flash parts each chip's identification form knows.
FlashPart PartFor(const ChipDownload& c)
{
    // The SPCA2281 (unit 3) and the 0x40000-area chips use the en25q40a part; the rest use the
    // mx25l512.
    return c.unit == 3 || c.area == 0x40000 ? en25q40aPart() : mx25l512Part();
}

class DownloadFailurePerChip : public ::testing::TestWithParam<ChipDownload> {
protected:
    // GetParam() is read in the constructor so the rig matches the chip. old is the chip's own
    // image padded to area with 0x3C, so old and the new image differ only in the padding.
    DownloadFailurePerChip()
        : rig(GetParam().profile(kAllCapabilities), PartFor(GetParam()), static_cast<uint16_t>(GetParam().chunk))
    {
        // An old image fills the flash so what a failure leaves behind shows.
        old = GetParam().image();
        old.resize(GetParam().area, 0x3C);
        std::copy(old.begin(), old.end(), rig.flash().bytes().begin());
        image = GetParam().image();
    }
    int32_t Download()
    {
        OutputCapture output;
        const int32_t result = rig.protocol->Download_Firmware(image.data(), static_cast<uint32_t>(image.size()), nullptr);
        output.finish();
        return result;
    }
    Bytes PieceZero() { return Bytes(rig.flash().bytes().begin(), rig.flash().bytes().begin() + 0x1000); }

    DownloadCameraRig rig;
    FirmwareBytes old;
    FirmwareBytes image;
};

TEST_P(DownloadFailurePerChip, MismatchAtTheSixthChunkBlanksPieceZeroAndResets)
{
    const ChipDownload& c = GetParam();
    // 5 × chunk is the address of the sixth chunk in memory. Its read-back is corrupted once, so
    // the download returns -1.
    FlashReadFault fault(c.unit, 5 * c.chunk, 3);
    rig.bed.platform.addAnswerFilter(std::ref(fault));
    EXPECT_EQ(Download(), -1) << c.chip;
    EXPECT_EQ(fault.corrupted(), 1);
    EXPECT_EQ(PieceZero(), Bytes(0x1000, 0xFF)) << c.chip;
    EXPECT_TRUE(EndsWithReset(rig.chip, c.resetsBy20D8)) << c.chip;
}

TEST_P(DownloadFailurePerChip, EraseFailureBlanksPieceZeroAndResets)
{
    const ChipDownload& c = GetParam();
    int targets = 0;
    // Arming at the third target makes the fourth fail: 0xC000 for a 0x10000 area, 0x3C000 for
    // 0x40000. Sector 0x1000 below it must keep the old bytes.
    rig.bed.platform.addAnswerFilter([&](const std::string&, uvc_xu_control_query& query) {
        if (query.selector == 13 && query.query == UVC_SET_CUR && ++targets == 3)
            rig.chip.faults().failNext({c.unit, 13, UVC_SET_CUR}, {EIO});
    });
    EXPECT_EQ(Download(), -3) << c.chip;
    EXPECT_EQ(PieceZero(), Bytes(0x1000, 0xFF)) << c.chip;
    const Bytes middle(rig.flash().bytes().begin() + 0x1000, rig.flash().bytes().begin() + 0x2000);
    EXPECT_EQ(middle, Bytes(old.begin() + 0x1000, old.begin() + 0x2000)) << "sectors below the failure stay";
    EXPECT_TRUE(EndsWithReset(rig.chip, c.resetsBy20D8)) << c.chip;
}

INSTANTIATE_TEST_SUITE_P(Chips, DownloadFailurePerChip, ::testing::ValuesIn(kChips),
                         [](const ::testing::TestParamInfo<ChipDownload>& info) { return info.param.chip; });

struct LogCase {
    const char* chip;
    ChipProfile (*profile)(std::array<uint16_t, 5>);
    FirmwareBytes (*image)();
    uint16_t chunk;
    const char* line;
    size_t count;
};

class DownloadLog : public ::testing::TestWithParam<LogCase> {};

// Counts the occurrences of c.line in the captured log. Searching again from at + 1 also counts
// overlapping hits.
TEST_P(DownloadLog, KeyedLinesOfTheChipsDownload)
{
    const LogCase& c = GetParam();
    DownloadCameraRig rig(c.profile(kAllCapabilities), en25q40aPart(), c.chunk);
    FirmwareBytes image = c.image();
    LogCapture log;
    OutputCapture output;
    ASSERT_EQ(rig.protocol->Download_Firmware(image.data(), static_cast<uint32_t>(image.size()), nullptr), 0);
    output.finish();
    const std::string text = log.text();
    size_t count = 0;
    for (size_t at = text.find(c.line); at != std::string::npos; at = text.find(c.line, at + 1))
        ++count;
    EXPECT_EQ(count, c.count) << c.chip;
}

INSTANTIATE_TEST_SUITE_P(
    Chips, DownloadLog,
    ::testing::Values(LogCase{"SPCA2620", spca2620Chip, Image2610, 1024, "\r\n[return_]=0\r\n", 16},
                      LogCase{"SPCA2650", spca2650Chip, Image2650, 1024, "\r\n[i_control]=0\r\n", 255},
                      LogCase{"SPCA2281", spca2281Chip, Image2088, 4096, "\r\n[index]=", 16}),
    [](const ::testing::TestParamInfo<LogCase>& info) { return info.param.chip; });

}  // namespace

namespace {

// ---- Every failure point of a download, on every chip, on a camera that holds an old image.
// Until a sector erase has been accepted the old firmware is whole: -3, nothing written, no
// reset. After that, piece 0 is blanked (so the chip boots its loader rather than a broken
// image) and the chip reset; the rest of the flash shows how far the download got.
struct FailurePoint {
    // Names one failure point; it also appears in the generated test name.
    const char* name;
    uint8_t selector;
    uint8_t query;
    // Which matching query fails (1 = the first of the download), by the chip's sector and
    // chunk counts.
    uint32_t (*nth)(uint32_t sectors, uint32_t chunks);
    // Sectors erased (from the top) and chunks programmed (in download order) before it.
    uint32_t (*erased)(uint32_t sectors);
    uint32_t (*programmed)(uint32_t chunks);
};
void PrintTo(const FailurePoint& p, std::ostream* os) { *os << p.name; }

// Helper for points where nothing has been erased or programmed yet.
uint32_t None(uint32_t) { return 0; }
// Helper for points where every sector was erased, or every chunk programmed.
uint32_t All(uint32_t n) { return n; }

// Selector 14 SET_CUR is sent twice per chunk, once to program and once to read back. So the sixth
// read-back address is the 12th, and chunk zero's address, programmed last, is the (2c − 1)th.
// With 64 chunks that is the 127th.
const FailurePoint kFailurePoints[] = {
    {"FirstEraseGetLen", 13, UVC_GET_LEN, [](uint32_t, uint32_t) { return 1u; }, None, None},
    {"FirstEraseSetCur", 13, UVC_SET_CUR, [](uint32_t, uint32_t) { return 1u; }, None, None},
    {"ThirdEraseGetLen", 13, UVC_GET_LEN, [](uint32_t, uint32_t) { return 3u; }, [](uint32_t) { return 2u; }, None},
    {"ThirdEraseSetCur", 13, UVC_SET_CUR, [](uint32_t, uint32_t) { return 3u; }, [](uint32_t) { return 2u; }, None},
    {"LastEraseSetCur", 13, UVC_SET_CUR, [](uint32_t s, uint32_t) { return s; }, [](uint32_t s) { return s - 1; },
     None},
    {"FirstChunkAddressGetLen", 14, UVC_GET_LEN, [](uint32_t, uint32_t) { return 1u; }, All, None},
    {"FirstChunkAddress", 14, UVC_SET_CUR, [](uint32_t, uint32_t) { return 1u; }, All, None},
    {"SixthChunkData", 15, UVC_SET_CUR, [](uint32_t, uint32_t) { return 6u; }, All, [](uint32_t) { return 5u; }},
    {"SixthChunkReadBackAddress", 14, UVC_SET_CUR, [](uint32_t, uint32_t) { return 12u; }, All,
     [](uint32_t) { return 6u; }},
    {"SixthChunkReadBack", 15, UVC_GET_CUR, [](uint32_t, uint32_t) { return 6u; }, All, [](uint32_t) { return 6u; }},
    {"ChunkZeroAddress", 14, UVC_SET_CUR, [](uint32_t, uint32_t c) { return 2 * c - 1; }, All,
     [](uint32_t c) { return c - 1; }},
    {"ChunkZeroData", 15, UVC_SET_CUR, [](uint32_t, uint32_t c) { return c; }, All, [](uint32_t c) { return c - 1; }},
    {"ChunkZeroReadBack", 15, UVC_GET_CUR, [](uint32_t, uint32_t c) { return c; }, All, All},
};

class DownloadFailurePoint : public ::testing::TestWithParam<std::tuple<ChipDownload, FailurePoint>> {};

TEST_P(DownloadFailurePoint, LeavesTheFlashAsFarAsTheDownloadGot)
{
    const ChipDownload& c = std::get<0>(GetParam());
    const FailurePoint& p = std::get<1>(GetParam());
    // Same part choice as the per-chip fixture, so every chip's flash is identified.
    DownloadCameraRig rig(c.profile(kAllCapabilities), PartFor(c), static_cast<uint16_t>(c.chunk));
    FirmwareBytes old = c.image();
    old.resize(c.area, 0x3C);
    // XORs every byte from index 2 on with 0x5A, so rewritten bytes show. The first two bytes stay
    // as in the image.
    for (size_t i = 2; i < old.size(); ++i)
        old[i] = static_cast<uint8_t>(old[i] ^ 0x5A);
    std::copy(old.begin(), old.end(), rig.flash().bytes().begin());
    FirmwareBytes image = c.image();

    const uint32_t sectors = c.area / 0x1000;
    const uint32_t chunks = c.area / c.chunk;
    // Chips with romCodeFirst send one extra selector-14 SET_CUR (address 0 for the ROM-code
    // block) before the download's own. Every selector-14 point is therefore moved one match
    // later.
    const uint32_t romCodeAddress = p.selector == 14 && c.romCodeFirst ? 1 : 0;
    // nth − 1 zeros let the earlier matches pass and the EPIPE fails the nth. SixthChunkData gives
    // five zeros, then EPIPE.
    std::vector<int> errnos(p.nth(sectors, chunks) - 1 + romCodeAddress, 0);
    errnos.push_back(EPIPE);
    rig.chip.faults().failNext({c.unit, p.selector, p.query}, errnos);
    OutputCapture output;
    EXPECT_EQ(rig.protocol->Download_Firmware(image.data(), static_cast<uint32_t>(image.size()), nullptr), -3);
    output.finish();

    const uint32_t erased = p.erased(sectors);
    Bytes expected(old.begin(), old.end());
    // The top `erased` sectors are expected to read 0xFF. The erase runs from the top down, so
    // these are the last ones.
    std::fill(expected.end() - erased * 0x1000, expected.end(), 0xFF);
    FirmwareBytes padded = image;
    padded.resize(c.area, 0x00);
    for (uint32_t n = 1; n <= p.programmed(chunks); ++n) {
        // Chunks are programmed from offset chunk upward with chunk zero last, so n % chunks maps
        // the final n = chunks to offset 0.
        const uint32_t offset = (n % chunks) * c.chunk;
        std::copy(padded.begin() + offset, padded.begin() + offset + c.chunk, expected.begin() + offset);
    }
    // If no sector was erased, the old image must be intact and there must be no reset. Otherwise
    // piece 0 is expected blank and the chip reset.
    if (erased == 0) {
        EXPECT_TRUE(rig.flash().erases().empty());
        EXPECT_FALSE(EndsWithReset(rig.chip, c.resetsBy20D8)) << "no reset";
    } else {
        std::fill(expected.begin(), expected.begin() + 0x1000, 0xFF);
        EXPECT_TRUE(EndsWithReset(rig.chip, c.resetsBy20D8));
    }
    const Bytes flash(rig.flash().bytes().begin(), rig.flash().bytes().begin() + c.area);
    EXPECT_TRUE(flash == expected) << "the flash differs from the expected state";
}

INSTANTIATE_TEST_SUITE_P(Chips, DownloadFailurePoint,
                         ::testing::Combine(::testing::ValuesIn(kChips), ::testing::ValuesIn(kFailurePoints)),
                         [](const ::testing::TestParamInfo<std::tuple<ChipDownload, FailurePoint>>& info) {
                             return std::string(std::get<0>(info.param).chip) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
