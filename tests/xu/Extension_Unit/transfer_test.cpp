/*
 * Checks how ExtUnit sends single and two-phase extension-unit transfers to an emulated SPCA2620
 * chip and what each leaves in the caller's records. put_Property and get_Property make one
 * SET_CUR or GET_CUR on the unit's own node id, with the property id's low byte as the selector,
 * after a 1 ms pause. EXT_UNIT_IO takes either a single record or a two-record request. A request
 * first asks GET_LEN, with the answer landing in u_rev, and then runs the data phase without any
 * pause. The tests also pin down failure rules: the data phase still runs after a failed length
 * query, oversized length records are refused before the driver is called, and null records are
 * refused outright.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include <linux/usb/video.h>

#include "Extension_Unit/ExtUnit.h"
#include "chip_profile.h"
#include "chip_profiles.h"
#include "emulated_xu_rig.h"
#include "isp_register_read.h"

namespace {

using Bytes = std::vector<uint8_t>;

class Transfer : public ::testing::Test {
protected:
    // Five identification words go into the profile, and the unit is bound to node 4, where this
    // chip's ISP registers answer.
    Transfer() : rig(spca2620Chip({0x1111, 0x2222, 0x3333, 0x4444, 0x5555}))
    {
        unit.set_V4L2(rig.fd, 4);
    }
    const QueryTrace& trace() { return rig.chip.trace(); }

    EmulatedXuRig rig;
    ExtUnit unit;
    // The templates of a chip whose ISP traffic runs on unit 4.
    static constexpr XU_Request_Templates templates = XU_Make_Request_Templates(4, 1024);
};

TEST_F(Transfer, FreshUnitHasNoDescriptorAndSetV4L2BindsOne)
{
    ExtUnit fresh;
    // A default-built ExtUnit holds descriptor 0, and set_V4L2 returns 0 after storing both the
    // descriptor and the node id.
    EXPECT_EQ(fresh.dev_fd, 0);
    EXPECT_EQ(fresh.set_V4L2(7, 3), 0);
    EXPECT_EQ(fresh.dev_fd, 7);
    EXPECT_EQ(fresh.m_dwNodeId, 3);
    // set_CameraControl replaces only the descriptor; the node id set earlier (3) stays.
    EXPECT_EQ(fresh.set_CameraControl(9), 0);
    EXPECT_EQ(fresh.dev_fd, 9);
    EXPECT_EQ(fresh.m_dwNodeId, 3);
}

TEST_F(Transfer, PutPropertyIsOneSetCurAfterOneMillisecond)
{
    uint8_t address[2] = {0xFF, 0x20};
    ASSERT_EQ(unit.put_Property(2, 2, address), 0);
    ASSERT_EQ(trace().size(), 1u);
    const TraceEntry& entry = trace()[0];
    EXPECT_EQ(entry.unit, 4);
    EXPECT_EQ(entry.selector, 2);
    EXPECT_EQ(entry.query, UVC_SET_CUR);
    EXPECT_EQ(entry.size, 2);
    EXPECT_EQ(entry.bytes, (Bytes{0xFF, 0x20}));
    // The entry's timestamp is 1000 µs, so the clock had already advanced by the pause when the
    // query reached the chip.
    EXPECT_EQ(entry.timeUs, 1000u) << "the pause comes before the query";
    EXPECT_EQ(rig.clock.pauses(), std::vector<uint64_t>{1000});
}

TEST_F(Transfer, GetPropertyReadsTheControlIntoTheCallersBuffer)
{
    rig.chip.setSensorRegister(3, 0xBEEF);
    uint8_t address[2] = {3, 0};
    uint8_t value[2] = {};
    // Selector 4 takes the sensor register address and selector 5 returns its value, low byte
    // first: 0xBEEF reads back as {0xEF, 0xBE}.
    ASSERT_EQ(unit.put_Property(4, 2, address), 0);
    ASSERT_EQ(unit.get_Property(5, 2, value), 0);
    EXPECT_EQ(value[0], 0xEF);
    EXPECT_EQ(value[1], 0xBE);
    EXPECT_EQ(trace()[1].query, UVC_GET_CUR);
    EXPECT_EQ(rig.clock.pauses(), (std::vector<uint64_t>{1000, 1000}));
}

TEST_F(Transfer, PropertyIdAboveByteRangeSendsItsLowByteAsSelector)
{
    uint8_t address[2] = {};
    // 0x302 is truncated to its low byte, so the chip sees selector 2.
    ASSERT_EQ(unit.put_Property(0x302, 2, address), 0);
    EXPECT_EQ(trace()[0].selector, 2);
}

TEST_F(Transfer, PropertiesUseTheUnitsOwnIdAndRecordsTheirOwn)
{
    ExtUnit unit3;
    unit3.set_V4L2(rig.fd, 3);
    uint8_t packet[64] = {1};
    ASSERT_EQ(unit3.put_Property(1, 64, packet), 0);
    _Windows_XU_control_unit request = templates.Windows_set_isp_addr;
    uint8_t address[2] = {};
    request.cur.p_data = address;
    // A template record names its own unit in w_Index, so unit3 still sends this one to unit 4.
    ASSERT_EQ(unit3.EXT_UNIT_IO(&request), 0);
    EXPECT_EQ(trace()[0].unit, 3);
    EXPECT_EQ(trace()[1].unit, 4) << "a record's w_Index names the unit, not the ExtUnit";
}

// The driver refuses a GET_LEN without a buffer; a template record (null p_data) still gets
// its answer, in u_rev.
TEST_F(Transfer, SingleGetLenOfATemplateRecordAnswersIntoURev)
{
    _Windows_UVC_XU_control_ length = templates.Windows_SET_Flash_Type[0];
    ASSERT_EQ(length.p_data, nullptr);
    // The strict model really does refuse a null GET_LEN buffer with EFAULT, so the EXT_UNIT_IO
    // call below succeeding shows it supplies its own buffer.
    ASSERT_EQ(rig.chip.query(4, 3, UVC_GET_LEN, 2, nullptr), EFAULT) << "the strict model refuses a null buffer";
    rig.chip.trace().clear();
    // Selector 7 on unit 4 is given a length of 1, which is then expected in u_rev and in the
    // recorded bytes {1, 0}.
    rig.chip.setSelector(4, 7, {1, nullptr, [](const uint8_t*, uint16_t) { return 0; }});
    EXPECT_EQ(unit.EXT_UNIT_IO(&length), 0);
    EXPECT_EQ(length.u_rev, 1u);
    ASSERT_EQ(trace().size(), 1u);
    EXPECT_EQ(trace()[0].error, 0);
    EXPECT_EQ(trace()[0].bytes, (Bytes{1, 0}));
}

TEST_F(Transfer, TwoPhaseTransferAsksTheLengthThenWritesWithoutPause)
{
    _Windows_XU_control_unit request = templates.Windows_set_isp_addr;
    uint8_t address[2] = {0xFF, 0x20};
    request.get_len.p_data = address;  // ignored: the length lands in u_rev
    request.cur.p_data = address;
    ASSERT_EQ(unit.EXT_UNIT_IO(&request), 0);
    ASSERT_EQ(trace().size(), 2u);
    EXPECT_EQ(trace()[0].query, UVC_GET_LEN);
    EXPECT_EQ(trace()[0].selector, 2);
    EXPECT_EQ(trace()[0].size, 2);
    EXPECT_EQ(trace()[1].query, UVC_SET_CUR);
    EXPECT_EQ(trace()[1].bytes, (Bytes{0xFF, 0x20}));
    EXPECT_EQ(request.get_len.u_rev, 2u);
    // After the transfer, get_len.p_data is null, and the length 2 sits in u_rev rather than in
    // the caller's address bytes.
    EXPECT_EQ(request.get_len.p_data, nullptr);
    EXPECT_EQ(address[0], 0xFF) << "the caller's bytes are not the length's buffer";
    EXPECT_TRUE(rig.clock.pauses().empty());
}

TEST_F(Transfer, TwoPhaseReadFillsTheCallersBytes)
{
    rig.chip.setIspRegister(0x20FF, 0xC9);
    IspRegisterRead read(templates, 0x20FF, 0);
    // run returns a pair of results, one per two-phase transfer; (0, 0) means both succeeded, and
    // the register's 0xC9 arrives in registerValue.
    ASSERT_EQ(read.run(unit), std::make_pair(0, 0));
    EXPECT_EQ(read.registerValue, 0xC9);
    EXPECT_EQ(read.value.get_len.u_rev, 1u);
    EXPECT_TRUE(rig.clock.pauses().empty()) << "register access makes no pause";
}

TEST_F(Transfer, FailedLengthQueryStillRunsTheSecondPhaseAndKeepsThePreset)
{
    // Only the GET_LEN on unit 4, selector 5 fails, and only once.
    rig.chip.faults().failNext({4, 5, UVC_GET_LEN}, {EPIPE});
    _Windows_XU_control_unit request = templates.Windows_set_sensor_val;
    request.get_len.u_rev = 0x77;
    uint8_t value[2] = {0x01, 0x02};
    request.cur.p_data = value;
    // The overall result is -1 even though the SET_CUR that follows succeeds; the preset u_rev
    // 0x77 is kept because the failed length wrote nothing.
    EXPECT_EQ(unit.EXT_UNIT_IO(&request), -1);
    ASSERT_EQ(trace().size(), 2u);
    EXPECT_EQ(trace()[0].error, EPIPE);
    EXPECT_EQ(trace()[1].query, UVC_SET_CUR);
    EXPECT_EQ(trace()[1].error, 0);
    EXPECT_EQ(request.get_len.u_rev, 0x77u);
    EXPECT_EQ(request.get_len.p_data, nullptr);
}

TEST_F(Transfer, FailedSecondPhaseFailsTheTransfer)
{
    rig.chip.faults().failNext({4, 3, UVC_GET_CUR}, {ENODEV});
    _Windows_XU_control_unit request = templates.Windows_get_isp_val;
    uint8_t value = 0x5A;
    request.cur.p_data = &value;
    // When the data phase fails, the result is -1 and the caller's byte keeps its old 0x5A.
    EXPECT_EQ(unit.EXT_UNIT_IO(&request), -1);
    EXPECT_EQ(value, 0x5A);
}

// The first phase answers into u_rev (four bytes): a record asking for more is refused there
// rather than let the driver write past the record.
TEST_F(Transfer, FirstPhaseLongerThanTheReplyWordIsRefusedButTheSecondStillRuns)
{
    _Windows_XU_control_unit request = templates.Windows_set_isp_addr;
    // This is a 64-byte first phase, which is larger than the four-byte u_rev, so it is refused
    // without a query while the SET_CUR still runs.
    request.get_len = XU_Get_Cur(2, 4, 64);
    request.get_len.u_rev = 0x55;
    uint8_t address[2] = {};
    request.cur.p_data = address;
    EXPECT_EQ(unit.EXT_UNIT_IO(&request), -1);
    ASSERT_EQ(trace().size(), 1u);
    EXPECT_EQ(trace()[0].query, UVC_SET_CUR);
    EXPECT_EQ(request.get_len.u_rev, 0x55u);
    _Windows_UVC_XU_control_ length = XU_Get_Len(2, 4, 0x66);
    // A single GET_LEN record of length 8 is refused the same way: no new trace entry, and u_rev
    // keeps 0x66.
    length.w_Length = 8;
    EXPECT_EQ(unit.EXT_UNIT_IO(&length), -1);
    EXPECT_EQ(trace().size(), 1u);
    EXPECT_EQ(length.u_rev, 0x66u);
}

TEST_F(Transfer, NullRecordsAreRefusedWithoutAQuery)
{
    // The two casts pick the two EXT_UNIT_IO overloads; both return -1 and send nothing.
    EXPECT_EQ(unit.EXT_UNIT_IO(static_cast<_Windows_UVC_XU_control_*>(nullptr)), -1);
    EXPECT_EQ(unit.EXT_UNIT_IO(static_cast<_Windows_XU_control_unit*>(nullptr)), -1);
    EXPECT_EQ(trace().size(), 0u);
}

// A size other than the control's length is refused by the driver, not cut.
TEST_F(Transfer, WrongSizeIsRefusedByTheDriver)
{
    uint8_t value[4] = {};
    // Selector 3 expects a different size, and the model answers ENOBUFS rather than truncating
    // the 4 bytes.
    EXPECT_EQ(unit.put_Property(3, 4, value), -1);
    ASSERT_EQ(trace().size(), 1u);
    EXPECT_EQ(trace()[0].error, ENOBUFS);
}

}  // namespace
