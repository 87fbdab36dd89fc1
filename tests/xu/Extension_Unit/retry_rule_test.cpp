/*
 * Checks the retry rule of ExtUnit transfers against an emulated camera whose driver fails a
 * scripted number of times before it answers. Each parameter row gives the errno for each attempt,
 * then checks the number of driver calls, the return value and the exact standard error text.
 * Interrupted, try-again and timed-out answers are repeated without delay, up to five attempts in
 * all. Busy, stalled and gone-device answers end the transfer. A separate test checks that retries
 * add no pause beyond the transfer's own.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <string>
#include <vector>

#include "Extension_Unit/ExtUnit.h"
#include "chip_profile.h"
#include "emulated_xu_rig.h"
#include "output_capture.h"

namespace {

// One scripted driver behaviour: after the listed errnos are used up, the emulated chip answers
// normally.
struct RetryCase {
    const char* name;
    std::vector<int> errnos;  // what the driver answers, attempt by attempt
    size_t expectedCalls;
    int32_t expectedResult;
    const char* expectedError;  // standard error, byte for byte
};

void PrintTo(const RetryCase& c, std::ostream* os)
{
    *os << c.name;
}

class RetryRule : public ::testing::TestWithParam<RetryCase> {};

TEST_P(RetryRule, RepeatsPassingFailuresAndGivesUpWithOneLine)
{
    const RetryCase& c = GetParam();
    EmulatedXuRig rig(basicChipProfile(4, {}));
    // Only unit 4, selector 2, any query kind is faulted, which is exactly what put_Property(2,
    // ...) sends on this unit.
    rig.chip.faults().failNext({4, 2, {}}, c.errnos);
    ExtUnit unit;
    unit.set_V4L2(rig.fd, 4);
    uint8_t address[2] = {0x34, 0x12};

    OutputCapture output;
    const int32_t result = unit.put_Property(2, 2, address);
    output.finish();

    EXPECT_EQ(result, c.expectedResult);
    // Every attempt, failed or not, appears in the trace, so its size is the attempt count.
    EXPECT_EQ(rig.chip.trace().size(), c.expectedCalls);
    EXPECT_EQ(output.err(), c.expectedError);
    EXPECT_EQ(output.out(), "");
}

// Five interrupted attempts give five calls and one give-up line, while four retries followed by a
// success return 0 silently, so five attempts is the ceiling. EBUSY ends at once with no line when
// it comes first, but prints the line when it comes after three retries.
INSTANTIATE_TEST_SUITE_P(
    Cases, RetryRule,
    ::testing::Values(
        RetryCase{"InterruptedFiveTimesGivesUp", {EINTR, EINTR, EINTR, EINTR, EINTR}, 5, -1,
                  "V4L2_CORE: ioctl (-1072663263) retried 4 times - giving up: Interrupted system call)\n"},
        RetryCase{"BusyEndsAtOnceSilently", {EBUSY}, 1, -1, ""},
        RetryCase{"InterruptedThreeTimesThenBusyGivesUp", {EINTR, EINTR, EINTR, EBUSY}, 4, -1,
                  "V4L2_CORE: ioctl (-1072663263) retried 4 times - giving up: Device or resource busy)\n"},
        RetryCase{"TwoTimeoutsThenStallEndSilently", {ETIMEDOUT, ETIMEDOUT, EPIPE}, 3, -1, ""},
        RetryCase{"FourRetriesThenSuccess", {EAGAIN, EINTR, ETIMEDOUT, EAGAIN}, 5, 0, ""},
        RetryCase{"GoneDeviceEndsAtOnce", {ENODEV}, 1, -1, ""},
        RetryCase{"TimeoutsFiveTimesGiveUp", {ETIMEDOUT, ETIMEDOUT, ETIMEDOUT, ETIMEDOUT, ETIMEDOUT}, 5, -1,
                  "V4L2_CORE: ioctl (-1072663263) retried 4 times - giving up: Connection timed out)\n"}),
    [](const ::testing::TestParamInfo<RetryCase>& info) { return std::string(info.param.name); });

// Retries are immediate: only the single transfer's own pause is made.
TEST(RetryRuleTiming, RetriesAddNoPause)
{
    EmulatedXuRig rig(basicChipProfile(4, {}));
    rig.chip.faults().failNext({}, {EINTR, EINTR, EINTR});
    ExtUnit unit;
    unit.set_V4L2(rig.fd, 4);
    uint8_t address[2] = {};
    ASSERT_EQ(unit.put_Property(2, 2, address), 0);
    // Three retries and the final success still leave one recorded pause of 1000 µs.
    EXPECT_EQ(rig.clock.pauses(), std::vector<uint64_t>{1000});
}

}  // namespace
