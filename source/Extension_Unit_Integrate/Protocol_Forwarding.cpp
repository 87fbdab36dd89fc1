/*
 * Plain functions that take an opaque pointer to an Extension_Unit_Base_Protocol and call the
 * method of the same name on it, so callers without the class can drive a camera. Forward answers
 * a null pointer with a fixed value: -1 for the register, memory, flash, firmware, reset and GPIO
 * calls, an empty string for This_is, nullptr for the customer protocol and 0 for Get_Customer. A
 * non-null pointer is trusted to be a protocol object, such as one from GetCameraASSEXUnit.
 */
#include "Extension_Unit_Integrate/Protocol_Forwarding.h"

#include "Extension_Unit_Class/Extension_Unit_Base_Protocol.h"

namespace {

Extension_Unit_Base_Protocol* Protocol(PVOID pdev)
{
    // static_cast performs no type check, so any other non-null pointer here is undefined
    // behaviour.
    return static_cast<Extension_Unit_Base_Protocol*>(pdev);
}

// Runs an operation on the object, or answers `absent` for a null object.
template <typename Result, typename Operation>
Result Forward(PVOID pdev, Result absent, Operation operation)
{
    // Result is deduced from absent alone, and the operation's return converts to it; the lambdas
    // capture by reference but run at once.
    return pdev == nullptr ? absent : operation(Protocol(pdev));
}

}  // namespace

int32_t Read_ISP_Register(PVOID pdev, uint16_t addr, uint8_t* val)
{
    return Forward(pdev, -1, [&](auto* p) { return p->Read_ISP_Register(addr, val); });
}

int32_t Write_ISP_Register(PVOID pdev, uint16_t addr, uint8_t val)
{
    return Forward(pdev, -1, [&](auto* p) { return p->Write_ISP_Register(addr, val); });
}

int32_t Read_Sensor_Register(PVOID pdev, uint16_t addr, uint16_t* val)
{
    return Forward(pdev, -1, [&](auto* p) { return p->Read_Sensor_Register(addr, val); });
}

int32_t Write_Sensor_Register(PVOID pdev, uint16_t addr, uint16_t val)
{
    return Forward(pdev, -1, [&](auto* p) { return p->Write_Sensor_Register(addr, val); });
}

int32_t Read_ISP_Mem_Piece(PVOID pdev, uint16_t index_piece, uint8_t* read_buff)
{
    return Forward(pdev, -1, [&](auto* p) { return p->Read_ISP_Mem_Piece(index_piece, read_buff); });
}

int32_t Write_ISP_Mem_Piece(PVOID pdev, uint16_t index_piece, uint8_t* read_buff)
{
    return Forward(pdev, -1, [&](auto* p) { return p->Write_ISP_Mem_Piece(index_piece, read_buff); });
}

int32_t Set_Rom_Code(PVOID pdev, uint8_t* FW, uint32_t size)
{
    return Forward(pdev, -1, [&](auto* p) { return p->Set_Rom_Code(FW, size); });
}

int32_t Download_Firmware(PVOID pdev, uint8_t* FW, uint32_t size, float* pf_Schedule)
{
    return Forward(pdev, -1, [&](auto* p) { return p->Download_Firmware(FW, size, pf_Schedule); });
}

int32_t reset(PVOID pdev)
{
    return Forward(pdev, -1, [&](auto* p) { return p->reset(); });
}

int32_t Read_Exid(PVOID pdev, uint8_t* val)
{
    return Forward(pdev, -1, [&](auto* p) { return p->Read_Exid(val); });
}

int32_t Write_Exid(PVOID pdev, uint8_t* val)
{
    return Forward(pdev, -1, [&](auto* p) { return p->Write_Exid(val); });
}

int32_t Read_Flash_Piece(PVOID pdev, uint16_t index, uint8_t* Read_buff)
{
    return Forward(pdev, -1, [&](auto* p) { return p->Read_Flash_Piece(index, Read_buff); });
}

int32_t Read_Flash_type(PVOID pdev)
{
    return Forward(pdev, -1, [&](auto* p) { return p->Read_Flash_type(); });
}

int32_t Write_Flash_Piece(PVOID pdev, uint16_t index, uint8_t* Write_buff)
{
    return Forward(pdev, -1, [&](auto* p) { return p->Write_Flash_Piece(index, Write_buff); });
}

int32_t Output_GPIO_Init_Api(PVOID pdev, uint32_t GPIO_ID)
{
    return Forward(pdev, -1, [&](auto* p) { return p->Output_GPIO_Init_Api(GPIO_ID); });
}

int32_t Input_GPIO_Init_Api(PVOID pdev, uint32_t GPIO_ID)
{
    return Forward(pdev, -1, [&](auto* p) { return p->Input_GPIO_Init_Api(GPIO_ID); });
}

int32_t Set_Output_GPIO_Api(PVOID pdev, uint32_t GPIO_ID, uint8_t status)
{
    return Forward(pdev, -1, [&](auto* p) { return p->Set_Output_GPIO_Api(GPIO_ID, status); });
}

int32_t Get_Input_GPIO_Api(PVOID pdev, uint32_t GPIO_ID, uint8_t* status)
{
    return Forward(pdev, -1, [&](auto* p) { return p->Get_Input_GPIO_Api(GPIO_ID, status); });
}

const char* This_is(PVOID pdev)
{
    // The literal decays to const char*, which fixes Result; the caller gets a static empty string
    // and must not free it.
    return Forward(pdev, "", [&](auto* p) { return p->This_is(); });
}

void* KAVR_Customer_Protocol(PVOID pdev, uint16_t id, uint8_t* pdata, uint8_t len)
{
    // The cast is needed because a bare nullptr would make Result std::nullptr_t, which the
    // method's void* return cannot convert to.
    return Forward(pdev, static_cast<void*>(nullptr), [&](auto* p) { return p->KAVR_Customer_Protocol(id, pdata, len); });
}

uint32_t Get_Customer(PVOID pdev)
{
    // 0u makes Result uint32_t, matching Get_Customer.
    return Forward(pdev, 0u, [&](auto* p) { return p->Get_Customer(); });
}
