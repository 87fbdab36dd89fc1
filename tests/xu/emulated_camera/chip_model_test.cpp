/*
 * Tests ChipModel, the emulated chip that answers UVC extension-unit queries as uvcvideo hands
 * them over. Each query names a unit, selector, query code, size and buffer, and returns 0 or an
 * errno. Every query, refused or not, lands in the trace with its bytes and time. The tests cover
 * the driver checks, GET_LEN and GET_INFO answers, register selectors and hooks, the selectors
 * each profile exposes, scripted faults and the trace.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <set>
#include <string>

#include <linux/usb/video.h>

#include "chip_model.h"
#include "chip_profile.h"
#include "chip_profiles.h"
#include "flash_behind_isp.h"

namespace {

// One refusal: the query to send, whether a buffer goes with it, and the errno the model must
// give.
struct RefusalCase {
    const char* name;
    uint8_t unit;
    uint8_t selector;
    uint8_t query;
    uint16_t size;
    bool withBuffer;
    int error;
};

// Lets gtest print a row by its name instead of its raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class DriverChecks : public ::testing::TestWithParam<RefusalCase> {};

// The model refuses what uvcvideo refuses, with uvcvideo's errno, and the trace shows it.
TEST_P(DriverChecks, RefusesLikeUvcvideo)
{
    const RefusalCase& c = GetParam();
    ChipModel chip(spca2620Chip());
    // Selector 9 on unit 4 gets length 1, a get handler and no set handler, which makes it the
    // read-only control that the SET row needs.
    chip.setSelector(4, 9, {1, [](uint8_t*, uint16_t) { return 0; }, nullptr});
    uint8_t buffer[64] = {};
    EXPECT_EQ(chip.query(c.unit, c.selector, c.query, c.size, c.withBuffer ? buffer : nullptr), c.error);
    // Exactly one trace entry carrying the same errno shows that a refusal is recorded, not
    // dropped.
    ASSERT_EQ(chip.trace().size(), 1u);
    EXPECT_EQ(chip.trace()[0].error, c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DriverChecks,
    ::testing::Values(RefusalCase{"UnknownUnit", 5, 2, UVC_GET_LEN, 2, true, ENOENT},
                      RefusalCase{"UnknownSelector", 4, 40, UVC_GET_LEN, 2, true, ENOENT},
                      RefusalCase{"BadQueryCode", 4, 2, 0x02, 2, true, EINVAL},
                      RefusalCase{"GetInfoOfOtherSize", 4, 2, UVC_GET_INFO, 2, true, ENOBUFS},
                      RefusalCase{"SetOfReadOnlyControl", 4, 9, UVC_SET_CUR, 1, true, EBADRQC},
                      RefusalCase{"GetLenOfOtherSize", 4, 2, UVC_GET_LEN, 4, true, ENOBUFS},
                      RefusalCase{"SetOfOtherSize", 4, 3, UVC_SET_CUR, 2, true, ENOBUFS},
                      RefusalCase{"GetOfOtherSize", 3, 1, UVC_GET_CUR, 63, true, ENOBUFS},
                      RefusalCase{"SetWithoutBuffer", 4, 2, UVC_SET_CUR, 2, false, EFAULT},
                      RefusalCase{"GetWithoutBuffer", 4, 2, UVC_GET_CUR, 2, false, EFAULT},
                      RefusalCase{"GetLenWithoutBuffer", 4, 2, UVC_GET_LEN, 2, false, EFAULT}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST(ChipModel, GetLenAnswersEachControlsOwnLengthLittleEndian)
{
    ChipModel chip(spca2620Chip());
    // Replaces selector 15's length with 4096, the only answer here that needs both bytes.
    chip.setSelector(4, 15, {4096, nullptr, nullptr});
    const std::pair<uint8_t, uint8_t> controls[] = {{4, 2}, {4, 3}, {4, 4}, {4, 5}, {3, 3}, {4, 15}};
    const uint16_t lengths[] = {2, 1, 2, 2, 64, 4096};
    for (size_t i = 0; i < 6; ++i) {
        uint8_t answer[2] = {};
        ASSERT_EQ(chip.query(controls[i].first, controls[i].second, UVC_GET_LEN, 2, answer), 0);
        // Low byte first: 4096 arrives as {0x00, 0x10}.
        EXPECT_EQ(answer[0] | (answer[1] << 8), lengths[i]) << "control " << i;
    }
}

TEST(ChipModel, InfoAndRangeRequestsAnswerLikeAnExtensionUnitControl)
{
    ChipModel chip(spca2620Chip());
    chip.setSelector(4, 9, {1, [](uint8_t* data, uint16_t) { data[0] = 7; return 0; }, nullptr});
    uint8_t info = 0;
    ASSERT_EQ(chip.query(4, 2, UVC_GET_INFO, 1, &info), 0);
    EXPECT_EQ(info, 0x03) << "GET and SET";
    ASSERT_EQ(chip.query(4, 9, UVC_GET_INFO, 1, &info), 0);
    EXPECT_EQ(info, 0x01) << "GET only";
    // Each range query must overwrite both 0xEE bytes with zero.
    for (uint8_t code : {UVC_GET_MIN, UVC_GET_MAX, UVC_GET_RES, UVC_GET_DEF}) {
        uint8_t value[2] = {0xEE, 0xEE};
        ASSERT_EQ(chip.query(4, 2, code, 2, value), 0);
        EXPECT_EQ(value[0] | value[1], 0);
    }
}

TEST(ChipModel, RegisterSelectorsReachIspAndSensorRegisters)
{
    // This profile puts the registers on unit 3; the word read back at sensor address 4 is 0x5555,
    // the fifth word passed in.
    ChipModel chip(basicChipProfile(3, {0x1111, 0x2222, 0x3333, 0x4444, 0x5555}));
    uint8_t address[2] = {0x45, 0x20};
    uint8_t value = 0x5A;
    // Selector 2 takes the address low byte first, so {0x45, 0x20} names 0x2045, and selector 3
    // then writes the value there.
    ASSERT_EQ(chip.query(3, 2, UVC_SET_CUR, 2, address), 0);
    ASSERT_EQ(chip.query(3, 3, UVC_SET_CUR, 1, &value), 0);
    EXPECT_EQ(chip.ispRegister(0x2045), 0x5A);
    EXPECT_EQ(chip.ispWrites(), (std::vector<std::pair<uint16_t, uint8_t>>{{0x2045, 0x5A}}));
    uint8_t sensorAddress[2] = {4, 0};
    uint8_t word[2] = {};
    // Selector 4 takes a sensor address and selector 5 returns that register's 16-bit word, low
    // byte first.
    ASSERT_EQ(chip.query(3, 4, UVC_SET_CUR, 2, sensorAddress), 0);
    ASSERT_EQ(chip.query(3, 5, UVC_GET_CUR, 2, word), 0);
    EXPECT_EQ(word[0] | (word[1] << 8), 0x5555);
    EXPECT_EQ(chip.query(4, 4, UVC_GET_LEN, 2, word), ENOENT) << "the registers live on the profile's unit only";
}

TEST(ChipModel, RegisterHooksReplacePlainStorage)
{
    ChipModel chip(spca2620Chip());
    std::vector<uint8_t> seen;
    // The write hook receives the value instead of it being stored, so ispRegister still reads 0.
    // The read hook's 0xC2 is what selector 3 returns for 0x2C24.
    chip.onIspWrite(0x2C25, [&](uint8_t v) { seen.push_back(v); });
    chip.onIspRead(0x2C24, [] { return uint8_t{0xC2}; });
    uint8_t address[2] = {0x25, 0x2C};
    uint8_t value = 0x10;
    chip.query(4, 2, UVC_SET_CUR, 2, address);
    chip.query(4, 3, UVC_SET_CUR, 1, &value);
    address[0] = 0x24;
    chip.query(4, 2, UVC_SET_CUR, 2, address);
    chip.query(4, 3, UVC_GET_CUR, 1, &value);
    EXPECT_EQ(seen, std::vector<uint8_t>{0x10});
    EXPECT_EQ(chip.ispRegister(0x2C25), 0) << "a hooked register is not stored";
    EXPECT_EQ(value, 0xC2);
}

TEST(ChipModel, CustomerControlTakesOnlyItsOwnLength)
{
    ChipModel chip(spca2650Chip());
    chip.customer(3, 1).queueReply(std::vector<uint8_t>(64, 0x77));
    uint8_t small[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // An 8-byte set or get on the 64-byte customer control is refused outright: the buffer keeps
    // its last byte 8, and nothing is recorded as written.
    EXPECT_EQ(chip.query(3, 1, UVC_SET_CUR, 8, small), ENOBUFS);
    EXPECT_EQ(chip.query(3, 1, UVC_GET_CUR, 8, small), ENOBUFS);
    EXPECT_EQ(small[7], 8);
    EXPECT_TRUE(chip.customer(3, 1).written().empty());
}

// ---- Every chip offers controls only on the unit and selector where it has them; the
// driver answers ENOENT for any other.
struct ControlMap {
    const char* chip;
    // Builds the chip's profile from the five-word array the test passes in.
    ChipProfile (*profile)(std::array<uint16_t, 5>);
    std::set<int> unit3;
    std::set<int> unit4;
};
void PrintTo(const ControlMap& c, std::ostream* os) { *os << c.chip; }

class ChipControls : public ::testing::TestWithParam<ControlMap> {};

TEST_P(ChipControls, ExistOnlyWhereTheChipHasThem)
{
    const ControlMap& c = GetParam();
    ChipModel chip(c.profile(kAllCapabilities));
    FlashBehindIsp isp(mx25l512Part(), 1024);
    isp.attach(chip);
    for (uint8_t unit : {3, 4}) {
        std::set<int> present;
        // An int counter lets the loop pass 255 and end; a uint8_t counter would wrap to 0 and
        // never stop.
        for (int selector = 0; selector < 256; ++selector) {
            uint8_t length[2] = {};
            const int error = chip.query(unit, static_cast<uint8_t>(selector), UVC_GET_LEN, 2, length);
            if (error == 0)
                present.insert(selector);
            else
                EXPECT_EQ(error, ENOENT) << "unit " << int(unit) << " selector " << selector;
        }
        // Every selector outside the expected set must have answered ENOENT, not some other error.
        EXPECT_EQ(present, unit == 3 ? c.unit3 : c.unit4) << "unit " << int(unit);
    }
    uint8_t length[2] = {};
    EXPECT_EQ(chip.query(1, 2, UVC_GET_LEN, 2, length), ENOENT) << "no unit 1";
}

INSTANTIATE_TEST_SUITE_P(
    Chips, ChipControls,
    ::testing::Values(
        ControlMap{"SPCA2620", spca2620Chip, {1, 2, 3}, {2, 3, 4, 5, 7, 8, 13, 14, 15, 16, 22, 23}},
        ControlMap{"SPCA2650", spca2650Chip, {1, 2, 5}, {2, 3, 4, 5, 7, 8, 13, 14, 15, 22, 28}},
        ControlMap{"SPCA2282", spca2282Chip, {1, 2, 5}, {2, 3, 4, 5, 7, 8, 13, 14, 15, 22, 28}},
        ControlMap{"SPCA2281", spca2281Chip, {2, 3, 4, 5, 7, 8, 13, 14, 15, 16}, {1, 2, 28}},
        ControlMap{"SPCA2085", spca2085Chip, {1, 2, 3}, {2, 3, 4, 5, 7, 8, 13, 14, 15, 16, 22, 23}},
        ControlMap{"SPCA2092", spca2092Chip, {1, 2, 3}, {2, 3, 4, 5, 7, 8, 13, 14, 15, 16, 22, 23}}),
    [](const ::testing::TestParamInfo<ControlMap>& info) { return info.param.chip; });

TEST(FaultPlan, ScriptsErrorsPerQueryPerSelectorAtTheNthCallAndForGood)
{
    ChipModel chip(spca2620Chip());
    uint8_t word[2] = {};
    // Empty fields in the pattern match anything. Each queued errno is spent on one matching
    // query, in order, and queries that do not match pass untouched.
    chip.faults().failNext({{}, {}, UVC_GET_LEN}, {EAGAIN});
    EXPECT_EQ(chip.query(4, 4, UVC_GET_CUR, 2, word), 0);
    EXPECT_EQ(chip.query(4, 4, UVC_GET_LEN, 2, word), EAGAIN);
    EXPECT_EQ(chip.query(4, 4, UVC_GET_LEN, 2, word), 0);
    chip.faults().failNext({4, 5, {}}, {EBUSY, EPIPE});
    EXPECT_EQ(chip.query(4, 4, UVC_GET_CUR, 2, word), 0);
    EXPECT_EQ(chip.query(4, 5, UVC_GET_CUR, 2, word), EBUSY);
    EXPECT_EQ(chip.query(4, 5, UVC_GET_LEN, 2, word), EPIPE);
    // The count starts from the next query: the first returns 0 and the second ETIMEDOUT.
    chip.faults().failAtCall(2, ETIMEDOUT);
    EXPECT_EQ(chip.query(4, 5, UVC_GET_CUR, 2, word), 0);
    EXPECT_EQ(chip.query(4, 5, UVC_GET_CUR, 2, word), ETIMEDOUT);
    // With an empty pattern, every query on any unit fails until clear removes all plans.
    chip.faults().failAlways({}, ENODEV);
    EXPECT_EQ(chip.query(4, 2, UVC_GET_CUR, 2, word), ENODEV);
    EXPECT_EQ(chip.query(3, 1, UVC_GET_LEN, 2, word), ENODEV);
    chip.faults().clear();
    EXPECT_EQ(chip.query(4, 2, UVC_GET_CUR, 2, word), 0);
}

TEST(QueryTrace, RecordsEveryQueryInOrderWithItsBytesAndTime)
{
    ChipModel chip(spca2620Chip());
    uint64_t now = 500;
    // The lambda reads now by reference, so each entry's timeUs is the value held when that query
    // arrived.
    chip.setTimeSource([&] { return now; });
    uint8_t address[2] = {0x34, 0x12};
    chip.query(4, 2, UVC_SET_CUR, 2, address);
    now = 700;
    uint8_t answer[2] = {};
    chip.query(4, 2, UVC_GET_CUR, 2, answer);
    ASSERT_EQ(chip.trace().size(), 2u);
    const TraceEntry& set = chip.trace()[0];
    EXPECT_EQ(set.unit, 4);
    EXPECT_EQ(set.selector, 2);
    EXPECT_EQ(set.query, UVC_SET_CUR);
    EXPECT_EQ(set.size, 2);
    EXPECT_EQ(set.bytes, (std::vector<uint8_t>{0x34, 0x12}));
    EXPECT_EQ(set.timeUs, 500u);
    // The GET entry records the bytes returned, here the address that selector 2 still holds.
    EXPECT_EQ(chip.trace()[1].bytes, (std::vector<uint8_t>{0x34, 0x12}));
    EXPECT_EQ(chip.trace()[1].timeUs, 700u);
    EXPECT_EQ(chip.trace().of(4, 2).size(), 2u);
    // of filters entries by unit and selector; writes keeps only SET_CUR payloads, so the read is
    // left out.
    EXPECT_EQ(chip.trace().writes(4, 2), (std::vector<std::vector<uint8_t>>{{0x34, 0x12}}));
}

}  // namespace
