#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <numeric>
#include <ostream>
#include <vector>

#include <linux/usb/video.h>

#include "Extension_Unit_Class/Extension_Unit_SPCA2281_Protocol.h"
#include "Extension_Unit_Class/Extension_Unit_SPCA2650_Protocol.h"
#include "chip_kinds.h"
#include "exposed_chip.h"
#include "piece_bytes.h"

namespace {

constexpr size_t kPiece = kPieceBytes;

// Successful queries of one selector and query code on the ISP unit.
size_t Count(AnyChipCamera& camera, uint8_t selector, uint8_t query)
{
    const auto& entries = camera.chip().trace().entries();
    return static_cast<size_t>(std::count_if(entries.begin(), entries.end(), [&](const TraceEntry& e) {
        return e.unit == camera.unit && e.selector == selector && e.query == query && e.error == 0;
    }));
}

// ---- Round trips: what each chip moves at the chunk length its device answers.
struct RoundTrip {
    ChipKind chip;
    uint16_t deviceChunk;
    int32_t writeResult;
    int32_t readResult;
    size_t chunksWritten;  // successful SET_CUR of selector 15
    size_t chunksRead;     // successful GET_CUR of selector 15
};
void PrintTo(const RoundTrip& c, std::ostream* os) { *os << chipName(c.chip) << "_at_" << c.deviceChunk; }

class PieceRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(PieceRoundTrip, WritesAndReadsAPieceInTheChunksOfItsClass)
{
    const RoundTrip& c = GetParam();
    AnyChipCamera camera(c.chip, mx25l512Part(), c.deviceChunk);
    camera.detect();
    std::vector<uint8_t> data = piecePattern(0x31);
    EXPECT_EQ(camera.protocol->Write_ISP_Mem_Piece(9, data.data()), c.writeResult);
    EXPECT_EQ(Count(camera, 15, UVC_SET_CUR), c.chunksWritten);
    if (c.writeResult == 0) {
        EXPECT_EQ(flashAt(camera, 9 * kPiece), data);
    }

    std::vector<uint8_t> back(kPiece, 0xEE);
    EXPECT_EQ(camera.protocol->Read_ISP_Mem_Piece(9, back.data()), c.readResult);
    EXPECT_EQ(Count(camera, 15, UVC_GET_CUR), c.chunksRead);
    if (c.readResult == 0) {
        EXPECT_EQ(back, flashAt(camera, 9 * kPiece));
    }
    EXPECT_EQ(camera.flash().chipErases(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    EveryChip, PieceRoundTrip,
    ::testing::Values(
        RoundTrip{ChipKind::SPCA2620, 1024, 0, 0, 4, 4},
        // The SPCA2620 asks the length for reads only; its writes send 1024-byte chunks,
        // which a 512-byte control refuses.
        RoundTrip{ChipKind::SPCA2620, 512, -3, 0, 0, 8},
        RoundTrip{ChipKind::SPCA2620, 4096, -3, 0, 0, 1},
        RoundTrip{ChipKind::SPCA2650, 1024, 0, 0, 4, 4},
        // The SPCA2650 asks for writes only; its reads take 1024 bytes.
        RoundTrip{ChipKind::SPCA2650, 512, 0, -3, 8, 0},
        RoundTrip{ChipKind::SPCA2650, 4096, 0, -3, 1, 0},
        RoundTrip{ChipKind::SPCA2282, 1024, 0, 0, 4, 4},
        RoundTrip{ChipKind::SPCA2281, 4096, 0, 0, 1, 1},
        RoundTrip{ChipKind::SPCA2281, 1024, 0, 0, 4, 4},
        RoundTrip{ChipKind::SPCA2281, 512, 0, 0, 8, 8},
        RoundTrip{ChipKind::SPCA2085, 1024, 0, 0, 4, 4},
        RoundTrip{ChipKind::SPCA2085, 512, -3, -3, 0, 0},
        RoundTrip{ChipKind::SPCA2092, 1024, 0, 0, 4, 4}));

TEST(PieceChunks, AddressesFollowThePieceNumberLowByteFirst)
{
    AnyChipCamera camera(ChipKind::SPCA2281, mx25l512Part(), 1024);
    camera.detect();
    std::vector<uint8_t> data = piecePattern(1);
    ASSERT_EQ(camera.protocol->Write_ISP_Mem_Piece(0x2E, data.data()), 0);
    EXPECT_EQ(camera.chip().trace().writes(3, 13), (std::vector<std::vector<uint8_t>>{{0x00, 0xE0, 0x02, 0x00}}));
    EXPECT_EQ(camera.chip().trace().writes(3, 14),
              (std::vector<std::vector<uint8_t>>{
                  {0x00, 0xE0, 0x02, 0x00}, {0x00, 0xE4, 0x02, 0x00}, {0x00, 0xE8, 0x02, 0x00}, {0x00, 0xEC, 0x02, 0x00}}));
}

// ---- Pacing: 1 ms before every single transfer, 5 ms per status step, 10 ms after each
// programmed chunk (and after the SPCA2650's piece target); nothing else.
struct Pauses {
    std::vector<uint64_t> list;
    Pauses& add(size_t n, uint64_t us)
    {
        list.insert(list.end(), n, us);
        return *this;
    }
    Pauses& chunks(size_t n, bool written)
    {
        for (size_t i = 0; i < n; ++i) {
            add(4, 1000);
            if (written)
                add(1, 10000);
        }
        return *this;
    }
};

struct PacingCase {
    ChipKind chip;
    bool write;
    std::vector<uint64_t> pauses;
};
void PrintTo(const PacingCase& c, std::ostream* os) { *os << chipName(c.chip) << (c.write ? "_write" : "_read"); }

class PiecePacing : public ::testing::TestWithParam<PacingCase> {};

TEST_P(PiecePacing, PausesAsTheFlashNeeds)
{
    const PacingCase& c = GetParam();
    AnyChipCamera camera(c.chip, mx25l512Part(), 1024);
    camera.detect();
    std::vector<uint8_t> data = piecePattern(2);
    ASSERT_EQ(c.write ? camera.protocol->Write_ISP_Mem_Piece(3, data.data())
                      : camera.protocol->Read_ISP_Mem_Piece(3, data.data()),
              0);
    EXPECT_EQ(camera.xu.clock.pauses(), c.pauses);
}

INSTANTIATE_TEST_SUITE_P(
    EveryChip, PiecePacing,
    ::testing::Values(
        PacingCase{ChipKind::SPCA2620, false, Pauses().add(48, 1000).add(3, 1000).chunks(4, false).list},
        PacingCase{ChipKind::SPCA2620, true, Pauses().add(48, 1000).add(2, 1000).chunks(4, true).list},
        PacingCase{ChipKind::SPCA2650, false, Pauses().add(27, 5000).add(48, 1000).chunks(4, false).list},
        PacingCase{ChipKind::SPCA2650, true,
                   Pauses().add(27, 5000).add(48, 1000).add(2, 1000).add(2, 1000).add(1, 10000).chunks(4, true).list},
        PacingCase{ChipKind::SPCA2281, false, Pauses().add(48, 1000).add(3, 1000).chunks(4, false).list},
        PacingCase{ChipKind::SPCA2281, true, Pauses().add(48, 1000).add(3, 1000).add(2, 1000).chunks(4, true).list},
        PacingCase{ChipKind::SPCA2085, false, Pauses().add(48, 1000).chunks(4, false).list},
        PacingCase{ChipKind::SPCA2085, true, Pauses().add(48, 1000).add(2, 1000).chunks(4, true).list}));

// ---- Protection around reads and writes: an SST flash is protected after every read of
// the SPCA2650 class; the next write must clear that before the erase.
TEST(ProtectionOrder, Spca2650ClearsTheProtectionOfItsLastReadBeforeErasing)
{
    FlashCameraRig<ExposedChip<Extension_Unit_SPCA2650_Protocol>> rig(spca2650Chip(), sst25vf512Part(), 1024);
    rig.detect();
    // Variant B cannot tell an SST part; the family is what the sequences go by.
    rig.protocol->setFamily(SF_SST);
    std::vector<uint8_t> data = piecePattern(3);
    std::vector<uint8_t> back(kPiece);

    ASSERT_EQ(rig.protocol->Write_ISP_Mem_Piece(5, data.data()), 0);
    ASSERT_EQ(rig.protocol->Read_ISP_Mem_Piece(5, back.data()), 0);
    EXPECT_EQ(back, data);
    EXPECT_NE(rig.flash().status() & SerialNorFlash::kProtectBits, 0) << "protected after the read";

    std::vector<uint8_t> next = piecePattern(4);
    ASSERT_EQ(rig.protocol->Write_ISP_Mem_Piece(5, next.data()), 0);
    const auto& bytes = rig.flash().bytes();
    EXPECT_TRUE(std::equal(next.begin(), next.end(), bytes.begin() + 5 * kPiece)) << "the flash took the second write";
    ASSERT_EQ(rig.flash().erases().size(), 2u);
    for (const auto& erase : rig.flash().erases()) {
        EXPECT_EQ(erase.statusOnArrival & SerialNorFlash::kProtectBits, 0) << "erase of " << erase.address;
        EXPECT_TRUE(erase.done);
    }
    EXPECT_EQ(rig.flash().refusedPrograms(), 0u);
}

// The SPCA2281 class's flash identification yields no SST family, so its reads leave no
// write protection behind, and its piece writes send no status-register steps at all.
TEST(ProtectionOrder, Spca2281WritesAPieceWithoutAnyRegisterStep)
{
    for (FlashPart part : {mx25l512Part(), en25q40aPart()}) {
        AnyChipCamera camera(ChipKind::SPCA2281, part, 4096);
        camera.detect();
        std::vector<uint8_t> back(kPiece);
        ASSERT_EQ(camera.protocol->Read_ISP_Mem_Piece(5, back.data()), 0);
        camera.forget();
        const size_t writesBefore = camera.chip().ispWrites().size();
        const std::vector<uint8_t> data = piecePattern(6);
        std::vector<uint8_t> sent = data;
        ASSERT_EQ(camera.protocol->Write_ISP_Mem_Piece(5, sent.data()), 0);
        EXPECT_EQ(camera.chip().ispWrites().size(), writesBefore) << "no ISP register write";
        EXPECT_EQ(flashAt(camera, 5 * kPiece), data);
    }
}

TEST(ProtectionOrder, AProtectedFlashRefusesTheEraseSilently)
{
    // What the emulated flash does when the host forgets: the write claims success, the
    // piece keeps its old bytes (which is why the writes clear the protection first).
    AnyChipCamera camera(ChipKind::SPCA2620, mx25l512Part(), 1024);
    camera.detect();
    camera.flash().setStatus(0x0C);
    std::vector<uint8_t> data = piecePattern(5);
    EXPECT_EQ(camera.protocol->Write_ISP_Mem_Piece(2, data.data()), 0);
    EXPECT_EQ(flashAt(camera, 2 * kPiece), std::vector<uint8_t>(kPiece, 0xFF));
    ASSERT_EQ(camera.flash().erases().size(), 1u);
    EXPECT_FALSE(camera.flash().erases()[0].done);
}

}  // namespace
