// The field codec: reads and edits of one descriptor block in memory, the same for the four
// chips apart from how a string is written.
#include <cstddef>

#include "firmware/Usb_Des_Layout.h"

// Any field value other than Manufacturer and Product selects the serial number; the Offset_Of,
// Limit_Of and Index_Of switches below follow the same rule.
Firmware_String& Record_Of(Usb_Dev_Setting& set, String_Field field)
{
    switch (field) {
    case String_Field::Manufacturer: return set.s_iManufacturer;
    case String_Field::Product: return set.s_iProduct;
    default: return set.s_iSerialNumber;
    }
}

const Firmware_String& Record_Of(const Usb_Dev_Setting& set, String_Field field)
{
    // The non-const form only picks a member and writes nothing, so both overloads share one
    // switch.
    return Record_Of(const_cast<Usb_Dev_Setting&>(set), field);
}

Packed_Field<uint32_t> Offset_Of(Addr_List& addr, String_Field field)
{
    // Returns a proxy over addr's own bytes, so assigning to the result updates addr; the
    // Length_Bytes reader clears and sets offsets this way.
    uint8_t* record = reinterpret_cast<uint8_t*>(&addr);
    switch (field) {
    case String_Field::Manufacturer: return Packed_Field<uint32_t>(record + offsetof(Addr_List, iManufacturer));
    case String_Field::Product: return Packed_Field<uint32_t>(record + offsetof(Addr_List, iProduct));
    default: return Packed_Field<uint32_t>(record + offsetof(Addr_List, iSerialNumber));
    }
}

uint32_t Offset_Of(const Addr_List& addr, String_Field field)
{
    return Offset_Of(const_cast<Addr_List&>(addr), field);
}

Packed_Field<uint16_t> Limit_Of(STR_MAX_Length& limits, String_Field field)
{
    uint8_t* record = reinterpret_cast<uint8_t*>(&limits);
    switch (field) {
    case String_Field::Manufacturer: return Packed_Field<uint16_t>(record + offsetof(STR_MAX_Length, iManufacturer));
    case String_Field::Product: return Packed_Field<uint16_t>(record + offsetof(STR_MAX_Length, iProduct));
    default: return Packed_Field<uint16_t>(record + offsetof(STR_MAX_Length, iSerialNumber));
    }
}

uint8_t Index_Of(const Usb_Dev& dev, String_Field field)
{
    switch (field) {
    case String_Field::Manufacturer: return dev.iManufacturer;
    case String_Field::Product: return dev.iProduct;
    default: return dev.iSerialNumber;
    }
}

namespace {
bool Is_Absent(const Usb_Dev_Setting& set, String_Field field)
{
    switch (field) {
    case String_Field::Manufacturer: return PublicUsbDevClass::Manufacturer_isNULL(set);
    case String_Field::Product: return PublicUsbDevClass::Product_isNULL(set);
    default: return PublicUsbDevClass::SerialNumber_isNULL(set);
    }
}

// Sets the caller's error text and passes the status through, so each failure path is a single
// return.
Operate_Error_Enum Fail(Operate_Error_Enum result, const char* text, FW_STR& error)
{
    error = text;
    return result;
}

// The most characters a slot of limit descriptor bytes takes. The arithmetic is signed on
// purpose: a limit of 0 or 1 (no slot known) allows 127 and leaves the 64-character test to
// decide.
size_t Slot_Characters(uint16_t limit)
{
    // Worked: a limit of 50 gives (48 >> 1) & 0x7F = 24 characters, and a limit of 12 gives 5.
    return static_cast<size_t>(((static_cast<int32_t>(limit) - 2) >> 1) & 0x7F);
}
} // namespace

namespace Usb_Des_Codec {

FW_STR Get_String(const Usb_Dev_Setting& set, String_Field field, Operate_Error_Enum* stat)
{
    // An absent field returns the not-exist text itself as its string, so only stat tells it apart
    // from a real string; stat may be null.
    if (Is_Absent(set, field)) {
        if (stat != nullptr)
            *stat = notExist;
        return FW_Text_Not_Exist;
    }
    if (stat != nullptr)
        *stat = NoError;
    return PublicUsbDevClass::UncoidToStr(Record_Of(set, field));
}

Operate_Error_Enum Set_Hex(uint8_t (&value)[2], const FW_STR& arg, FW_STR& error)
{
    if (arg.size() > 4)
        return Fail(LengthOverflow, FW_Text_Length_Overflow, error);
    if (!whatherHex(arg))
        return Fail(Unlawful, FW_Text_Unlawful, error);
    error.clear();
    uint32_t number = hex_to_str(arg);
    // Stored low byte first: 1A2B gives value[0] = 0x2B and value[1] = 0x1A, the order
    // Usb_Des_Fields::Value reads back.
    value[0] = static_cast<uint8_t>(number);
    value[1] = static_cast<uint8_t>(number >> 8);
    return NoError;
}

Operate_Error_Enum Set_String(const Usb_Des_Layout& layout, Usb_Dev_Setting& set, String_Field field,
                              const FW_STR& arg, FW_STR& error)
{
    Firmware_String& record = Record_Of(set, field);
    // Each branch tests length before existence, so an over-long text reports an overflow even for
    // an absent field. No record is touched until all tests pass.
    if (layout.slotLimitedStrings) {
        if (arg.size() > Slot_Characters(Limit_Of(set.s_Str_Limit, field)))
            return Fail(LengthOverflow, FW_Text_Length_Overflow, error);
        if (Is_Absent(set, field))
            return Fail(notExist, FW_Text_Not_Exist, error);
        // The slot limit may allow up to 127 characters, but StrToUncoid still rejects anything
        // beyond FW_String_Units.
        if (!PublicUsbDevClass::StrToUncoid(arg, record))
            return Fail(LengthOverflow, FW_Text_Length_Overflow, error);
    } else {
        if (arg.size() > 20)
            return Fail(LengthOverflow, FW_Text_Length_Overflow, error);
        if (Is_Absent(set, field))
            return Fail(notExist, FW_Text_Not_Exist, error);
        // Cannot fail here, because its own 20-character test matches the one above.
        PublicUsbDevClass::StrToUncoid_Random_Length(arg, record);
    }
    error.clear();
    return NoError;
}

FW_STR Add_String(Usb_Dev_Setting& set, String_Field field, uint32_t arg)
{
    PublicUsbDevClass::addBinString(Record_Of(set, field), arg);
    // Returns the record as Get_String reads it after the change, so an absent field yields the
    // not-exist text.
    return Get_String(set, field, nullptr);
}

} // namespace Usb_Des_Codec
