#include "Extension_Unit_Integrate/Protocol_Forwarding.h"
#include "camera_api.h"

namespace {
// The customer command that carries the access codes; the only one the interface sends.
constexpr WORD kAccessCodeCommand = 0xF005;

// Every id above 255 names the same pin; an id beyond 32 bits must stay above 255 rather
// than wrap onto a low pin number.
uint32_t Gpio_Id(ULONG GPIO_ID)
{
    return GPIO_ID > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(GPIO_ID);
}

// The camera behind a device point; a null point reaches no camera, which every forwarding
// function answers with its error code.
PVOID Device_Of(pDevice_Point pMes)
{
    return pMes != nullptr ? pMes->p_device : nullptr;
}
}  // namespace

extern "C" int32_t Camera_Set_ISP_Reg_Api(pDevice_Point pMes, WORD addr, BYTE val)
{
    return Write_ISP_Register(Device_Of(pMes), addr, val);
}

extern "C" int32_t Camera_Get_ISP_Reg_Api(pDevice_Point pMes, WORD addr, BYTE* val)
{
    return Read_ISP_Register(Device_Of(pMes), addr, val);
}

extern "C" int32_t Camera_Set_Sensor_Reg_Api(pDevice_Point pMes, BYTE, WORD addr, WORD value)
{
    return Write_Sensor_Register(Device_Of(pMes), addr, value);
}

extern "C" int32_t Camera_Get_Sensor_Reg_Api(pDevice_Point pMes, BYTE, WORD addr, WORD* value)
{
    return Read_Sensor_Register(Device_Of(pMes), addr, value);
}

extern "C" int32_t Camera_Flash_R_Api(pDevice_Point pMes, int piece_Index, BYTE* buff)
{
    return Read_Flash_Piece(Device_Of(pMes), static_cast<uint16_t>(piece_Index), buff);
}

extern "C" int32_t Camera_Flash_W_Api(pDevice_Point pMes, int piece_Index, BYTE* buff)
{
    return Write_Flash_Piece(Device_Of(pMes), static_cast<uint16_t>(piece_Index), buff);
}

extern "C" int32_t Camera_Get_ExID_Api(pDevice_Point pMes, BYTE* EXID)
{
    return Read_Exid(Device_Of(pMes), EXID);
}

extern "C" int32_t Camera_Set_ExID_Api(pDevice_Point pMes, BYTE* EXID)
{
    return Write_Exid(Device_Of(pMes), EXID);
}

extern "C" int32_t Camera_Output_GPIO_Init_Api(pDevice_Point pMes, ULONG GPIO_ID)
{
    return Output_GPIO_Init_Api(Device_Of(pMes), Gpio_Id(GPIO_ID));
}

extern "C" int32_t Camera_Input_GPIO_Init_Api(pDevice_Point pMes, ULONG GPIO_ID)
{
    return Input_GPIO_Init_Api(Device_Of(pMes), Gpio_Id(GPIO_ID));
}

extern "C" int32_t Camera_Set_Output_GPIO_Api(pDevice_Point pMes, ULONG GPIO_ID, BYTE status)
{
    return Set_Output_GPIO_Api(Device_Of(pMes), Gpio_Id(GPIO_ID), status);
}

extern "C" int32_t Camera_Get_Input_GPIO_Api(pDevice_Point pMes, ULONG GPIO_ID, BYTE* status)
{
    return Get_Input_GPIO_Api(Device_Of(pMes), Gpio_Id(GPIO_ID), status);
}

extern "C" void* Camera_Customer_Api(pDevice_Point pMes, WORD, BYTE* pVal, BYTE len)
{
    return KAVR_Customer_Protocol(Device_Of(pMes), kAccessCodeCommand, pVal, len);
}
