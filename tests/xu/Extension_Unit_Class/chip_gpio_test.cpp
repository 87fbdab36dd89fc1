/*
 * Tests the GPIO calls of every chip protocol class on emulated cameras. Each pin id maps to an
 * enable register, a level register and an input register, each with its own bit. The init and set
 * calls read the register, change only that bit and write it back. Get_Input_GPIO_Api reports the
 * input bit as 0 or 1. It also checks the extra pull-down step for ids 0 to 6, refusals for ids
 * with no mapping (-1) or without the GPIO capability (-7), and what a failed register read leaves
 * behind.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <vector>

#include <linux/usb/video.h>

#include "chip_kinds.h"
#include "isp_pins.h"
#include "register_steps.h"

namespace {

// The three register addresses for one pin id, each with the bit position that id uses inside it.
struct PinCase {
    uint32_t id;
    uint16_t enable, level, input;
    uint8_t enableBit, levelBit, inputBit;
};
void PrintTo(const PinCase& c, std::ostream* os) { *os << "id_" << c.id; }

class GpioPin : public ::testing::TestWithParam<PinCase> {};

TEST_P(GpioPin, DrivesAndReadsItsOwnBitsKeepingTheOthers)
{
    const PinCase& c = GetParam();
    AnyChipCamera camera(ChipKind::SPCA2620, mx25l512Part());
    camera.detect();
    ChipModel& chip = camera.chip();
    // Clearing the enable register first means the value checked next can only contain the pin's
    // own bit.
    chip.setIspRegister(c.enable, 0x00);

    ASSERT_EQ(camera.protocol->Output_GPIO_Init_Api(c.id), 0);
    EXPECT_EQ(chip.ispRegister(c.enable), 1 << c.enableBit);
    EXPECT_TRUE(pinIsOutput(chip, c.id));

    // Every level bit except the pin's own starts set, so setting the pin gives 0xFF and clearing
    // it must restore exactly that pattern.
    chip.setIspRegister(c.level, static_cast<uint8_t>(~(1 << c.levelBit)));
    ASSERT_EQ(camera.protocol->Set_Output_GPIO_Api(c.id, 2), 0);
    EXPECT_EQ(chip.ispRegister(c.level), 0xFF) << "status 2 sets the bit like 1";
    ASSERT_EQ(camera.protocol->Set_Output_GPIO_Api(c.id, 0), 0);
    EXPECT_EQ(chip.ispRegister(c.level), static_cast<uint8_t>(~(1 << c.levelBit))) << "only its bit cleared";

    // The status starts at 7 so that writing 1 and then 0 are both visible.
    uint8_t status = 7;
    chip.setIspRegister(c.input, static_cast<uint8_t>(1 << c.inputBit));
    ASSERT_EQ(camera.protocol->Get_Input_GPIO_Api(c.id, &status), 0);
    EXPECT_EQ(status, 1);
    chip.setIspRegister(c.input, static_cast<uint8_t>(~(1 << c.inputBit)));
    ASSERT_EQ(camera.protocol->Get_Input_GPIO_Api(c.id, &status), 0);
    EXPECT_EQ(status, 0);

    // Input init on an all-ones enable register must clear just the pin's enable bit.
    chip.setIspRegister(c.enable, 0xFF);
    ASSERT_EQ(camera.protocol->Input_GPIO_Init_Api(c.id), 0);
    EXPECT_EQ(chip.ispRegister(c.enable), static_cast<uint8_t>(~(1 << c.enableBit)));
}

// Ids 0 to 7 use 0x2041, 0x2043 and 0x2045 with bit = id. Ids 8 to 11 use 0x2042, 0x2044 and
// 0x2046 with bit = id - 8. Ids 128 and 129 use 0x2056 to 0x2058 with bit = id - 128. Id 256 and
// 0xFFFFFFFF both use the single register 0x204C, with enable bit 1, level bit 0 and input bit 3.
INSTANTIATE_TEST_SUITE_P(EveryRange, GpioPin,
                         ::testing::Values(PinCase{0, 0x2041, 0x2043, 0x2045, 0, 0, 0},
                                           PinCase{6, 0x2041, 0x2043, 0x2045, 6, 6, 6},
                                           PinCase{7, 0x2041, 0x2043, 0x2045, 7, 7, 7},
                                           PinCase{8, 0x2042, 0x2044, 0x2046, 0, 0, 0},
                                           PinCase{11, 0x2042, 0x2044, 0x2046, 3, 3, 3},
                                           PinCase{128, 0x2056, 0x2057, 0x2058, 0, 0, 0},
                                           PinCase{129, 0x2056, 0x2057, 0x2058, 1, 1, 1},
                                           PinCase{256, 0x204C, 0x204C, 0x204C, 1, 0, 3},
                                           PinCase{0xFFFFFFFF, 0x204C, 0x204C, 0x204C, 1, 0, 3}));

TEST(GpioPullDown, InputInitClearsThePullDownOfIdsZeroToSix)
{
    AnyChipCamera camera(ChipKind::SPCA2085, mx25l512Part());
    camera.detect();
    camera.chip().setIspRegister(0x2041, 0xFF);
    camera.chip().setIspRegister(0x20E8, 0xFF);
    ASSERT_EQ(camera.protocol->Input_GPIO_Init_Api(3), 0);
    // For id 3, the enable register goes from 0xFF to 0xF7 (bit 3 cleared), and the pull-down
    // register 0x20E8 goes from 0xFF to 0xEF (bit 4 cleared).
    EXPECT_EQ(camera.chip().ispRegister(0x2041), 0xF7);
    EXPECT_EQ(camera.chip().ispRegister(0x20E8), 0xEF);
    EXPECT_EQ(registerSteps(camera.chip().trace(), 4),
              (std::vector<SeenStep>{Rd(0x2041), Wr(0x2041, 0xF7), Rd(0x20E8), Wr(0x20E8, 0xEF)}));

    // After forget, only the second call's steps appear: id 9 clears bit 1 of 0x2042 (0xFF to
    // 0xFD) and has no pull-down step.
    camera.forget();
    camera.chip().setIspRegister(0x2042, 0xFF);
    ASSERT_EQ(camera.protocol->Input_GPIO_Init_Api(9), 0);
    EXPECT_EQ(registerSteps(camera.chip().trace(), 4), (std::vector<SeenStep>{Rd(0x2042), Wr(0x2042, 0xFD)}));
}

TEST(GpioRefusals, IdsWithoutDescriptionGiveMinusOneWithoutATransfer)
{
    AnyChipCamera camera(ChipKind::SPCA2650, mx25l512Part());
    camera.detect();
    // These ids fall just outside the mapped ranges 0 to 11 and 128 to 129; each of the four calls
    // refuses them, and status stays 9.
    for (uint32_t id : {12u, 127u, 130u, 255u}) {
        uint8_t status = 9;
        EXPECT_EQ(camera.protocol->Output_GPIO_Init_Api(id), -1) << id;
        EXPECT_EQ(camera.protocol->Input_GPIO_Init_Api(id), -1) << id;
        EXPECT_EQ(camera.protocol->Set_Output_GPIO_Api(id, 1), -1) << id;
        EXPECT_EQ(camera.protocol->Get_Input_GPIO_Api(id, &status), -1) << id;
        EXPECT_EQ(status, 9);
    }
    EXPECT_EQ(camera.chip().trace().size(), 0u);
}

// kNoCapabilities as the identification words makes every GPIO call return -7, even for ids that
// are mapped, before any transfer.
TEST(GpioRefusals, WithoutTheCapabilityEveryIdGivesMinusSevenWithoutATransfer)
{
    AnyChipCamera camera(ChipKind::SPCA2281, mx25l512Part(), 4096, kNoCapabilities);
    camera.detect();
    for (uint32_t id : {0u, 12u, 128u, 255u, 256u}) {
        uint8_t status = 9;
        EXPECT_EQ(camera.protocol->Output_GPIO_Init_Api(id), -7) << id;
        EXPECT_EQ(camera.protocol->Input_GPIO_Init_Api(id), -7) << id;
        EXPECT_EQ(camera.protocol->Set_Output_GPIO_Api(id, 1), -7) << id;
        EXPECT_EQ(camera.protocol->Get_Input_GPIO_Api(id, &status), -7) << id;
    }
    EXPECT_EQ(camera.chip().trace().size(), 0u);
}

TEST(GpioFailures, AFailedReadStillWritesAValueComputedFromZero)
{
    AnyChipCamera camera(ChipKind::SPCA2281, mx25l512Part(), 4096);
    camera.detect();
    camera.chip().setIspRegister(0x2041, 0xF0);
    // On SPCA2281 the ISP registers are on unit 3, so this fault hits the read-back of 0x2041.
    camera.chip().faults().failNext({3, 3, UVC_GET_CUR}, {EPIPE});
    EXPECT_EQ(camera.protocol->Output_GPIO_Init_Api(2), -1);
    // The failed read counts as 0, so 0xF0 is overwritten with just bit 2 (0x04), and the call
    // still returns -1.
    EXPECT_EQ(camera.chip().ispRegister(0x2041), 0x04);
}

TEST(GpioFailures, AFailedInputReadStoresZero)
{
    AnyChipCamera camera(ChipKind::SPCA2620, mx25l512Part());
    camera.detect();
    camera.chip().setIspRegister(0x2045, 0xFF);
    camera.chip().faults().failNext({4, 3, UVC_GET_CUR}, {EPIPE});
    uint8_t status = 9;
    EXPECT_EQ(camera.protocol->Get_Input_GPIO_Api(0, &status), -1);
    // A failed input read returns -1 and writes 0 into status, not the register's true bit.
    EXPECT_EQ(status, 0);
}

TEST(GpioPins, WorkOnTheIspUnitOfEveryChip)
{
    for (ChipKind kind : {ChipKind::SPCA2620, ChipKind::SPCA2650, ChipKind::SPCA2282, ChipKind::SPCA2281,
                          ChipKind::SPCA2085, ChipKind::SPCA2092}) {
        AnyChipCamera camera(kind, mx25l512Part());
        camera.detect();
        // Id 129 and id 5 both use the same register layout on every chip kind, whichever unit
        // carries its ISP traffic.
        setPinInput(camera.chip(), 129, true);
        uint8_t status = 0;
        EXPECT_EQ(camera.protocol->Get_Input_GPIO_Api(129, &status), 0) << chipName(kind);
        EXPECT_EQ(status, 1) << chipName(kind);
        EXPECT_EQ(camera.protocol->Set_Output_GPIO_Api(5, 1), 0) << chipName(kind);
        EXPECT_TRUE(pinOutputHigh(camera.chip(), 5)) << chipName(kind);
    }
}

}  // namespace
