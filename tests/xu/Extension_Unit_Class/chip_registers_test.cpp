/*
 * Checks register access and reset on every emulated chip kind. Each test drives a chip's protocol
 * object through an AnyChipCamera, then inspects the emulated chip's stored registers, its
 * transfer trace and the rig clock's pauses. A register read or write is split into an address
 * transfer and a value transfer. The tests pin down the byte order of both, and what a call does
 * when a single transfer is made to fail. The reset tests are parameterised per chip, with either
 * a six-write or a one-write sequence and the error code each form returns on a failed write.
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

TEST(ChipRegisters, IspRegisterTravelsOnTheChipsIspUnitLowByteFirstWithoutPauses)
{
    // Each chip kind gets a fresh camera, so the trace and pauses checked below hold only this
    // iteration's write and read.
    for (ChipKind kind : {ChipKind::SPCA2620, ChipKind::SPCA2281, ChipKind::SPCA2650}) {
        AnyChipCamera camera(kind, mx25l512Part());
        ASSERT_EQ(camera.protocol->Write_ISP_Register(0x1234, 0x5A), 0);
        EXPECT_EQ(camera.chip().ispRegister(0x1234), 0x5A);
        uint8_t value = 0;
        ASSERT_EQ(camera.protocol->Read_ISP_Register(0x1234, &value), 0);
        EXPECT_EQ(value, 0x5A);
        const auto& t = camera.chip().trace();
        // A write and a read together make eight transfers, and every one of them goes to the
        // chip's own unit.
        ASSERT_EQ(t.size(), 8u);
        for (size_t i = 0; i < t.size(); ++i)
            EXPECT_EQ(t[i].unit, camera.unit);
        // The second transfer carries the address 0x1234 as 0x34 then 0x12, low byte first.
        EXPECT_EQ(t[1].bytes, (std::vector<uint8_t>{0x34, 0x12}));
        EXPECT_TRUE(camera.xu.clock.pauses().empty()) << chipName(kind);
    }
}

TEST(ChipRegisters, SensorRegisterIsSixteenBitsLowByteFirst)
{
    AnyChipCamera camera(ChipKind::SPCA2085, mx25l512Part());
    ASSERT_EQ(camera.protocol->Write_Sensor_Register(0x3010, 0xBEEF), 0);
    EXPECT_EQ(camera.chip().sensorRegister(0x3010), 0xBEEF);
    // Only the value transfer on unit 4 selector 5 is checked: 0xBEEF goes out as 0xEF then 0xBE.
    EXPECT_EQ(camera.chip().trace().writes(4, 5), (std::vector<std::vector<uint8_t>>{{0xEF, 0xBE}}));
    uint16_t value = 0;
    ASSERT_EQ(camera.protocol->Read_Sensor_Register(0x3010, &value), 0);
    EXPECT_EQ(value, 0xBEEF);
}

TEST(ChipRegisters, AFailedValueQueryLeavesTheCallersByte)
{
    AnyChipCamera camera(ChipKind::SPCA2620, mx25l512Part());
    camera.chip().setIspRegister(0x2000, 0x11);
    // Only the value query (unit 4, selector 3, GET_CUR) fails; the read reports -1 and must not
    // write into value, so its 0x99 sentinel survives.
    camera.chip().faults().failNext({4, 3, UVC_GET_CUR}, {EPIPE});
    uint8_t value = 0x99;
    EXPECT_EQ(camera.protocol->Read_ISP_Register(0x2000, &value), -1);
    EXPECT_EQ(value, 0x99);
    uint16_t word = 0x1234;
    // The sensor path reads its value on selector 5, and a failure there leaves the 16-bit word
    // untouched too.
    camera.chip().faults().failNext({4, 5, UVC_GET_CUR}, {EPIPE});
    EXPECT_EQ(camera.protocol->Read_Sensor_Register(1, &word), -1);
    EXPECT_EQ(word, 0x1234);
}

TEST(ChipRegisters, AFailedAddressTransferStillRunsTheValueTransfer)
{
    AnyChipCamera camera(ChipKind::SPCA2620, mx25l512Part());
    camera.chip().setIspRegister(0x0000, 0x33);
    // The failed transfer is the address set on selector 2; the read still goes on to fetch a
    // value and reports -1.
    camera.chip().faults().failNext({4, 2, UVC_SET_CUR}, {EPIPE});
    uint8_t value = 0;
    EXPECT_EQ(camera.protocol->Read_ISP_Register(0x2000, &value), -1);
    EXPECT_EQ(value, 0x33) << "read at the address the ISP still held";
    // No transfer is skipped after the failure: the read still makes all four.
    EXPECT_EQ(camera.chip().trace().size(), 4u);
}

// ---- Reset.
struct ResetCase {
    ChipKind chip;
    std::vector<SeenStep> writes;
    int32_t failureCode;
};
// Names each parameterised case by its chip in gtest output.
void PrintTo(const ResetCase& c, std::ostream* os) { *os << chipName(c.chip); }
// ISP register writes of the six-write form, in the order they must go out; 0x2034 is written both
// first and last.
const std::vector<SeenStep> kSixWrites = {Wr(0x2034, 0x00), Wr(0x2030, 0xFF), Wr(0x2031, 0x00),
                                          Wr(0x2032, 0x00), Wr(0x2033, 0x02), Wr(0x2034, 0x01)};
const std::vector<SeenStep> kOneWrite = {Wr(0x20D8, 0xA5)};

class ChipReset : public ::testing::TestWithParam<ResetCase> {};

TEST_P(ChipReset, SendsItsWritesUnpacedAndTheEmulatedIspRestarts)
{
    const ResetCase& c = GetParam();
    AnyChipCamera camera(c.chip, mx25l512Part());
    EXPECT_EQ(camera.protocol->reset(), 0);
    EXPECT_EQ(registerSteps(camera.chip().trace(), camera.unit), c.writes);
    EXPECT_TRUE(camera.xu.clock.pauses().empty());
    EXPECT_EQ(resetsSeen(camera.chip()), 1u);
}

TEST_P(ChipReset, StopsAtTheFirstFailedWrite)
{
    const ResetCase& c = GetParam();
    AnyChipCamera camera(c.chip, mx25l512Part());
    const size_t failing = c.writes.size() == 1 ? 0 : 2;
    // The one write of the SPCA2650 form fails, or the third of the six.
    const std::vector<int> errnos = failing == 0 ? std::vector<int>{EPIPE} : std::vector<int>{0, 0, EPIPE};
    // Fault values are used one per matching value transfer, so {0, 0, EPIPE} lets two writes pass
    // and fails the third.
    camera.chip().faults().failNext({camera.unit, 3, UVC_SET_CUR}, errnos);
    EXPECT_EQ(camera.protocol->reset(), c.failureCode);
    // The failed write is itself traced, so the expected prefix runs through index failing
    // inclusive; nothing after it is sent.
    const std::vector<SeenStep> sent(c.writes.begin(), c.writes.begin() + static_cast<long>(failing) + 1);
    EXPECT_EQ(registerSteps(camera.chip().trace(), camera.unit), sent);
    // A reset cut short must not count as a restart of the emulated ISP.
    EXPECT_EQ(resetsSeen(camera.chip()), 0u);
}

// SPCA2650 and SPCA2282 use the single write and report -3 on failure; the other four use the six
// writes and report -1.
INSTANTIATE_TEST_SUITE_P(EveryChip, ChipReset,
                         ::testing::Values(ResetCase{ChipKind::SPCA2620, kSixWrites, -1},
                                           ResetCase{ChipKind::SPCA2281, kSixWrites, -1},
                                           ResetCase{ChipKind::SPCA2085, kSixWrites, -1},
                                           ResetCase{ChipKind::SPCA2092, kSixWrites, -1},
                                           ResetCase{ChipKind::SPCA2650, kOneWrite, -3},
                                           ResetCase{ChipKind::SPCA2282, kOneWrite, -3}));

}  // namespace
