/*
 * Answers each register, flash, download, reset, EXID and GPIO request with XU_NOT_SUPPORTED and
 * touches none of its arguments, so a caller holding it gets a refusal instead of any transfer.
 * The remaining calls return neutral values. Both Read_Flash_type overloads give an empty command
 * or 0, KAVR_Customer_Protocol gives nullptr, and Get_Customer and Get_permission give 0. This_is
 * reports the fixed name UNKNOW.
 */
#include "Extension_Unit_Class/Extension_Unit_UNKNOW_Protocol.h"

#include "Extension_Unit/XU_Types.h"

// Takes no extension unit, unlike Extension_Unit_SPCA_Protocol, so the default destructor has
// nothing to release.
Extension_Unit_UNKNOW_Protocol::Extension_Unit_UNKNOW_Protocol() : std_name("UNKNOW") {}

Extension_Unit_UNKNOW_Protocol::~Extension_Unit_UNKNOW_Protocol() = default;

// Output pointers are never written, so a caller must check the result before reading *val.
int32_t Extension_Unit_UNKNOW_Protocol::Read_ISP_Register(uint16_t, uint8_t*) { return XU_NOT_SUPPORTED; }
int32_t Extension_Unit_UNKNOW_Protocol::Write_ISP_Register(uint16_t, uint8_t) { return XU_NOT_SUPPORTED; }
int32_t Extension_Unit_UNKNOW_Protocol::Read_Sensor_Register(uint16_t, uint16_t*) { return XU_NOT_SUPPORTED; }
int32_t Extension_Unit_UNKNOW_Protocol::Write_Sensor_Register(uint16_t, uint16_t) { return XU_NOT_SUPPORTED; }
int32_t Extension_Unit_UNKNOW_Protocol::Read_ISP_Mem_Piece(uint16_t, uint8_t*) { return XU_NOT_SUPPORTED; }
int32_t Extension_Unit_UNKNOW_Protocol::Write_ISP_Mem_Piece(uint16_t, uint8_t*) { return XU_NOT_SUPPORTED; }
int32_t Extension_Unit_UNKNOW_Protocol::Set_Flash_type(bool) { return XU_NOT_SUPPORTED; }

// Returns a value-initialized command.
Serial_Flash_Command Extension_Unit_UNKNOW_Protocol::Read_Flash_type(uint8_t*)
{
    return Serial_Flash_Command{};
}

// Returns 0 rather than XU_NOT_SUPPORTED.
int32_t Extension_Unit_UNKNOW_Protocol::Read_Flash_type() { return 0; }
int32_t Extension_Unit_UNKNOW_Protocol::Get_Flash_Length_Mes(uint16_t&) { return XU_NOT_SUPPORTED; }
int32_t Extension_Unit_UNKNOW_Protocol::Set_Rom_Code(uint8_t*, uint32_t) { return XU_NOT_SUPPORTED; }
int32_t Extension_Unit_UNKNOW_Protocol::Download_Firmware(uint8_t*, uint32_t, float*) { return XU_NOT_SUPPORTED; }
int32_t Extension_Unit_UNKNOW_Protocol::reset() { return XU_NOT_SUPPORTED; }
int32_t Extension_Unit_UNKNOW_Protocol::Read_Exid(uint8_t*) { return XU_NOT_SUPPORTED; }
int32_t Extension_Unit_UNKNOW_Protocol::Write_Exid(uint8_t*) { return XU_NOT_SUPPORTED; }
int32_t Extension_Unit_UNKNOW_Protocol::Read_Flash_Piece(uint16_t, uint8_t*) { return XU_NOT_SUPPORTED; }
int32_t Extension_Unit_UNKNOW_Protocol::Write_Flash_Piece(uint16_t, uint8_t*) { return XU_NOT_SUPPORTED; }
int32_t Extension_Unit_UNKNOW_Protocol::Output_GPIO_Init_Api(uint32_t) { return XU_NOT_SUPPORTED; }
int32_t Extension_Unit_UNKNOW_Protocol::Input_GPIO_Init_Api(uint32_t) { return XU_NOT_SUPPORTED; }
int32_t Extension_Unit_UNKNOW_Protocol::Set_Output_GPIO_Api(uint32_t, uint8_t) { return XU_NOT_SUPPORTED; }
int32_t Extension_Unit_UNKNOW_Protocol::Get_Input_GPIO_Api(uint32_t, uint8_t*) { return XU_NOT_SUPPORTED; }

// The pointer stays valid for this object's lifetime, since no method here changes std_name after
// construction.
const char* Extension_Unit_UNKNOW_Protocol::This_is()
{
    return std_name.c_str();
}

void* Extension_Unit_UNKNOW_Protocol::KAVR_Customer_Protocol(uint16_t, uint8_t*, uint8_t) { return nullptr; }
uint32_t Extension_Unit_UNKNOW_Protocol::Get_Customer() { return 0; }
int32_t Extension_Unit_UNKNOW_Protocol::Get_permission() { return 0; }
