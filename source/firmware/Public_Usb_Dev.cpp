// The string helpers shared by the four chips, and the three texts of a failed edit.
#include "firmware/public_data_des.h"

// Error texts returned through the error argument: the first for a length over its limit, the
// second for input that is not hexadecimal, the third for a string field that is absent.
const char* const FW_Text_Length_Overflow = "字符长度超限制。";
const char* const FW_Text_Unlawful = "输入非法，请输入0~F不区分大小写。";
const char* const FW_Text_Not_Exist = "该段字节没有被使用";

namespace {
// Descriptor length of a text of n characters.
uint8_t Descriptor_Length(size_t n)
{
    // Two header bytes plus two bytes per character, so three characters give 8. Callers limit n
    // first, so the result stays within a byte.
    return static_cast<uint8_t>(2 * n + 2);
}
} // namespace

FW_STR PublicUsbDevClass::UncoidToStr(const Firmware_String& binStr)
{
    // A bLength of 0 or 1 wraps to the full 64 units.
    uint32_t units = ((static_cast<uint32_t>(binStr.bLength) - 2) >> 1) & 0x7F;
    if (units > FW_String_Units)
        units = FW_String_Units;
    return UncoidToString(binStr.Stringbuf, units);
}

bool PublicUsbDevClass::StrToUncoid(const FW_STR& arg, Firmware_String& binStr)
{
    // Too long a text is rejected before the record is touched. Otherwise only the two length
    // bytes and the characters change, and the other header bytes stay as they were read.
    if (arg.size() > FW_String_Units)
        return false;
    binStr.ULength_L = Descriptor_Length(arg.size());
    binStr.bLength = Descriptor_Length(arg.size());
    StringToUncoid(arg, binStr.Stringbuf, FW_String_Units);
    return true;
}

bool PublicUsbDevClass::StrToUncoid_Random_Length(const FW_STR& arg, Firmware_String& binStr)
{
    if (arg.size() > 20)
        return false;
    // Zeroing first clears characters left over from a longer old string. The header is then
    // rebuilt so that FirmwareStringCheck accepts it.
    std::memset(&binStr, 0, sizeof binStr);
    StringToUncoid(arg, binStr.Stringbuf, FW_String_Units);
    binStr.ULength_H = 0;
    binStr.ULength_L = Descriptor_Length(arg.size());
    binStr.bLength = Descriptor_Length(arg.size());
    binStr.bDescriptorType = 3;
    return true;
}

void PublicUsbDevClass::addBinString(Firmware_String& data, uint32_t arg)
{
    addUncoid(reinterpret_cast<int8_t*>(data.Stringbuf), data.bLength, arg);
}

bool PublicUsbDevClass::FirmwareStringCheck(const Firmware_String& str)
{
    return str.ULength_H == 0 && str.ULength_L == str.bLength && str.bDescriptorType == 3;
}

bool PublicUsbDevClass::FirmwareStringCheck(const pFirmware_String str)
{
    return str != nullptr && FirmwareStringCheck(*str);
}

bool PublicUsbDevClass::FirmwareStringCheck(const uint8_t* record)
{
    // Applies the same test to the first four bytes of a raw record.
    return record != nullptr && record[0] == 0 && record[1] == record[2] && record[3] == 3;
}

namespace {
bool Absent(uint8_t index, uint32_t offset)
{
    // Index 0 means the descriptor names no string; an offset of 0 means the reader found no
    // record for it.
    return index == 0 || index == 255 || offset == 0;
}
} // namespace

bool PublicUsbDevClass::Manufacturer_isNULL(const Usb_Dev_Setting& set)
{
    return Absent(set.s_Usb_Dev.iManufacturer, set.s_Addr.iManufacturer);
}

bool PublicUsbDevClass::Product_isNULL(const Usb_Dev_Setting& set)
{
    return Absent(set.s_Usb_Dev.iProduct, set.s_Addr.iProduct);
}

bool PublicUsbDevClass::SerialNumber_isNULL(const Usb_Dev_Setting& set)
{
    return Absent(set.s_Usb_Dev.iSerialNumber, set.s_Addr.iSerialNumber);
}
