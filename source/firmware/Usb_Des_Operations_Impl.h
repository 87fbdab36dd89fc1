/*
 * Implements every Usb_Des_Operations<Chip> member by forwarding it. Numeric fields go to the
 * little-endian helpers below. String and hex edits, reads, writes, comparisons and image checks
 * go to Usb_Des_Codec. Members whose behaviour differs by chip pass Layout_Of<Chip>(), which each
 * chip's source specialises before its explicit instantiation. No member keeps state: each works
 * only on the caller's setting and image. A setting filled by SettingAchieve and edited through
 * the setters is what SettingWrite puts back.
 */
#ifndef XU_CAMERA_FIRMWARE_USB_DES_OPERATIONS_IMPL_H
#define XU_CAMERA_FIRMWARE_USB_DES_OPERATIONS_IMPL_H

// The descriptor operations of one chip: each hands its record to the codec with the chip's
// layout. Included once per chip, where that chip's layout and instantiation live.
#include "firmware/Usb_Des_Layout.h"
#include "firmware/usb_des_operations.h"

namespace Usb_Des_Fields {
inline uint16_t Value(const uint8_t (&bytes)[2], Operate_Error_Enum* stat)
{
    // Always reports NoError, because any two bytes form a valid value.
    if (stat != nullptr)
        *stat = NoError;
    // Little-endian: the bytes {0x34, 0x12} give 0x1234.
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

inline Operate_Error_Enum Store(uint8_t (&bytes)[2], uint16_t value)
{
    // The inverse of Value, so Store followed by Value returns the same number.
    bytes[0] = static_cast<uint8_t>(value);
    bytes[1] = static_cast<uint8_t>(value >> 8);
    return NoError;
}
} // namespace Usb_Des_Fields

template <Usb_Des_Chip Chip>
uint16_t Usb_Des_Operations<Chip>::getBcd(Usb_Dev_Setting& set, Operate_Error_Enum* stat)
{
    // The getters take a non-const setting but only read it.
    return Usb_Des_Fields::Value(set.s_Usb_Dev.BCD, stat);
}
template <Usb_Des_Chip Chip>
uint16_t Usb_Des_Operations<Chip>::getPid(Usb_Dev_Setting& set, Operate_Error_Enum* stat)
{
    return Usb_Des_Fields::Value(set.s_Usb_Dev.PID, stat);
}
template <Usb_Des_Chip Chip>
uint16_t Usb_Des_Operations<Chip>::getVid(Usb_Dev_Setting& set, Operate_Error_Enum* stat)
{
    return Usb_Des_Fields::Value(set.s_Usb_Dev.VID, stat);
}

template <Usb_Des_Chip Chip>
FW_STR Usb_Des_Operations<Chip>::getManufacturer(Usb_Dev_Setting& set, Operate_Error_Enum* stat)
{
    return Usb_Des_Codec::Get_String(set, String_Field::Manufacturer, stat);
}
template <Usb_Des_Chip Chip>
FW_STR Usb_Des_Operations<Chip>::getProduct(Usb_Dev_Setting& set, Operate_Error_Enum* stat)
{
    return Usb_Des_Codec::Get_String(set, String_Field::Product, stat);
}
template <Usb_Des_Chip Chip>
FW_STR Usb_Des_Operations<Chip>::getSerialNumber(Usb_Dev_Setting& set, Operate_Error_Enum* stat)
{
    return Usb_Des_Codec::Get_String(set, String_Field::SerialNumber, stat);
}

template <Usb_Des_Chip Chip>
Operate_Error_Enum Usb_Des_Operations<Chip>::setVid(Usb_Dev_Setting& set, const uint16_t& arg)
{
    // The numeric setters accept any 16-bit value; the text overloads below parse and check it
    // first.
    return Usb_Des_Fields::Store(set.s_Usb_Dev.VID, arg);
}
template <Usb_Des_Chip Chip>
Operate_Error_Enum Usb_Des_Operations<Chip>::setPid(Usb_Dev_Setting& set, const uint16_t& arg)
{
    return Usb_Des_Fields::Store(set.s_Usb_Dev.PID, arg);
}
template <Usb_Des_Chip Chip>
Operate_Error_Enum Usb_Des_Operations<Chip>::setBcd(Usb_Dev_Setting& set, const uint16_t& arg)
{
    return Usb_Des_Fields::Store(set.s_Usb_Dev.BCD, arg);
}

template <Usb_Des_Chip Chip>
Operate_Error_Enum Usb_Des_Operations<Chip>::setVid(Usb_Dev_Setting& set, const FW_STR& arg, FW_STR& error)
{
    // Takes up to four hex digits, stored as Store does. On failure the field is left as it was,
    // and error holds the reason.
    return Usb_Des_Codec::Set_Hex(set.s_Usb_Dev.VID, arg, error);
}
template <Usb_Des_Chip Chip>
Operate_Error_Enum Usb_Des_Operations<Chip>::setPid(Usb_Dev_Setting& set, const FW_STR& arg, FW_STR& error)
{
    return Usb_Des_Codec::Set_Hex(set.s_Usb_Dev.PID, arg, error);
}
template <Usb_Des_Chip Chip>
Operate_Error_Enum Usb_Des_Operations<Chip>::setBcd(Usb_Dev_Setting& set, const FW_STR& arg, FW_STR& error)
{
    return Usb_Des_Codec::Set_Hex(set.s_Usb_Dev.BCD, arg, error);
}

template <Usb_Des_Chip Chip>
Operate_Error_Enum Usb_Des_Operations<Chip>::setManufacturer(Usb_Dev_Setting& set, const FW_STR& arg, FW_STR& error)
{
    // The chip's layout picks the rule: slot-limited strings follow s_Str_Limit and the unit cap,
    // and the others allow at most 20 characters.
    return Usb_Des_Codec::Set_String(Layout_Of<Chip>(), set, String_Field::Manufacturer, arg, error);
}
template <Usb_Des_Chip Chip>
Operate_Error_Enum Usb_Des_Operations<Chip>::setProduct(Usb_Dev_Setting& set, const FW_STR& arg, FW_STR& error)
{
    return Usb_Des_Codec::Set_String(Layout_Of<Chip>(), set, String_Field::Product, arg, error);
}
template <Usb_Des_Chip Chip>
Operate_Error_Enum Usb_Des_Operations<Chip>::setSerialNumber(Usb_Dev_Setting& set, const FW_STR& arg, FW_STR& error)
{
    return Usb_Des_Codec::Set_String(Layout_Of<Chip>(), set, String_Field::SerialNumber, arg, error);
}

template <Usb_Des_Chip Chip>
FW_STR Usb_Des_Operations<Chip>::addManufacturer(Usb_Dev_Setting& set, uint32_t arg)
{
    // Needs no layout: the change is made only in the setting, whatever the chip.
    return Usb_Des_Codec::Add_String(set, String_Field::Manufacturer, arg);
}
template <Usb_Des_Chip Chip>
FW_STR Usb_Des_Operations<Chip>::addProduct(Usb_Dev_Setting& set, uint32_t arg)
{
    return Usb_Des_Codec::Add_String(set, String_Field::Product, arg);
}
template <Usb_Des_Chip Chip>
FW_STR Usb_Des_Operations<Chip>::addSerialNumber(Usb_Dev_Setting& set, uint32_t arg)
{
    return Usb_Des_Codec::Add_String(set, String_Field::SerialNumber, arg);
}

template <Usb_Des_Chip Chip>
int32_t Usb_Des_Operations<Chip>::SettingAchieve(uint8_t* data, Usb_Dev_Setting& set)
{
    // Fills set from data using the chip's layout and returns whatever Usb_Des_Codec::Read
    // returns.
    return Usb_Des_Codec::Read(Layout_Of<Chip>(), data, set);
}
template <Usb_Des_Chip Chip>
int32_t Usb_Des_Operations<Chip>::SettingWrite(uint8_t* data, const Usb_Dev_Setting& set)
{
    // The 2650 writer puts strings at the offsets recorded in set's s_Addr when it was read, so
    // set should come from SettingAchieve on the same chip's image.
    return Usb_Des_Codec::Write(Layout_Of<Chip>(), data, set);
}
template <Usb_Des_Chip Chip>
bool Usb_Des_Operations<Chip>::settingAttributeCmp(pUsb_Dev_Setting s1, pUsb_Dev_Setting s2)
{
    // A null pointer on either side gives false without comparing.
    return s1 != nullptr && s2 != nullptr && Usb_Des_Codec::Compare(Layout_Of<Chip>(), *s1, *s2);
}
template <Usb_Des_Chip Chip>
bool Usb_Des_Operations<Chip>::checkBinFile(uint8_t* bin)
{
    // The 2650 layout names FW_check_2650 as its image check.
    return Usb_Des_Codec::Check(Layout_Of<Chip>(), bin);
}

#endif
