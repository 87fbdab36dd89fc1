/*
 * Drives the customer functions directly on an ExtUnit bound to an emulated SPCA2620 rig, where a
 * scripted customer channel on unit 3 selector 3 supplies the replies. Each test checks the
 * 64-byte packets sent, the order of SET_CUR and GET_CUR queries, and the pauses taken on the rig
 * clock. It also checks whether the function returned non-null (done) or null. The AccessCode
 * fixture adds a responder that answers the configured read code with the configured
 * acknowledgement, so QELN_AP's acceptance depends on the Access_Settings in force.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <linux/usb/video.h>

#include "Extension_Unit_Class/Access_Settings.h"
#include "Extension_Unit_Class/KAVR_Extension_Unit_Oper.h"
#include "chip_profiles.h"
#include "emulated_xu_rig.h"
#include "log_capture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Pauses = std::vector<uint64_t>;

// Builds a 64-byte packet from the given head bytes followed by fill: packet({0x50, 0x01}) is
// 0x50, 0x01 and 62 zeros.
Bytes packet(std::initializer_list<uint8_t> head, uint8_t fill = 0)
{
    Bytes bytes(64, fill);
    std::copy(head.begin(), head.end(), bytes.begin());
    return bytes;
}

// The functions run on unit 3 (EXT_UNIT1), selector 3, as an SPCA2620 camera's table says.
class CustomerFunctions : public ::testing::Test {
protected:
    // Binds the unit to the rig's descriptor as unit 3, the unit every call below targets.
    CustomerFunctions() : rig(spca2620Chip()) { unit.set_V4L2(rig.fd, 3); }
    CustomerChannel& channel() { return rig.chip.customer(3, 3); }
    const QueryTrace& trace() { return rig.chip.trace(); }
    // Query codes of every traced transfer in order, so tests can check the SET_CUR/GET_CUR
    // sequence.
    std::vector<uint8_t> queries()
    {
        std::vector<uint8_t> codes;
        for (const TraceEntry& entry : trace().entries())
            codes.push_back(entry.query);
        return codes;
    }

    EmulatedXuRig rig;
    ExtUnit unit;
};

TEST_F(CustomerFunctions, I2cWriteSendsTheBytesAndReportsDone)
{
    Bytes data = packet({0x50, 0x01, 0x02});
    EXPECT_NE(I2C_W(&unit, 3, data.data(), 64, nullptr), nullptr);
    EXPECT_EQ(trace().writes(3, 3), std::vector<Bytes>{packet({0x50, 0x01, 0x02})});
    EXPECT_EQ(queries(), Bytes{UVC_SET_CUR});
    // The write costs one 1000 pause and waits for no reply.
    EXPECT_EQ(rig.clock.pauses(), Pauses{1000});
}

TEST_F(CustomerFunctions, I2cReadWaitsFiftyMillisecondsBetweenRequestAndReply)
{
    channel().queueReply(packet({0xAA, 0xBB}));
    Bytes data = packet({0x51});
    EXPECT_NE(I2C_R(&unit, 3, data.data(), 64, nullptr), nullptr);
    EXPECT_EQ(trace().writes(3, 3), std::vector<Bytes>{packet({0x51})});
    EXPECT_EQ(data, packet({0xAA, 0xBB}));
    EXPECT_EQ(queries(), (Bytes{UVC_SET_CUR, UVC_GET_CUR}));
    // The 50000 wait sits between the request's 1000 and the reply's 1000.
    EXPECT_EQ(rig.clock.pauses(), (Pauses{1000, 50000, 1000}));
}

TEST_F(CustomerFunctions, UartExchangesReplaceTheBufferAndReportNotDone)
{
    // Both UART directions behave alike: they send the caller's buffer, read the reply back into
    // it and report not done.
    for (pFun uart : {UART_W, UART_R}) {
        channel().queueReply(packet({'o', 'k'}));
        Bytes data = packet({'a', 't'}, 0x33);
        EXPECT_EQ(uart(&unit, 3, data.data(), 64, nullptr), nullptr);
        EXPECT_EQ(trace().writes(3, 3).back(), packet({'a', 't'}, 0x33));
        // The reply replaces all 64 bytes, so the 0x33 fill past the head becomes zeros.
        EXPECT_EQ(data, packet({'o', 'k'}));
    }
    EXPECT_EQ(queries(), (Bytes{UVC_SET_CUR, UVC_GET_CUR, UVC_SET_CUR, UVC_GET_CUR}));
    EXPECT_EQ(rig.clock.pauses(), (Pauses{1000, 1000, 1000, 1000}));
}

TEST_F(CustomerFunctions, UartReadZeroesBeforeReadingSoAFailedReadLeavesZeros)
{
    rig.chip.faults().failNext({3, 3, UVC_GET_CUR}, {EPIPE});
    Bytes data = packet({1, 2, 3}, 0x44);
    EXPECT_EQ(UART_R(&unit, 3, data.data(), 64, nullptr), nullptr);
    // The head and the 0x44 fill are gone because the buffer is cleared before the read that
    // fails.
    EXPECT_EQ(data, Bytes(64, 0));
}

TEST_F(CustomerFunctions, CommunicationLogsTheReplyAsText)
{
    channel().queueReply(packet({'h', 'e', 'l', 'l', 'o'}));
    LogCapture log;
    Bytes data(64, 0);
    EXPECT_EQ(Communication(&unit, 3, data.data(), 64, nullptr), nullptr);
    // The reply's text stops at its first zero byte.
    EXPECT_EQ(log.text(), "\n\n User_fuction_run1 PRINT hello\n");
}

TEST_F(CustomerFunctions, CommunicationTextStopsAtLenWithoutATerminator)
{
    // A reply without a zero byte fills the caller's 64 bytes exactly; nothing past them is read.
    channel().queueReply(Bytes(64, 'x'));
    LogCapture log;
    Bytes data(64, 0);
    EXPECT_EQ(Communication(&unit, 3, data.data(), 64, nullptr), nullptr);
    EXPECT_EQ(log.text(), "\n\n User_fuction_run1 PRINT " + std::string(64, 'x') + "\n");
}

TEST_F(CustomerFunctions, CustomerPacketWithoutReplyFlagIsSentOnly)
{
    // Byte 1 is the reply flag; it is 0 here, so one SET_CUR is made and no reply is read.
    Bytes data = packet({0x07, 0x00, 0x10});
    EXPECT_NE(KAVR_CUSTOMER(&unit, 3, data.data(), 64, nullptr), nullptr);
    EXPECT_EQ(queries(), Bytes{UVC_SET_CUR});
    EXPECT_EQ(rig.clock.pauses(), Pauses{1000});
}

TEST_F(CustomerFunctions, CustomerPacketWithReplyFlagWaitsAndReadsTheReply)
{
    channel().queueReply(packet({0x07, 0x00, 0x99}));
    // Byte 1 set to 1 makes the function wait 50000 and read the reply over the buffer.
    Bytes data = packet({0x07, 0x01, 0x10});
    EXPECT_NE(KAVR_CUSTOMER(&unit, 3, data.data(), 64, nullptr), nullptr);
    EXPECT_EQ(data, packet({0x07, 0x00, 0x99}));
    EXPECT_EQ(rig.clock.pauses(), (Pauses{1000, 50000, 1000}));
}

class AccessCode : public CustomerFunctions {
protected:
    AccessCode()
    {
        // The code is taken from the current settings at construction, before any test changes
        // them.
        const Access_Settings& settings = Current_Access_Settings();
        code.assign(settings.read_code.begin(), settings.read_code.end());
        channel().setResponder(
            accessCodeResponder(code, {settings.acknowledgement.begin(), settings.acknowledgement.end()}));
    }
    Bytes code;
};

TEST_F(AccessCode, SendsCodePacketThenPollPacketThenReadsTheReply)
{
    EXPECT_NE(QELN_AP(&unit, 3, code.data(), 16, nullptr), nullptr);
    // Expected request: 0x41, 0xBE, the 16 code bytes from index 2, then 0x01 fill to 64 bytes;
    // the poll packet is 0x41 followed by zeros.
    Bytes request = packet({0x41, 0xBE}, 0x01);
    std::copy(code.begin(), code.end(), request.begin() + 2);
    EXPECT_EQ(trace().writes(3, 3), (std::vector<Bytes>{request, packet({0x41})}));
    EXPECT_EQ(queries(), (Bytes{UVC_SET_CUR, UVC_SET_CUR, UVC_GET_CUR}));
    EXPECT_EQ(rig.clock.pauses(), (Pauses{1000, 1000, 1000}));
}

TEST_F(AccessCode, ReplyWithoutTheAcknowledgementIsNotDone)
{
    Bytes wrong = code;
    // Flipping the last code byte makes the responder withhold the acknowledgement.
    wrong[15] ^= 0xFF;
    EXPECT_EQ(QELN_AP(&unit, 3, wrong.data(), 16, nullptr), nullptr);
}

TEST_F(AccessCode, LenIsNotTheCodeLength)
{
    // The command always carries 16 code bytes; a larger len changes nothing.
    Bytes longer = code;
    longer.resize(64, 0x5A);
    EXPECT_NE(QELN_AP(&unit, 3, longer.data(), 64, nullptr), nullptr);
}

TEST_F(AccessCode, MissingOrShortCodeIsRefusedWithoutATransfer)
{
    EXPECT_EQ(QELN_AP(&unit, 3, nullptr, 16, nullptr), nullptr);
    // 15 is one byte short of the code, so it is refused just like a null code or a null unit.
    EXPECT_EQ(QELN_AP(&unit, 3, code.data(), 15, nullptr), nullptr);
    EXPECT_EQ(QELN_AP(nullptr, 3, code.data(), 16, nullptr), nullptr);
    // None of the three refusals reached the camera.
    EXPECT_EQ(trace().size(), 0u);
}

TEST_F(AccessCode, CodeNeverReachesTheLog)
{
    LogCapture log;
    EXPECT_NE(QELN_AP(&unit, 3, code.data(), 16, nullptr), nullptr);
    // Nothing is logged at all, so the code bytes cannot appear in the log.
    EXPECT_EQ(log.text(), "");
}

TEST_F(AccessCode, AcknowledgementIsASetting)
{
    const Access_Settings original = Current_Access_Settings();
    Access_Settings other = original;
    other.acknowledgement = {0x11, 0x22};
    Set_Access_Settings(other);
    const bool acceptedWithOther = QELN_AP(&unit, 3, code.data(), 16, nullptr) != nullptr;
    // The original settings are restored before asserting, so a failed expectation cannot leave
    // the other acknowledgement in force for later tests.
    Set_Access_Settings(original);
    EXPECT_FALSE(acceptedWithOther) << "the camera's reply carries the default acknowledgement";
    EXPECT_NE(QELN_AP(&unit, 3, code.data(), 16, nullptr), nullptr);
}

TEST_F(CustomerFunctions, NullUnitOrBufferIsRefusedWithoutATransfer)
{
    Bytes data(64, 0);
    for (pFun function : {I2C_W, I2C_R, UART_W, UART_R, Communication, KAVR_CUSTOMER}) {
        EXPECT_EQ(function(nullptr, 3, data.data(), 64, nullptr), nullptr);
        EXPECT_EQ(function(&unit, 3, nullptr, 64, nullptr), nullptr);
    }
    // KAVR_DEBUG_2 refuses differently from the others: it returns an empty string rather than
    // null.
    EXPECT_STREQ(static_cast<const char*>(KAVR_DEBUG_2(nullptr, 3, nullptr, 0, nullptr)), "");
    EXPECT_EQ(trace().size(), 0u);
}

}  // namespace
