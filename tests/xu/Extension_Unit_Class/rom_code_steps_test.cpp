// The ROM-code switch of the SPCA2620 and SPCA2085 classes, query by query: the command set,
// the length query (on the SPCA2085 after ISP register 0x2501 := 0), the ROM-code block with
// its 10 ms, then the reset.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include <linux/usb/video.h>

#include "chip_kinds.h"
#include "firmware_images.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Query {
    uint8_t selector;
    uint8_t query;
    Bytes sent;  // SET_CUR only
    bool operator==(const Query& other) const
    {
        return selector == other.selector && query == other.query && sent == other.sent;
    }
};
std::ostream& operator<<(std::ostream& os, const Query& q)
{
    os << "(" << int(q.selector) << ", 0x" << std::hex << int(q.query) << std::dec;
    for (uint8_t b : q.sent)
        os << " " << int(b);
    return os << ")";
}

// A selector write: its GET_LEN, then the SET_CUR with the bytes.
void Write(std::vector<Query>& list, uint8_t selector, Bytes bytes)
{
    list.push_back({selector, UVC_GET_LEN, {}});
    list.push_back({selector, UVC_SET_CUR, std::move(bytes)});
}

std::vector<Query> Expected(bool clears2501)
{
    std::vector<Query> list;
    // The MX command set with chip erase disabled, slot by slot.
    const Bytes commands = {0x03, 0x0B, 0x05, 0x06, 0x04, 0x20, 0xD8, 0xFF, 0x02, 0xFF, 0xFF, 0x01};
    for (uint8_t slot = 1; slot <= 12; ++slot) {
        Write(list, 7, {slot});
        Write(list, 8, {commands[slot - 1]});
    }
    if (clears2501) {
        Write(list, 2, {0x01, 0x25});
        Write(list, 3, {0x00});
    }
    list.push_back({16, UVC_GET_LEN, {}});
    list.push_back({16, UVC_SET_CUR, {0x00}});
    list.push_back({15, UVC_GET_LEN, {}});
    Write(list, 14, {0x00, 0x00, 0x00, 0x00});
    Bytes block(64, 0xFF);
    block[0] = 0x00;
    block[1] = 0x00;
    Write(list, 22, block);
    const std::pair<Bytes, uint8_t> reset[] = {{{0x34, 0x20}, 0x00}, {{0x30, 0x20}, 0xFF}, {{0x31, 0x20}, 0x00},
                                               {{0x32, 0x20}, 0x00}, {{0x33, 0x20}, 0x02}, {{0x34, 0x20}, 0x01}};
    for (const auto& [address, value] : reset) {
        Write(list, 2, address);
        Write(list, 3, {value});
    }
    return list;
}

struct RomCodeChip {
    ChipKind chip;
    FirmwareBytes (*image)();
    bool clears2501;
};
void PrintTo(const RomCodeChip& c, std::ostream* os) { *os << chipName(c.chip); }

FirmwareBytes Image2610() { return image2610(0x10000); }
FirmwareBytes Image2085() { return image2085(0x10000); }

class RomCodeSteps : public ::testing::TestWithParam<RomCodeChip> {};

TEST_P(RomCodeSteps, CommandSetLengthQueryBlockAndResetInOrder)
{
    const RomCodeChip& c = GetParam();
    AnyChipCamera camera(c.chip, mx25l512Part(), 1024);
    camera.detect();
    FirmwareBytes image = c.image();
    ASSERT_EQ(camera.protocol->Set_Rom_Code(image.data(), static_cast<uint32_t>(image.size())), 0);

    std::vector<Query> sent;
    for (const TraceEntry& entry : camera.chip().trace().entries()) {
        EXPECT_EQ(entry.unit, 4);
        EXPECT_EQ(entry.error, 0);
        sent.push_back({entry.selector, entry.query, entry.query == UVC_SET_CUR ? entry.bytes : Bytes{}});
    }
    EXPECT_EQ(sent, Expected(c.clears2501));

    // 1 ms before each single transfer of the command set, the length query and the two
    // selector writes; 10 ms after the block; the register accesses are paired, unpaused.
    std::vector<uint64_t> pauses(48 + 3 + 4, 1000);
    pauses.push_back(10000);
    EXPECT_EQ(camera.xu.clock.pauses(), pauses);
}

INSTANTIATE_TEST_SUITE_P(Chips, RomCodeSteps,
                         ::testing::Values(RomCodeChip{ChipKind::SPCA2620, Image2610, false},
                                           RomCodeChip{ChipKind::SPCA2085, Image2085, true},
                                           RomCodeChip{ChipKind::SPCA2092, Image2085, true}),
                         [](const ::testing::TestParamInfo<RomCodeChip>& info) {
                             return std::string(chipName(info.param.chip));
                         });

}  // namespace
