/*
 * Checks how the SPCA protocol classes identify the serial flash part and then load that part's
 * command table into the ISP. Each test wraps one chip class and one emulated flash part in a
 * FlashCameraRig. It calls Read_Flash_type, whose plain form returns a part code and whose pointer
 * form returns the matching command set and fills in the family. It then calls Set_Flash_type and
 * inspects the transfer trace, the pauses on the rig's clock and the ISP's command table. SPCA2620
 * and SPCA2085 answer three selector-based identification commands, while SPCA2281 and SPCA2650
 * have their identification bytes scripted through ISP registers. Set_Flash_type relies on a
 * detection having run first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <vector>

#include <linux/usb/video.h>

#include "Extension_Unit_Class/Extension_Unit_SPCA2085_Protocol.h"
#include "Extension_Unit_Class/Extension_Unit_SPCA2281_Protocol.h"
#include "Extension_Unit_Class/Extension_Unit_SPCA2620_Protocol.h"
#include "Extension_Unit_Class/Extension_Unit_SPCA2650_Protocol.h"
#include "chip_profiles.h"
#include "flash_camera_rig.h"
#include "log_capture.h"
#include "register_steps.h"

namespace {

// Copies all sizeof bytes of the command struct, so two command sets can be compared whole with
// EXPECT_EQ and a mismatch shows the differing byte.
std::vector<uint8_t> Bytes(const Serial_Flash_Command& cmd)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&cmd);
    return {p, p + sizeof cmd};
}

// Takes the set by value and puts 0xFF in the chip-erase slot, which matches what
// Set_Flash_type(false) sends (the test at the end of the command-table section checks slot 8 is
// 0xFF).
Serial_Flash_Command Without_Chip_Erase(Serial_Flash_Command cmd)
{
    cmd.SF_ChipErase = 0xFF;
    return cmd;
}

// ---- Variant A: three answers through the flash selectors.
struct WordCase {
    const char* name;
    std::vector<uint8_t> to9F, to90, toAB;
    int32_t part;
    uint8_t family;
};
void PrintTo(const WordCase& c, std::ostream* os) { *os << c.name; }

class VariantADecision : public ::testing::TestWithParam<WordCase> {};

// Starts from the MX25L512 part and replaces only its three identification answers, so all rows
// share the rest of that part's behaviour.
FlashPart Answering(const WordCase& c)
{
    FlashPart part = mx25l512Part();
    part.jedecId = c.to9F;
    part.manufacturerId = c.to90;
    part.electronicId = c.toAB;
    return part;
}

TEST_P(VariantADecision, GivesThePartCodeAndTheFamilysCommandSet)
{
    const WordCase& c = GetParam();
    FlashCameraRig<Extension_Unit_SPCA2620_Protocol> rig(spca2620Chip(), Answering(c));
    // The plain overload gives only the numeric part code; the family comes from the pointer
    // overload below.
    EXPECT_EQ(rig.protocol->Read_Flash_type(), c.part);

    // 0xEE matches no family, so the check below fails unless the call actually writes through the
    // pointer.
    uint8_t family = 0xEE;
    const Serial_Flash_Command found = rig.protocol->Read_Flash_type(&family);
    EXPECT_EQ(family, c.family);
    EXPECT_EQ(found.SF_TYPE, c.family);
    // For an unknown flash only SF_TYPE is compared; every known family must return exactly the
    // set that SF_Command_Of gives for it.
    if (c.family != SF_UNKNOW) {
        EXPECT_EQ(Bytes(found), Bytes(SF_Command_Of(static_cast<Serial_Flash_Type>(c.family))));
    }
}

// Three 0xFF bytes are the answer a row uses for a command it does not want to match.
const std::vector<uint8_t> kFloating = {0xFF, 0xFF, 0xFF};

// Rows with {0,0,0} as the 0x9F answer fall through to the 0x90 answer, and then to the 0xAB
// answer. FirstWordWinsOverSecond shows that a matching 0x9F answer decides even when the 0x90
// answer would match SST. The last row matches nothing and expects part 0 with the MX family.
INSTANTIATE_TEST_SUITE_P(
    EveryRow, VariantADecision,
    ::testing::Values(
        WordCase{"C22010_MX25L512", {0xC2, 0x20, 0x10}, kFloating, kFloating, 1, SF_MX},
        WordCase{"9D4010_PM25LQ512", {0x9D, 0x40, 0x10}, kFloating, kFloating, 9, SF_MX},
        WordCase{"C84010_GD25D05", {0xC8, 0x40, 0x10}, kFloating, kFloating, 16, SF_MX},
        WordCase{"A13111_FM25F01", {0xA1, 0x31, 0x11}, kFloating, kFloating, 4, SF_MX},
        WordCase{"1C3013_EN25Q40A_IsEon", {0x1C, 0x30, 0x13}, kFloating, kFloating, 76, SF_EON},
        WordCase{"9D4013_IS25LQ040B", {0x9D, 0x40, 0x13}, kFloating, kFloating, 17, SF_MX},
        WordCase{"A14013_FM25Q04", {0xA1, 0x40, 0x13}, kFloating, kFloating, 45, SF_MX},
        WordCase{"C84013_GD25Q40C", {0xC8, 0x40, 0x13}, kFloating, kFloating, 38, SF_MX},
        WordCase{"7F9D20_PM25LD512_IsPmc", {0x7F, 0x9D, 0x20}, kFloating, kFloating, 67, SF_PMC},
        WordCase{"1F8401_AT25SF041_IsUnknown", {0x1F, 0x84, 0x01}, kFloating, kFloating, 71, SF_UNKNOW},
        WordCase{"90_BF48BF_SST25VF512_IsSst", {0, 0, 0}, {0xBF, 0x48}, kFloating, 66, SF_SST},
        WordCase{"90_EF12EF_W25X40CL", {0, 0, 0}, {0xEF, 0x12}, kFloating, 48, SF_MX},
        WordCase{"AB_9D7B7F_PM25LV512_IsPmc", {0, 0, 0}, {0, 0, 0}, {0x9D, 0x7B, 0x7F}, 69, SF_PMC},
        WordCase{"FirstWordWinsOverSecond", {0xC2, 0x20, 0x10}, {0xBF, 0x48}, kFloating, 1, SF_MX},
        WordCase{"NothingKnownIsDrivenAsMx", {0x12, 0x34, 0x56}, {0x12}, {0x34}, 0, SF_MX}));

// Each of the three commands costs six transfers. Slot 13 is written through selector 7, the
// command byte through selector 8, and then a length query and a 3-byte GET_CUR go to selector 23.
// That gives 3 × 6 = 18 transfers, each paced by one pause of 1000.
TEST(VariantAIdentification, SendsEighteenTransfersThroughSlot13AndSelector23)
{
    FlashCameraRig<Extension_Unit_SPCA2085_Protocol> rig(spca2085Chip(), mx25l512Part());
    rig.protocol->Read_Flash_type();
    const auto& t = rig.chip().trace();
    ASSERT_EQ(t.size(), 18u);
    const uint8_t commands[3] = {0x9F, 0x90, 0xAB};
    for (size_t k = 0; k < 3; ++k) {
        const size_t at = 6 * k;
        EXPECT_EQ(t[at].selector, 7);
        EXPECT_EQ(t[at].query, UVC_GET_LEN);
        EXPECT_EQ(t[at + 1].bytes, std::vector<uint8_t>{13});
        EXPECT_EQ(t[at + 3].selector, 8);
        EXPECT_EQ(t[at + 3].bytes, std::vector<uint8_t>{commands[k]});
        EXPECT_EQ(t[at + 4].selector, 23);
        EXPECT_EQ(t[at + 4].query, UVC_GET_LEN);
        EXPECT_EQ(t[at + 5].query, UVC_GET_CUR);
        EXPECT_EQ(t[at + 5].size, 3);
    }
    EXPECT_EQ(rig.xu.clock.pauses(), std::vector<uint64_t>(18, 1000));
}

// When all transfers fail, the result is the same as the nothing-known row: part code 0, driven
// with the MX family.
TEST(VariantAIdentification, EveryTransferFailingGivesPartZeroDrivenAsMx)
{
    FlashCameraRig<Extension_Unit_SPCA2620_Protocol> rig(spca2620Chip(), mx25l512Part());
    rig.chip().faults().failAlways({}, EPIPE);
    EXPECT_EQ(rig.protocol->Read_Flash_type(), 0);
    uint8_t family = 0;
    rig.protocol->Read_Flash_type(&family);
    EXPECT_EQ(family, SF_MX);
}

// A null family pointer is accepted; the returned set is still SST_CMD.
TEST(VariantAIdentification, KeepsTheCommandSetsAndLeavesANullFamilyPointerAlone)
{
    FlashCameraRig<Extension_Unit_SPCA2085_Protocol> rig(spca2085Chip(), sst25vf512Part());
    const Serial_Flash_Command found = rig.protocol->Read_Flash_type(nullptr);
    EXPECT_EQ(Bytes(found), Bytes(SF_SST_CMD));
    rig.forget();
    // The set in force goes out with chip erase disabled; the read mode 1 of the SST set
    // reaches selector 16 through the length query.
    ASSERT_EQ(rig.protocol->Set_Flash_type(false), 0);
    EXPECT_EQ(Bytes(SF_Command_Of(SF_SST)), Bytes(SF_SST_CMD));
    // Slots 1 to 12 of the SST set as sent with chip erase disabled; the eighth entry, the
    // chip-erase slot, reads 0xFF.
    const std::vector<uint8_t> expected = {0x03, 0xFF, 0x05, 0x06, 0x04, 0x20, 0x52, 0xFF, 0x02, 0xAF, 0x50, 0x01};
    EXPECT_EQ(std::vector<uint8_t>(rig.isp.commandTable().begin() + 1, rig.isp.commandTable().begin() + 13), expected);
    uint16_t length = 0;
    rig.protocol->Get_Flash_Length_Mes(length);
    EXPECT_EQ(rig.isp.readMode(), 1);
}

// ---- Variant B: six bytes read through ISP registers, scripted directly.
struct ByteCase {
    const char* name;
    std::vector<uint8_t> d;  // D0..D5
    int32_t part;
};
void PrintTo(const ByteCase& c, std::ostream* os) { *os << c.name; }

class VariantBDecision : public ::testing::TestWithParam<ByteCase> {};

// Variant B reports only two families: PMC when D1 is 0x7F, otherwise MX, even for parts that
// variant A would call SST or EON.
TEST_P(VariantBDecision, GivesThePartCodeAndPmcOnlyFor7F)
{
    const ByteCase& c = GetParam();
    FlashCameraRig<Extension_Unit_SPCA2281_Protocol> rig(spca2281Chip(), mx25l512Part());
    rig.flash().scriptIdentification(c.d);
    EXPECT_EQ(rig.protocol->Read_Flash_type(), c.part);
    uint8_t family = 0xEE;
    rig.protocol->Read_Flash_type(&family);
    EXPECT_EQ(family, c.d[1] == 0x7F ? SF_PMC : SF_MX);
}

// The rules are tried in order. For example, Rule1_NeedsBothBytes {A1, C2, 13} fails rule 1
// because D1 is not 0x40, falls through to rule 5 (D1 = 0xC2) and gives 1. A rule whose leading
// bytes match but whose last byte does not gives 0.
INSTANTIATE_TEST_SUITE_P(
    EveryRule, VariantBDecision,
    ::testing::Values(
        ByteCase{"Rule1_A140_13_FM25Q04", {0xA1, 0x40, 0x13, 0, 0, 0}, 45},
        ByteCase{"Rule1_A140_Other_Zero", {0xA1, 0x40, 0x12, 0, 0, 0}, 0},
        ByteCase{"Rule1_NeedsBothBytes", {0xA1, 0xC2, 0x13, 0, 0, 0}, 1},
        ByteCase{"Rule2_EF30_13_W25X40CL", {0xEF, 0x30, 0x13, 0, 0, 0}, 48},
        ByteCase{"Rule2_EF30_Other_Zero", {0xEF, 0x30, 0x14, 0, 0, 0}, 0},
        ByteCase{"Rule3_D1_1C_EN25Q40A", {0x00, 0x1C, 0, 0, 0, 0}, 76},
        ByteCase{"Rule4_10C8_GD25Q512", {0x10, 0xC8, 0, 0, 0, 0}, 2},
        ByteCase{"Rule4_13C8_GD25Q40C", {0x13, 0xC8, 0, 0, 0, 0}, 38},
        ByteCase{"Rule4_OtherC8_Zero", {0x11, 0xC8, 0, 0, 0, 0}, 0},
        ByteCase{"Rule5_D1_C2_MX25L512", {0x00, 0xC2, 0, 0, 0, 0}, 1},
        ByteCase{"Rule6_D1_7F_PM25LD512", {0x20, 0x7F, 0x9D, 0, 0, 0}, 67},
        ByteCase{"Rule7_D1_A1_FM25F01", {0x00, 0xA1, 0, 0, 0, 0}, 4},
        ByteCase{"Rule8_9D_D5_10_IS25LQ512", {0x00, 0x9D, 0, 0, 0, 0x10}, 18},
        ByteCase{"Rule8_9D_D5_13_IS25LQ040B", {0x00, 0x9D, 0, 0, 0, 0x13}, 17},
        ByteCase{"Rule8_9D_Other_Zero", {0x00, 0x9D, 0, 0, 0, 0x11}, 0},
        ByteCase{"Rule9_D1_EF_W25X40CL", {0x00, 0xEF, 0, 0, 0, 0}, 48},
        ByteCase{"Rule10_E040_BG25Q40A", {0xE0, 0x40, 0, 0, 0, 0}, 37},
        ByteCase{"Rule10_E0Other_Zero", {0xE0, 0x41, 0, 0, 0, 0}, 0},
        ByteCase{"Rule11_1C30_EN25Q40A", {0x1C, 0x30, 0, 0, 0, 0}, 76},
        ByteCase{"Rule11_1C31_EN25F20A", {0x1C, 0x31, 0, 0, 0, 0}, 75},
        ByteCase{"Rule11_1COther_Zero", {0x1C, 0x32, 0, 0, 0, 0}, 0},
        ByteCase{"Rule12_C840_GD25Q40C", {0xC8, 0x40, 0, 0, 0, 0}, 38},
        ByteCase{"Rule12_C8Other_Zero", {0xC8, 0x41, 0, 0, 0, 0}, 0},
        ByteCase{"Rule13_NothingKnown", {0x00, 0x00, 0, 0, 0, 0}, 0}));

// One run is 5 setup steps, then 3 rounds of 4 reads, then the closing write: 18 register steps in
// all. Identification runs this twice with no clock pauses.
TEST(VariantBIdentification, BytePortRunsItsEighteenStepsTwiceUnpaced)
{
    FlashCameraRig<Extension_Unit_SPCA2281_Protocol> rig(spca2281Chip(), mx25l512Part());
    rig.protocol->Read_Flash_type();
    std::vector<SeenStep> once = {Wr(0x2020, 0x80), Wr(0x2022, 0x04), Rd(0x2021), Wr(0x2025, 0x00), Wr(0x2022, 0x9F)};
    for (int round = 0; round < 3; ++round)
        once = once + std::vector<SeenStep>{Rd(0x2023), Rd(0x2021), Rd(0x2024), Rd(0x2021)};
    once = once + std::vector<SeenStep>{Wr(0x2025, 0x02)};
    EXPECT_EQ(registerSteps(rig.chip().trace(), 3), once + once);
    EXPECT_TRUE(rig.xu.clock.pauses().empty());
}

// The two runs are scripted differently. PMC-then-MX bytes give part 1, and MX-then-PMC bytes give
// the PMC family, so only the second answer counts.
TEST(VariantBIdentification, TheSecondBytePortRunDecides)
{
    FlashCameraRig<Extension_Unit_SPCA2281_Protocol> rig(spca2281Chip(), mx25l512Part());
    rig.flash().scriptIdentifications({{0x00, 0xC2, 0, 0, 0, 0}, {0x20, 0x7F, 0x9D, 0, 0, 0}});
    uint8_t family = 0xEE;
    rig.protocol->Read_Flash_type(&family);
    EXPECT_EQ(family, SF_PMC);
    rig.flash().scriptIdentifications({{0x20, 0x7F, 0x9D, 0, 0, 0}, {0x00, 0xC2, 0, 0, 0, 0}});
    EXPECT_EQ(rig.protocol->Read_Flash_type(), 1);
}

// The SPCA2650 starts a transfer engine at 0x2C24 to 0x2C2A and reads three bytes from 0x2C24.
// {13, C8, 40} follows the rule for D0 = 0x13 with D1 = 0xC8 and gives 38.
TEST(VariantBIdentification, TransferEngineReadsThreeBytesAndDecides)
{
    FlashCameraRig<Extension_Unit_SPCA2650_Protocol> rig(spca2650Chip(), mx25l512Part());
    rig.flash().scriptIdentification({0x13, 0xC8, 0x40});
    EXPECT_EQ(rig.protocol->Read_Flash_type(), 38);
    const std::vector<SeenStep> expected = {Wr(0x2C25, 0x10), Wr(0x2C24, 0x9F), Wr(0x2C26, 0x03), Wr(0x2C27, 0x00),
                                            Wr(0x2C2A, 0x00), Wr(0x2C25, 0x01), Rd(0x2C25),       Rd(0x2C24),
                                            Rd(0x2C24),       Rd(0x2C24)};
    EXPECT_EQ(registerSteps(rig.chip().trace(), 4), expected);

    rig.flash().scriptIdentification({0x20, 0x7F, 0x9D});
    uint8_t family = 0xEE;
    EXPECT_EQ(rig.protocol->Read_Flash_type(), 67);
    rig.protocol->Read_Flash_type(&family);
    EXPECT_EQ(family, SF_PMC);
}

// Detection returns the PMC set, yet Set_Flash_type(false) loads 0x20 into slot 6 as in the MX
// set. Only Set_Flash_type(true) loads the detected PMC byte 0xD7.
TEST(VariantBIdentification, Spca2281DrivesAPmcFlashWithTheMxSetInNormalOperation)
{
    FlashCameraRig<Extension_Unit_SPCA2281_Protocol> rig(spca2281Chip(), pm25ld512Part());
    rig.flash().scriptIdentification({0x20, 0x7F, 0x9D, 0x20, 0x7F, 0x9D});
    uint8_t family = 0xEE;
    const Serial_Flash_Command found = rig.protocol->Read_Flash_type(&family);
    EXPECT_EQ(family, SF_PMC);
    EXPECT_EQ(Bytes(found), Bytes(SF_PMC_CMD));
    ASSERT_EQ(rig.protocol->Set_Flash_type(false), 0);
    EXPECT_EQ(rig.isp.commandTable()[6], 0x20) << "sector erase of the MX set";
    EXPECT_EQ(rig.isp.commandTable()[8], 0xFF) << "no chip erase";
    ASSERT_EQ(rig.protocol->Set_Flash_type(true), 0);
    EXPECT_EQ(rig.isp.commandTable()[6], 0xD7) << "the detected PMC set";
}

// ---- The command table.
TEST(SetFlashType, LoadsTwelveSlotsWithFortyEightPacedSingleTransfers)
{
    // Each slot i costs four transfers: a length query on selector 7, slot i, a length query on
    // selector 8, then sent[i-1] on unit 4. That gives 12 × 4 = 48 transfers, each paced by 1000.
    FlashCameraRig<Extension_Unit_SPCA2620_Protocol> rig(spca2620Chip(), mx25l512Part());
    rig.detect();
    ASSERT_EQ(rig.protocol->Set_Flash_type(false), 0);
    const auto& t = rig.chip().trace();
    ASSERT_EQ(t.size(), 48u);
    const std::vector<uint8_t> sent = Bytes(Without_Chip_Erase(SF_MX_CMD));
    for (uint8_t i = 1; i <= 12; ++i) {
        const size_t at = 4u * (i - 1);
        EXPECT_EQ(t[at].selector, 7);
        EXPECT_EQ(t[at].query, UVC_GET_LEN);
        EXPECT_EQ(t[at + 1].bytes, std::vector<uint8_t>{i});
        EXPECT_EQ(t[at + 2].selector, 8);
        EXPECT_EQ(t[at + 2].query, UVC_GET_LEN);
        EXPECT_EQ(t[at + 3].bytes, std::vector<uint8_t>{sent[i - 1]}) << "slot " << int(i);
        EXPECT_EQ(t[at + 3].unit, 4);
    }
    EXPECT_EQ(rig.xu.clock.pauses(), std::vector<uint64_t>(48, 1000));
    EXPECT_EQ(rig.isp.commandTable()[8], 0xFF);

    // Passing true sends the detected set unchanged, so slot 8 holds the MX chip-erase byte 0xC7.
    ASSERT_EQ(rig.protocol->Set_Flash_type(true), 0);
    EXPECT_EQ(rig.isp.commandTable()[8], 0xC7) << "ReSet sends the detected chip erase";
}

TEST(SetFlashType, SstChipEraseIs60WhenResetAsked)
{
    // With reset asked, the SST set's chip-erase byte 0x60 reaches slot 8.
    FlashCameraRig<Extension_Unit_SPCA2085_Protocol> rig(spca2085Chip(), sst25vf512Part());
    rig.detect();
    ASSERT_EQ(rig.protocol->Set_Flash_type(true), 0);
    EXPECT_EQ(rig.isp.commandTable()[8], 0x60);
}

TEST(SetFlashType, FailedTransfersStillGiveZero)
{
    // Transfer errors are not reported: all 48 transfers are still attempted and the result stays
    // 0.
    FlashCameraRig<Extension_Unit_SPCA2620_Protocol> rig(spca2620Chip(), mx25l512Part());
    rig.detect();
    rig.chip().faults().failAlways({}, EPIPE);
    EXPECT_EQ(rig.protocol->Set_Flash_type(false), 0);
    EXPECT_EQ(rig.chip().trace().size(), 48u);
}

TEST(SetFlashType, RefusesAnUnknownFlashWithoutATransfer)
{
    // An unknown family makes both forms of Set_Flash_type return -4 before any transfer is sent.
    FlashCameraRig<Extension_Unit_SPCA2620_Protocol> rig(spca2620Chip(), at25sf041Part());
    uint8_t family = 0;
    rig.protocol->Read_Flash_type(&family);
    ASSERT_EQ(family, SF_UNKNOW);
    rig.forget();
    EXPECT_EQ(rig.protocol->Set_Flash_type(false), -4);
    EXPECT_EQ(rig.protocol->Set_Flash_type(true), -4);
    EXPECT_EQ(rig.chip().trace().size(), 0u);
}

TEST(SetFlashType, Spca2281RefusesUnknownWithMinusOneAndAnythingBeforeDetection)
{
    // Before the detection the object knows no flash: refused, nothing sent.
    FlashCameraRig<Extension_Unit_SPCA2281_Protocol> rig(spca2281Chip(), mx25l512Part());
    // The two classes refuse differently when no flash is known yet: -1 on the SPCA2281 and -4 on
    // the SPCA2620.
    EXPECT_EQ(rig.protocol->Set_Flash_type(false), -1);
    FlashCameraRig<Extension_Unit_SPCA2620_Protocol> other(spca2620Chip(), mx25l512Part());
    EXPECT_EQ(other.protocol->Set_Flash_type(false), -4);
    EXPECT_EQ(rig.chip().trace().size() + other.chip().trace().size(), 0u);
}

TEST(FlashTypeLog, DetectionWritesOneKeyedLineWithTheFamilysName)
{
    // Detection writes exactly one log line, keyed by the expression that produced it and carrying
    // the family name.
    FlashCameraRig<Extension_Unit_SPCA2620_Protocol> rig(spca2620Chip(), pm25ld512Part());
    LogCapture log;
    rig.protocol->Read_Flash_type(nullptr);
    EXPECT_EQ(log.text(), "\r\n[Put_Serial_Flash_Type_Name(SF_Type)]=Get_Flash_Type= SF_PMC \r\n");
}

TEST(FlashTypeNames, NameEveryFamily)
{
    // Names are indexed by family value 0 to 6 in this order; any value out of range, such as 99,
    // gives SF_UNKNOW.
    const char* names[] = {"SF_PMC", "SF_SST", "SF_MX", "SF_EON", "SF_AMIC", "SF_MX32", "SF_UNKNOW"};
    for (uint32_t i = 0; i < 7; ++i)
        EXPECT_STREQ(Put_Serial_Flash_Type_Name(i), names[i]);
    EXPECT_STREQ(Put_Serial_Flash_Type_Name(99), "SF_UNKNOW");
}

}  // namespace
