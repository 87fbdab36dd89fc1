#include "Extension_Unit_Class/Extension_Unit_SPCA_Protocol.h"

#include "Extension_Unit/Little_Endian.h"
#include "Extension_Unit/XU_Types.h"

namespace {

// This protocol's own copies of the ISP register requests, all on unit 4: selector 2 takes
// the two-byte register address, selector 3 the one-byte value. Each GET_LEN record is
// preset to the length the control is expected to have.
constexpr uint16_t kIspUnit = 4;
constexpr _Windows_XU_control_unit Windows_set_isp_addr = {
    {XU_REQUEST_IN, XU_GET_LEN, 2, kIspUnit, 2, nullptr, 2},
    {XU_REQUEST_OUT, XU_SET_CUR, 2, kIspUnit, 2, nullptr, 0},
};
constexpr _Windows_XU_control_unit Windows_get_isp_val = {
    {XU_REQUEST_IN, XU_GET_LEN, 3, kIspUnit, 2, nullptr, 1},
    {XU_REQUEST_IN, XU_GET_CUR, 3, kIspUnit, 1, nullptr, 0},
};
constexpr _Windows_XU_control_unit Windows_set_isp_val = {
    {XU_REQUEST_IN, XU_GET_LEN, 3, kIspUnit, 2, nullptr, 1},
    {XU_REQUEST_OUT, XU_SET_CUR, 3, kIspUnit, 1, nullptr, 0},
};

// The address transfer, then the value transfer on unit 4's unit object: the second is sent
// even when the first failed, and the result is the OR of both (0 or -1). No pause, retry
// or log of their own: those belong to the transfer.
int32_t Address_Then_Value(Extension_Unit_Base_Class* pair, uint16_t addr, _Windows_XU_control_unit value_request,
                           uint8_t* value)
{
    if (pair == nullptr)
        return XU_FAILED;
    uint8_t address[2];
    Put_Little_Endian(address, addr);
    _Windows_XU_control_unit S_set_isp_addr = Windows_set_isp_addr;
    S_set_isp_addr.cur.p_data = address;
    value_request.cur.p_data = value;
    const int32_t first = pair->EXT_UNIT2.EXT_UNIT_IO(&S_set_isp_addr);
    const int32_t second = pair->EXT_UNIT2.EXT_UNIT_IO(&value_request);
    return first | second;
}

}  // namespace

Extension_Unit_SPCA_Protocol::Extension_Unit_SPCA_Protocol(Extension_Unit_Base_Class* pextunit)
    : pExtUnit(pextunit), SF_Command{}, SF_Command_Set{}, str_name("UNKNOW")
{
}

Extension_Unit_SPCA_Protocol::~Extension_Unit_SPCA_Protocol()
{
    delete pExtUnit;
    pExtUnit = nullptr;
}

int32_t Extension_Unit_SPCA_Protocol::Read_ISP_Register(uint16_t addr, uint8_t* val)
{
    return Address_Then_Value(pExtUnit, addr, Windows_get_isp_val, val);
}

int32_t Extension_Unit_SPCA_Protocol::Write_ISP_Register(uint16_t addr, uint8_t val)
{
    return Address_Then_Value(pExtUnit, addr, Windows_set_isp_val, &val);
}

int32_t Extension_Unit_SPCA_Protocol::Read_Sensor_Register(uint16_t, uint16_t*) { return XU_FAILED; }
int32_t Extension_Unit_SPCA_Protocol::Write_Sensor_Register(uint16_t, uint16_t) { return XU_FAILED; }
int32_t Extension_Unit_SPCA_Protocol::Read_ISP_Mem_Piece(uint16_t, uint8_t*) { return XU_FAILED; }
int32_t Extension_Unit_SPCA_Protocol::Write_ISP_Mem_Piece(uint16_t, uint8_t*) { return XU_FAILED; }
int32_t Extension_Unit_SPCA_Protocol::Set_Flash_type(bool) { return XU_FAILED; }

Serial_Flash_Command Extension_Unit_SPCA_Protocol::Read_Flash_type(uint8_t*)
{
    return Serial_Flash_Command{};
}

int32_t Extension_Unit_SPCA_Protocol::Read_Flash_type() { return 0; }
int32_t Extension_Unit_SPCA_Protocol::Get_Flash_Length_Mes(uint16_t&) { return XU_FAILED; }
int32_t Extension_Unit_SPCA_Protocol::Set_Rom_Code(uint8_t*, uint32_t) { return XU_FAILED; }
int32_t Extension_Unit_SPCA_Protocol::Download_Firmware(uint8_t*, uint32_t, float*) { return XU_FAILED; }
int32_t Extension_Unit_SPCA_Protocol::reset() { return XU_FAILED; }
int32_t Extension_Unit_SPCA_Protocol::Read_Exid(uint8_t*) { return XU_FAILED; }
int32_t Extension_Unit_SPCA_Protocol::Write_Exid(uint8_t*) { return XU_FAILED; }
int32_t Extension_Unit_SPCA_Protocol::Read_Flash_Piece(uint16_t, uint8_t*) { return XU_FAILED; }
int32_t Extension_Unit_SPCA_Protocol::Write_Flash_Piece(uint16_t, uint8_t*) { return XU_FAILED; }
int32_t Extension_Unit_SPCA_Protocol::Output_GPIO_Init_Api(uint32_t) { return XU_FAILED; }
int32_t Extension_Unit_SPCA_Protocol::Input_GPIO_Init_Api(uint32_t) { return XU_FAILED; }
int32_t Extension_Unit_SPCA_Protocol::Set_Output_GPIO_Api(uint32_t, uint8_t) { return XU_FAILED; }
int32_t Extension_Unit_SPCA_Protocol::Get_Input_GPIO_Api(uint32_t, uint8_t*) { return XU_FAILED; }

const char* Extension_Unit_SPCA_Protocol::This_is()
{
    return str_name.c_str();
}

void* Extension_Unit_SPCA_Protocol::KAVR_Customer_Protocol(uint16_t, uint8_t*, uint8_t) { return nullptr; }
uint32_t Extension_Unit_SPCA_Protocol::Get_Customer() { return 0; }
int32_t Extension_Unit_SPCA_Protocol::Get_permission() { return 0; }
