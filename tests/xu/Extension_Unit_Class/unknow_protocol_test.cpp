/*
 * Checks the placeholder protocol used when no chip is recognised. Every camera operation answers
 * -7 without writing through its pointers or references, and the identity queries give an empty
 * name, zeros and null. Delete_Extension_Unit ignores null and destroys an object reached only
 * through an untyped handle. The protocol is built directly, so no camera or device node is
 * involved.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Extension_Unit_Class/Extension_Unit_UNKNOW_Protocol.h"

namespace {

// Every operation that would need the camera answers -7 and leaves its arguments alone.
TEST(UnknowProtocol, OperationsNeedingTheCameraAnswerNotSupported)
{
    Extension_Unit_UNKNOW_Protocol protocol;
    uint8_t byte = 0x5A;
    uint16_t word = 0x1234;
    uint8_t buffer[16];
    // Each output starts at a known value, 0x77 in every buffer byte, so a write by any refused
    // call would show in the checks after the loop.
    std::memset(buffer, 0x77, sizeof buffer);
    uint16_t length = 99;
    float schedule = 3.0f;
    // Several calls share the buffer and the output references, and none of them may write, so one
    // set of value checks below covers them all.
    const int32_t results[] = {
        protocol.Read_ISP_Register(0x20FF, &byte),
        protocol.Write_ISP_Register(0x20FF, 1),
        protocol.Read_Sensor_Register(0, &word),
        protocol.Write_Sensor_Register(0, 1),
        protocol.Read_ISP_Mem_Piece(0, buffer),
        protocol.Write_ISP_Mem_Piece(0, buffer),
        protocol.Set_Flash_type(false),
        protocol.Get_Flash_Length_Mes(length),
        protocol.Set_Rom_Code(buffer, sizeof buffer),
        protocol.Download_Firmware(buffer, sizeof buffer, &schedule),
        protocol.reset(),
        protocol.Read_Exid(buffer),
        protocol.Write_Exid(buffer),
        protocol.Read_Flash_Piece(0, buffer),
        protocol.Write_Flash_Piece(0, buffer),
        protocol.Output_GPIO_Init_Api(0),
        protocol.Input_GPIO_Init_Api(0),
        protocol.Set_Output_GPIO_Api(0, 1),
        protocol.Get_Input_GPIO_Api(0, &byte),
    };
    for (int32_t result : results)
        EXPECT_EQ(result, -7);
    EXPECT_EQ(byte, 0x5A);
    EXPECT_EQ(word, 0x1234);
    EXPECT_EQ(length, 99);
    EXPECT_EQ(schedule, 3.0f);
    for (uint8_t b : buffer)
        EXPECT_EQ(b, 0x77);
}

TEST(UnknowProtocol, IdentityAnswersNameZeroAndNull)
{
    Extension_Unit_UNKNOW_Protocol protocol;
    uint8_t family = 9;
    const Serial_Flash_Command command = protocol.Read_Flash_type(&family);
    // The returned command is viewed as raw bytes, so every byte must be zero, padding included,
    // not just the named fields.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&command);
    for (size_t i = 0; i < sizeof command; ++i)
        EXPECT_EQ(bytes[i], 0) << "byte " << i;
    EXPECT_STREQ(protocol.This_is(), "UNKNOW");
    // The overload without an argument answers 0 as well.
    EXPECT_EQ(protocol.Read_Flash_type(), 0);
    EXPECT_EQ(protocol.Get_Customer(), 0u);
    EXPECT_EQ(protocol.Get_permission(), 0);
    uint8_t code[16] = {};
    // Even a 16-byte code with a type value gives no answer.
    EXPECT_EQ(protocol.KAVR_Customer_Protocol(0xF005, code, 16), nullptr);
}

// A protocol object that reports its own destruction.
class WatchedProtocol : public Extension_Unit_UNKNOW_Protocol {
public:
    // Holds a reference to the caller's flag, so the flag must outlive the object.
    explicit WatchedProtocol(bool& destroyed) : destroyed(destroyed) {}
    ~WatchedProtocol() override { destroyed = true; }

private:
    bool& destroyed;
};

TEST(DeleteExtensionUnit, NullIsIgnoredAndObjectsAreDeletedThroughTheInterface)
{
    Delete_Extension_Unit(nullptr);
    bool destroyed = false;
    // Stored as void* so Delete_Extension_Unit sees no static type; only a virtual destructor
    // reached through the interface can set the flag.
    void* handle = new WatchedProtocol(destroyed);
    Delete_Extension_Unit(handle);
    EXPECT_TRUE(destroyed) << "the derived destructor runs through the untyped handle";
}

}  // namespace
