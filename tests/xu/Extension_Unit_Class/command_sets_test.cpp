// The serial-flash command sets byte for byte: the twelve command bytes, the read mode and
// the family of each, as the header holds them and as the camera receives them.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <vector>

#include "Extension_Unit_Class/Serial_Flash_Command.h"
#include "chip_kinds.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the struct's raw bytes in memory order, so the comparison covers field order and any
// padding; the size assertion below guards the 14-byte layout.
Bytes BytesOf(const Serial_Flash_Command& cmd)
{
    Bytes bytes(sizeof cmd);
    std::memcpy(bytes.data(), &cmd, sizeof cmd);
    return bytes;
}

// Expected images of the six command sets, compared with the header constants and with what the
// chip class keeps for each flash part.
const Bytes kPmc = {0x03, 0x0B, 0x05, 0x06, 0x04, 0xD7, 0xD8, 0xC7, 0x02, 0xFF, 0xFF, 0x01, 0x00, 0x00};
const Bytes kSst = {0x03, 0xFF, 0x05, 0x06, 0x04, 0x20, 0x52, 0x60, 0x02, 0xAF, 0x50, 0x01, 0x01, 0x01};
const Bytes kMx = {0x03, 0x0B, 0x05, 0x06, 0x04, 0x20, 0xD8, 0xC7, 0x02, 0xFF, 0xFF, 0x01, 0x00, 0x02};
const Bytes kEon = {0x03, 0x0B, 0x05, 0x06, 0x04, 0x20, 0xD8, 0xC7, 0x02, 0xFF, 0xFF, 0x01, 0x00, 0x03};
const Bytes kAmic = {0x03, 0x0B, 0x05, 0x06, 0x04, 0x20, 0xD8, 0xC7, 0x02, 0xFF, 0xFF, 0x01, 0x00, 0x04};
const Bytes kMx32 = {0x03, 0x0B, 0x05, 0x06, 0x04, 0x20, 0xD8, 0xC7, 0x02, 0xFF, 0xFF, 0x01, 0x02, 0x05};

TEST(CommandSets, EveryFamilysFourteenBytesInFieldOrder)
{
    // Any other size would mean padding or a changed field, and every byte comparison below would
    // be off.
    ASSERT_EQ(sizeof(Serial_Flash_Command), 14u);
    EXPECT_EQ(BytesOf(SF_PMC_CMD), kPmc);
    EXPECT_EQ(BytesOf(SF_SST_CMD), kSst);
    EXPECT_EQ(BytesOf(SF_MX_CMD), kMx);
    EXPECT_EQ(BytesOf(SF_EON_CMD), kEon);
    EXPECT_EQ(BytesOf(SF_AMIC_CMD), kAmic);
    EXPECT_EQ(BytesOf(SF_MX32_CMD), kMx32);
}

// What a camera's flash makes the chip class keep and send.
struct DetectedSet {
    const char* name;
    ChipKind chip;
    // Factory for the emulated flash part the camera is built with.
    FlashPart (*part)();
    // Points at one of the expected tables above, so several cases can share one.
    const Bytes* set;
    bool readModeSelector;  // the chip sends the read mode to selector 16
};
void PrintTo(const DetectedSet& c, std::ostream* os) { *os << c.name; }

class DetectedCommandSet : public ::testing::TestWithParam<DetectedSet> {};

TEST_P(DetectedCommandSet, IsKeptAndLoadedIntoTheIspSlotByByte)
{
    const DetectedSet& c = GetParam();
    AnyChipCamera camera(c.chip, c.part(), 1024);
    // 0xEE is a sentinel that Read_Flash_type must overwrite with the set's family byte.
    uint8_t family = 0xEE;
    EXPECT_EQ(BytesOf(camera.protocol->Read_Flash_type(&family)), *c.set);
    EXPECT_EQ(family, (*c.set)[13]);

    ASSERT_EQ(camera.protocol->Set_Flash_type(true), 0);
    // A reference to the ISP's table, so it also shows the effect of the later
    // Set_Flash_type(false) call.
    const auto& table = camera.isp.commandTable();
    // Slot 0 is not compared, because the twelve command bytes land in slots 1 to 12.
    EXPECT_EQ(Bytes(table.begin() + 1, table.begin() + 13), Bytes(c.set->begin(), c.set->begin() + 12));

    // In normal operation the chip-erase slot holds no command.
    Bytes normal(c.set->begin(), c.set->begin() + 12);
    normal[7] = 0xFF;
    ASSERT_EQ(camera.protocol->Set_Flash_type(false), 0);
    EXPECT_EQ(Bytes(table.begin() + 1, table.begin() + 13), normal);

    // Only some chips send the read mode on selector 16; the check relies on Get_Flash_Length_Mes
    // to make the chip send it.
    if (c.readModeSelector) {
        uint16_t length = 0;
        ASSERT_EQ(camera.protocol->Get_Flash_Length_Mes(length), 0);
        EXPECT_EQ(camera.isp.readMode(), (*c.set)[12]);
    }
}

// SPCA2650 and SPCA2282 do not send the read mode, so only their kept set and command table are
// checked; test names come from the name field.
INSTANTIATE_TEST_SUITE_P(
    Families, DetectedCommandSet,
    ::testing::Values(DetectedSet{"Spca2620Pmc", ChipKind::SPCA2620, pm25ld512Part, &kPmc, true},
                      DetectedSet{"Spca2085Sst", ChipKind::SPCA2085, sst25vf512Part, &kSst, true},
                      DetectedSet{"Spca2092Sst", ChipKind::SPCA2092, sst25vf512Part, &kSst, true},
                      DetectedSet{"Spca2620Mx", ChipKind::SPCA2620, mx25l512Part, &kMx, true},
                      DetectedSet{"Spca2620Eon", ChipKind::SPCA2620, en25q40aPart, &kEon, true},
                      DetectedSet{"Spca2650Mx", ChipKind::SPCA2650, mx25l512Part, &kMx, false},
                      DetectedSet{"Spca2282Mx", ChipKind::SPCA2282, mx25l512Part, &kMx, false},
                      DetectedSet{"Spca2281Mx", ChipKind::SPCA2281, mx25l512Part, &kMx, true}),
    [](const ::testing::TestParamInfo<DetectedSet>& info) { return std::string(info.param.name); });

}  // namespace
