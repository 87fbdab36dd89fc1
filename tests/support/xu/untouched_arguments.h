#ifndef KIT_TESTS_XU_UNTOUCHED_ARGUMENTS_H
#define KIT_TESTS_XU_UNTOUCHED_ARGUMENTS_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Extension_Unit_Class/Extension_Unit_Base_Protocol.h"

// Calls every operation of a protocol that would need the camera's flash, sensor, firmware
// or GPIO (all but the two ISP register operations) with arguments holding known values, and
// checks afterwards that none of them was written.
class UntouchedArguments {
public:
    UntouchedArguments() { std::memset(buffer, 0x77, sizeof buffer); }

    // The results in the interface's order.
    std::vector<int32_t> callAll(Extension_Unit_Base_Protocol& protocol)
    {
        return {
            protocol.Read_Sensor_Register(0, &word),
            protocol.Write_Sensor_Register(0, 1),
            protocol.Read_ISP_Mem_Piece(0, buffer),
            protocol.Write_ISP_Mem_Piece(0, buffer),
            protocol.Set_Flash_type(true),
            protocol.Get_Flash_Length_Mes(length),
            protocol.Set_Rom_Code(buffer, sizeof buffer),
            protocol.Download_Firmware(buffer, sizeof buffer, &schedule),
            protocol.reset(),
            protocol.Read_Exid(buffer),
            protocol.Write_Exid(buffer),
            protocol.Read_Flash_Piece(0, buffer),
            protocol.Write_Flash_Piece(0, buffer),
            protocol.Output_GPIO_Init_Api(0),
            protocol.Input_GPIO_Init_Api(1),
            protocol.Set_Output_GPIO_Api(2, 1),
            protocol.Get_Input_GPIO_Api(3, &byte),
        };
    }

    void expectUntouched() const
    {
        EXPECT_EQ(byte, 0x5A);
        EXPECT_EQ(word, 0x1234);
        EXPECT_EQ(length, 99);
        EXPECT_EQ(schedule, 3.0f);
        for (uint8_t b : buffer)
            EXPECT_EQ(b, 0x77);
    }

private:
    uint8_t byte = 0x5A;
    uint16_t word = 0x1234;
    uint8_t buffer[16];
    uint16_t length = 99;
    float schedule = 3.0f;
};

#endif
