/*
 * Tests the debug read-out functions KAVR_DEBUG_2 and KAVR_DEBUG, and the DataCode byte-order
 * helper. They run against an emulated SPCA2650 whose customer channel on unit 3 selector 5
 * answers with scripted debug records. A read-out first asks for the index list, then asks for
 * each listed record by its index, and builds lines of text from the replies. The tests check that
 * text, the requests sent, the pauses between them and the log lines. They also pin the text's
 * bounds: at most 11 values, 16 label characters and KAVR_DEBUG_TEXT_SIZE - 1 characters overall.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Extension_Unit_Class/KAVR_Extension_Unit_Oper.h"
#include "chip_profiles.h"
#include "emulated_xu_rig.h"
#include "log_capture.h"

namespace {

using Pauses = std::vector<uint64_t>;

// Label bytes without a terminating zero, as a camera record may hold them.
std::vector<uint8_t> label(const char* text)
{
    return std::vector<uint8_t>(text, text + strlen(text));
}

// The read-out of an SPCA2650 camera: unit 3, selector 5.
class DebugReadout : public ::testing::Test {
protected:
    DebugReadout() : rig(spca2650Chip()) { unit.set_V4L2(rig.fd, 3); }
    void camera(std::vector<DebugRecord> records)
    {
        rig.chip.customer(3, 5).setResponder(debugReadoutResponder(std::move(records)));
    }
    // The function gets selector 5, no buffer and length 0, and returns its own text as a C
    // string.
    std::string readout(pFun function = KAVR_DEBUG_2)
    {
        return static_cast<const char*>(function(&unit, 5, nullptr, 0, nullptr));
    }

    EmulatedXuRig rig;
    ExtUnit unit;
};

TEST_F(DebugReadout, EachRecordGivesItsLabelAndValues)
{
    camera({{1, label("temp"), 2, {25, 30}}, {2, label("volt"), 1, {3300}}});
    // Values print as eight zero-padded decimal digits, each after a tab, and each record ends in
    // \r\n.
    EXPECT_EQ(readout(), "Output:temp\t00000025\t00000030\r\nOutput:volt\t00003300\r\n");
    const std::vector<std::vector<uint8_t>> requests = rig.chip.trace().writes(3, 5);
    // One request for the index list, all zeros, then one per record filled with its index.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0], std::vector<uint8_t>(64, 0));
    EXPECT_EQ(requests[1], std::vector<uint8_t>(64, 1));
    EXPECT_EQ(requests[2], std::vector<uint8_t>(64, 2));
    EXPECT_EQ(rig.clock.pauses(), (Pauses{1000, 30000, 30000, 1000,  // index list
                                          1000, 30000, 1000, 30000,  // record 1
                                          1000, 30000, 1000, 30000}));
}

TEST_F(DebugReadout, LogShowsIndexLabelSizeAndFirstValue)
{
    camera({{7, label("gain"), 1, {0x10}}});
    LogCapture log;
    readout();
    // The log shows the first value in hex and decimal: 0x10 appears as 0x00000010 16.
    EXPECT_EQ(log.text(), "Log indexf: 7\r\nLog output: gain\r\nSize: 1\r\nVal: 0x00000010 16 \r\n");
}

TEST_F(DebugReadout, IndexListStartingWithZeroGivesEmptyText)
{
    camera({});
    EXPECT_EQ(readout(), "");
    // Only the index-list request and its reply are made, since the list starts with 0.
    EXPECT_EQ(rig.chip.trace().size(), 2u);
}

TEST_F(DebugReadout, EarlierTextIsClearedByTheNextCall)
{
    camera({{1, label("a"), 0, {}}});
    // A record of size 0 still gives its label line.
    EXPECT_EQ(readout(), "Output:a\r\n");
    camera({});
    // The text is reused between calls and must not keep the earlier line.
    EXPECT_EQ(readout(), "");
}

// A record holds 11 values; a larger size from the camera must not read past them.
TEST_F(DebugReadout, SizeAboveElevenIsClampedToTheRecord)
{
    camera({{1, label("many"), 200, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}});
    EXPECT_EQ(readout(),
              "Output:many\t00000001\t00000002\t00000003\t00000004\t00000005\t00000006\t00000007\t00000008"
              "\t00000009\t00000010\t00000011\r\n");
}

TEST_F(DebugReadout, UnterminatedLabelIsCutAtSixteenCharacters)
{
    camera({{1, label("ABCDEFGHIJKLMNOPQRST"), 0, {}}});
    // Twenty label bytes without a terminator give only the first sixteen.
    EXPECT_EQ(readout(), "Output:ABCDEFGHIJKLMNOP\r\n");
}

// 63 full records would need about 7800 characters: the text stops at the buffer's end.
TEST_F(DebugReadout, TextIsBoundedByItsBuffer)
{
    std::vector<DebugRecord> records;
    for (uint8_t k = 1; k <= 63; ++k)
        records.push_back({k, label("ABCDEFGHIJKLMNOP"), 11, std::vector<uint32_t>(11, 12345678)});
    camera(records);
    const std::string text = readout();
    // One character of the buffer stays free for the terminator.
    EXPECT_EQ(text.size(), KAVR_DEBUG_TEXT_SIZE - 1);
    EXPECT_EQ(text.compare(0, 23, "Output:ABCDEFGHIJKLMNOP"), 0);
}

TEST_F(DebugReadout, OlderFormListsLabelsOnlyWithTwentyMillisecondWaits)
{
    camera({{1, label("temp"), 2, {25, 30}}, {2, label("volt"), 1, {3300}}});
    // The older form omits the values and waits 20000 instead of 30000.
    EXPECT_EQ(readout(KAVR_DEBUG), "Output:temp\r\nOutput:volt\r\n");
    EXPECT_EQ(rig.clock.pauses(), (Pauses{1000, 20000, 1000, 20000,  // index list
                                          1000, 20000, 1000, 20000,  // record 1
                                          1000, 20000, 1000, 20000}));
}

TEST(DataCode, TurnsBigEndianSizeAndValuesToHostOrder)
{
    Debug_Struct record{};
    // 0x0102 as big-endian bytes.
    const uint8_t size[4] = {0x00, 0x00, 0x01, 0x02};
    const uint8_t value[4] = {0x12, 0x34, 0x56, 0x78};
    std::memcpy(&record.size, size, 4);
    // val[10] is the last of the 11 values, so the conversion must reach the end of the array.
    std::memcpy(&record.val[10], value, 4);
    DataCode(&record);
    EXPECT_EQ(record.size, 0x0102u);
    EXPECT_EQ(record.val[10], 0x12345678u);
    // A null record must simply return.
    DataCode(nullptr);
}

}  // namespace
