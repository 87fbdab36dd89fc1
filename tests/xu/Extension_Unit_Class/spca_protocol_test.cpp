/*
 * Tests Extension_Unit_SPCA_Protocol, a fallback protocol that does only ISP register reads and
 * writes over an emulated extension-unit pair. A register access is an address transfer on
 * selector 2 followed by a value transfer on selector 3. The address transfer is a length query,
 * then SET_CUR of the 16-bit address low byte first. The value transfer is a length query, then a
 * one-byte GET_CUR or SET_CUR. Both always go to unit 4 with no clock pauses. Every other
 * operation answers at once without a query, and the protocol owns the pair it is given.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <linux/usb/video.h>

#include "Extension_Unit_Class/Extension_Unit_SPCA_Protocol.h"
#include "chip_profile.h"
#include "emulated_xu_rig.h"
#include "untouched_arguments.h"

namespace {

// The fallback protocol on an emulated camera whose ISP answers on unit 4.
struct FallbackCamera {
    // ispUnit chooses which unit the emulated chip's ISP answers on. The pair is created with new
    // and handed to the protocol, which deletes it.
    explicit FallbackCamera(uint8_t ispUnit = 4) : rig(basicChipProfile(ispUnit, {}))
    {
        auto* pair = new Extension_Unit_Base_Class(rig.fd);
        pair->init();
        protocol = new Extension_Unit_SPCA_Protocol(pair);
    }
    // Deleting the protocol also deletes the pair, as the ownership test at the end shows, so the
    // pair must not be deleted again here.
    ~FallbackCamera() { Delete_Extension_Unit(protocol); }
    const QueryTrace& trace() { return rig.chip.trace(); }

    EmulatedXuRig rig;
    Extension_Unit_SPCA_Protocol* protocol;
};

// An empty bytes field means that query's payload is not compared.
struct Expected {
    uint8_t selector;
    uint8_t query;
    uint16_t size;
    std::vector<uint8_t> bytes;
};

// Stops at once when the counts differ, so the indexed checks below never read past the end of the
// trace.
void ExpectQueries(const QueryTrace& trace, const std::vector<Expected>& expected)
{
    ASSERT_EQ(trace.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(trace[i].unit, 4) << "query " << i;
        EXPECT_EQ(trace[i].selector, expected[i].selector) << "query " << i;
        EXPECT_EQ(trace[i].query, expected[i].query) << "query " << i;
        EXPECT_EQ(trace[i].size, expected[i].size) << "query " << i;
        if (!expected[i].bytes.empty()) {
            EXPECT_EQ(trace[i].bytes, expected[i].bytes) << "query " << i;
        }
    }
}

TEST(SpcaProtocol, RegisterReadIsTwoTwoPhaseTransfersOnUnitFourWithoutPauses)
{
    FallbackCamera camera;
    camera.rig.chip.setIspRegister(0x20FF, 0xC5);
    uint8_t value = 0;
    EXPECT_EQ(camera.protocol->Read_ISP_Register(0x20FF, &value), 0);
    EXPECT_EQ(value, 0xC5);
    // Address 0x20FF goes out as FF 20. The length queries answer 2 for the address and 1 for the
    // value.
    ExpectQueries(camera.trace(), {{2, UVC_GET_LEN, 2, {0x02, 0x00}},
                                   {2, UVC_SET_CUR, 2, {0xFF, 0x20}},
                                   {3, UVC_GET_LEN, 2, {0x01, 0x00}},
                                   {3, UVC_GET_CUR, 1, {0xC5}}});
    EXPECT_TRUE(camera.rig.clock.pauses().empty());
}

TEST(SpcaProtocol, RegisterWriteSendsTheAddressThenTheValueByte)
{
    FallbackCamera camera;
    EXPECT_EQ(camera.protocol->Write_ISP_Register(0x2034, 0x5A), 0);
    EXPECT_EQ(camera.rig.chip.ispRegister(0x2034), 0x5A);
    ExpectQueries(camera.trace(), {{2, UVC_GET_LEN, 2, {}},
                                   {2, UVC_SET_CUR, 2, {0x34, 0x20}},
                                   {3, UVC_GET_LEN, 2, {}},
                                   {3, UVC_SET_CUR, 1, {0x5A}}});
    EXPECT_TRUE(camera.rig.clock.pauses().empty());
}

// Whichever query fails, both transfers are sent (four queries) and the result is -1.
struct FailureCase {
    const char* what;
    uint8_t selector;
    uint8_t query;
    bool read;
};

class SpcaProtocolFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(SpcaProtocolFailure, BothTransfersAreSentAndTheResultIsMinusOne)
{
    const FailureCase& c = GetParam();
    FallbackCamera camera;
    // Only the next query matching unit, selector and query fails. The protocol carries on, so the
    // last of the four queries is still the value transfer.
    camera.rig.chip.faults().failNext({4, c.selector, c.query}, {EPIPE});
    uint8_t value = 0x11;
    const int32_t result =
        c.read ? camera.protocol->Read_ISP_Register(0x2000, &value) : camera.protocol->Write_ISP_Register(0x2000, 7);
    EXPECT_EQ(result, -1) << c.what;
    ASSERT_EQ(camera.trace().size(), 4u) << c.what;
    EXPECT_EQ(camera.trace()[3].selector, 3) << c.what;
    EXPECT_EQ(camera.trace()[3].query, c.read ? UVC_GET_CUR : UVC_SET_CUR) << c.what;
}

INSTANTIATE_TEST_SUITE_P(EachQuery, SpcaProtocolFailure,
                         ::testing::Values(FailureCase{"read, address length", 2, UVC_GET_LEN, true},
                                           FailureCase{"read, address", 2, UVC_SET_CUR, true},
                                           FailureCase{"read, value length", 3, UVC_GET_LEN, true},
                                           FailureCase{"read, value", 3, UVC_GET_CUR, true},
                                           FailureCase{"write, address length", 2, UVC_GET_LEN, false},
                                           FailureCase{"write, address", 2, UVC_SET_CUR, false},
                                           FailureCase{"write, value", 3, UVC_SET_CUR, false}));

// The failed address SET_CUR leaves the ISP at its previous address, 0x0000, so the value read is
// 0x33. It is stored into value even though the result is -1.
TEST(SpcaProtocol, AValueReadAfterAFailedAddressComesFromTheAddressTheIspStillHeld)
{
    FallbackCamera camera;
    camera.rig.chip.setIspRegister(0x0000, 0x33);
    camera.rig.chip.setIspRegister(0x2000, 0x44);
    camera.rig.chip.faults().failNext({4, 2, UVC_SET_CUR}, {EPIPE});
    uint8_t value = 0;
    EXPECT_EQ(camera.protocol->Read_ISP_Register(0x2000, &value), -1);
    EXPECT_EQ(value, 0x33);
}

// With the ISP on unit 3, the protocol still sends all four queries to unit 4; none reaches a
// register, and the read returns -1.
TEST(SpcaProtocol, RegistersAlwaysTravelOnUnitFourEvenWhereTheChipUsesUnitThree)
{
    FallbackCamera camera(3);
    uint8_t value = 0;
    EXPECT_EQ(camera.protocol->Read_ISP_Register(0x20FF, &value), -1);
    ASSERT_EQ(camera.trace().size(), 4u);
    for (const TraceEntry& entry : camera.trace().entries())
        EXPECT_EQ(entry.unit, 4);
    EXPECT_TRUE(camera.rig.chip.ispWrites().empty()) << "the chip's register unit saw nothing";
}

// Every remaining operation returns -1 and writes nothing through its arguments. Read_Flash_type
// gives an all-zero command set and leaves family as it was.
TEST(SpcaProtocol, EveryOtherOperationAnswersAtOnceWithoutAQuery)
{
    FallbackCamera camera;
    UntouchedArguments arguments;
    for (int32_t result : arguments.callAll(*camera.protocol))
        EXPECT_EQ(result, -1);
    arguments.expectUntouched();

    uint8_t family = 9;
    const Serial_Flash_Command command = camera.protocol->Read_Flash_type(&family);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&command);
    for (size_t i = 0; i < sizeof command; ++i)
        EXPECT_EQ(bytes[i], 0) << "byte " << i;
    EXPECT_EQ(family, 9);
    EXPECT_EQ(camera.protocol->Read_Flash_type(), 0);
    EXPECT_STREQ(camera.protocol->This_is(), "UNKNOW");
    uint8_t packet[16] = {};
    EXPECT_EQ(camera.protocol->KAVR_Customer_Protocol(0xF005, packet, 16), nullptr);
    EXPECT_EQ(camera.protocol->Get_Customer(), 0u);
    EXPECT_EQ(camera.protocol->Get_permission(), 0);
    EXPECT_EQ(camera.trace().size(), 0u);
    EXPECT_TRUE(camera.rig.clock.pauses().empty());
}

TEST(SpcaProtocol, WithoutAUnitPairTheRegisterOperationsFail)
{
    // With a null pair, both register operations fail with -1 and leave the output value
    // unchanged.
    Extension_Unit_SPCA_Protocol protocol(nullptr);
    uint8_t value = 0x42;
    EXPECT_EQ(protocol.Read_ISP_Register(0x20FF, &value), -1);
    EXPECT_EQ(value, 0x42);
    EXPECT_EQ(protocol.Write_ISP_Register(0x20FF, 1), -1);
    EXPECT_STREQ(protocol.This_is(), "UNKNOW");
}

// A unit pair that reports its own destruction.
struct WatchedPair : Extension_Unit_Base_Class {
    WatchedPair(int32_t fd, bool& destroyed) : Extension_Unit_Base_Class(fd), destroyed(destroyed) {}
    ~WatchedPair() override { destroyed = true; }
    bool& destroyed;
};

// Deleting the protocol runs the pair's destructor, but the rig's descriptor stays open, so
// closing it remains the caller's job.
TEST(SpcaProtocol, DeletingTheProtocolDeletesItsPairButLeavesTheDescriptorOpen)
{
    EmulatedXuRig rig(basicChipProfile(4, {}));
    bool destroyed = false;
    auto* pair = new WatchedPair(rig.fd, destroyed);
    pair->init();
    Delete_Extension_Unit(new Extension_Unit_SPCA_Protocol(pair));
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(rig.platform.openDescriptors().count(rig.fd), 1u);
}

}  // namespace
