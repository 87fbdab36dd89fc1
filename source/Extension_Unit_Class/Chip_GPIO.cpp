// The ISP's GPIO pins: descriptions by id, and the register steps of the four operations.
#include "Extension_Unit_Class/Chip_GPIO.h"

#include "Extension_Unit_Class/Chip_Protocol.h"
#include "Extension_Unit/XU_Types.h"

namespace {
// A Vail of 1 marks a bit that exists and is used.
constexpr Reg_Bits_Des Bit(uint16_t address, uint8_t index) { return {address, index, 1}; }
// Vail 0 marks a pull-down bit that GPIO_Input_Init clears.
constexpr Reg_Bits_Des Pull_Down(uint8_t index) { return {0x20E8, index, 0}; }
// Vail 0xFF with address 0 marks a pin that has no such register; GPIO_Input_Init skips it.
constexpr Reg_Bits_Des No_Register{0, 0, 0xFF};

// Builds a pin from three registers two apart. For example, Pin(0x2041, 3, ...) gives bit 3 of
// 0x2041, 0x2043 and 0x2045, in GPIO_CONTROL's first three fields.
constexpr GPIO_CONTROL Pin(uint16_t base, uint8_t index, Reg_Bits_Des pull_down)
{
    return {Bit(base, index), Bit(static_cast<uint16_t>(base + 2), index), Bit(static_cast<uint16_t>(base + 4), index),
            pull_down};
}

// For example, index 5 gives 0x20.
constexpr uint8_t Mask(uint8_t index) { return static_cast<uint8_t>(1u << index); }
}  // namespace

// Ids 0 to 7 on registers 0x2041/0x2043/0x2045, 8 to 11 on 0x2042/0x2044/0x2046; ids 0 to 6
// have a pull-down bit (bit id + 1 of 0x20E8).
const GPIO_CONTROL sGPIO_ID[12] = {
    Pin(0x2041, 0, Pull_Down(1)), Pin(0x2041, 1, Pull_Down(2)), Pin(0x2041, 2, Pull_Down(3)),
    Pin(0x2041, 3, Pull_Down(4)), Pin(0x2041, 4, Pull_Down(5)), Pin(0x2041, 5, Pull_Down(6)),
    Pin(0x2041, 6, Pull_Down(7)), Pin(0x2041, 7, No_Register),  Pin(0x2042, 0, No_Register),
    Pin(0x2042, 1, No_Register),  Pin(0x2042, 2, No_Register),  Pin(0x2042, 3, No_Register),
};

// Ids 128 and 129: bits 0 and 1 of 0x2056, 0x2057 and 0x2058, with no pull-down.
const GPIO_CONTROL sCGPIO_ID[2] = {
    {Bit(0x2056, 0), Bit(0x2057, 0), Bit(0x2058, 0), No_Register},
    {Bit(0x2056, 1), Bit(0x2057, 1), Bit(0x2058, 1), No_Register},
};

// Reached by any id above 255; all three fields are bits of 0x204C.
const GPIO_CONTROL sHighdrvi = {Bit(0x204C, 1), Bit(0x204C, 0), Bit(0x204C, 3), No_Register};

// Ids 0 to 11, 128, 129 and anything above 255 are found. Ids 12 to 127 and 130 to 255 give
// XU_FAILED and leave Gpio_control untouched; for example, 129 gives sCGPIO_ID[1]. Gpio_control
// must not be null when the id is found.
int32_t ChipProtocol::Get_GPIO(uint32_t GPIO_ID, GPIO_CONTROL* Gpio_control)
{
    const GPIO_CONTROL* found = nullptr;
    if (GPIO_ID > 255)
        found = &sHighdrvi;
    else if (GPIO_ID >= 128)
        found = GPIO_ID <= 129 ? &sCGPIO_ID[GPIO_ID - 128] : nullptr;
    else if (GPIO_ID <= 11)
        found = &sGPIO_ID[GPIO_ID];
    if (found == nullptr)
        return XU_FAILED;
    *Gpio_control = *found;
    return XU_OK;
}

// Each step reads into a byte preset to 0, so a failed read still leads to its write; the
// result is -1 when any access failed.
int32_t ChipProtocol::GPIO_Output_Init(GPIO_CONTROL reg)
{
    const Reg_Bits_Des& oe = reg.Output_Enable;
    uint8_t v = 0;
    const int32_t read = Read_ISP_Register(oe.Reg_Addr, &v);
    const int32_t write = Write_ISP_Register(oe.Reg_Addr, static_cast<uint8_t>(v | Mask(oe.Bits_index)));
    return (read == 0 && write == 0) ? XU_OK : XU_FAILED;
}

// Any nonzero status sets the bit. For example, with v = 0x0F, bit 2 and status 0, 0x0B is
// written.
int32_t ChipProtocol::Set_GPIO_Output(GPIO_CONTROL reg, uint8_t status)
{
    const Reg_Bits_Des& ov = reg.Output_Value;
    const uint8_t m = Mask(ov.Bits_index);
    uint8_t v = 0;
    const int32_t read = Read_ISP_Register(ov.Reg_Addr, &v);
    const int32_t write =
        Write_ISP_Register(ov.Reg_Addr, static_cast<uint8_t>((v & ~m) | (status != 0 ? m : 0)));
    return (read == 0 && write == 0) ? XU_OK : XU_FAILED;
}

// Clears the output-enable bit, then clears a pull-down bit where the pin has one. For example, id
// 2 clears bit 3 of 0x20E8. The access results are OR-ed, so a failure of any of them gives
// XU_FAILED.
int32_t ChipProtocol::GPIO_Input_Init(GPIO_CONTROL reg)
{
    const Reg_Bits_Des& oe = reg.Output_Enable;
    uint8_t v = 0;
    int32_t result = Read_ISP_Register(oe.Reg_Addr, &v);
    result |= Write_ISP_Register(oe.Reg_Addr, static_cast<uint8_t>(v & ~Mask(oe.Bits_index)));
    const Reg_Bits_Des& pd = reg.Pull_down;
    if (pd.Reg_Addr != 0 && pd.Vail != 0xFF) {
        uint8_t p = 0;
        const uint8_t m = Mask(pd.Bits_index);
        result |= Read_ISP_Register(pd.Reg_Addr, &p);
        result |= Write_ISP_Register(pd.Reg_Addr, static_cast<uint8_t>(pd.Vail != 0 ? (p | m) : (p & ~m)));
    }
    return result == 0 ? XU_OK : XU_FAILED;
}

// status is always 0 or 1. A failed read leaves v at 0, so the call reports 0 together with
// XU_FAILED.
int32_t ChipProtocol::Get_GPIO_Input(GPIO_CONTROL reg, uint8_t* status)
{
    const Reg_Bits_Des& iv = reg.Input_Value;
    uint8_t v = 0;
    const int32_t read = Read_ISP_Register(iv.Reg_Addr, &v);
    *status = (v & Mask(iv.Bits_index)) != 0 ? 1 : 0;
    return read == 0 ? XU_OK : XU_FAILED;
}

// The permission is checked before the id, so a camera without GPIO permission gets
// XU_NOT_SUPPORTED even for an unknown id, which would otherwise give XU_FAILED.
int32_t ChipProtocol::Gpio_Allowed(uint32_t GPIO_ID, GPIO_CONTROL* Gpio_control)
{
    if (!Permission_id.Is_Support_Customer_GPIO_Control())
        return XU_NOT_SUPPORTED;
    return Get_GPIO(GPIO_ID, Gpio_control);
}

int32_t ChipProtocol::Output_GPIO_Init_Api(uint32_t GPIO_ID)
{
    GPIO_CONTROL reg;
    const int32_t allowed = Gpio_Allowed(GPIO_ID, &reg);
    return allowed != 0 ? allowed : GPIO_Output_Init(reg);
}

int32_t ChipProtocol::Input_GPIO_Init_Api(uint32_t GPIO_ID)
{
    GPIO_CONTROL reg;
    const int32_t allowed = Gpio_Allowed(GPIO_ID, &reg);
    return allowed != 0 ? allowed : GPIO_Input_Init(reg);
}

int32_t ChipProtocol::Set_Output_GPIO_Api(uint32_t GPIO_ID, uint8_t status)
{
    GPIO_CONTROL reg;
    const int32_t allowed = Gpio_Allowed(GPIO_ID, &reg);
    return allowed != 0 ? allowed : Set_GPIO_Output(reg, status);
}

int32_t ChipProtocol::Get_Input_GPIO_Api(uint32_t GPIO_ID, uint8_t* status)
{
    GPIO_CONTROL reg;
    const int32_t allowed = Gpio_Allowed(GPIO_ID, &reg);
    if (allowed != 0)
        return allowed;
    // A null status is refused only after the permission and id checks, so no register is touched.
    return status != nullptr ? Get_GPIO_Input(reg, status) : XU_FAILED;
}
