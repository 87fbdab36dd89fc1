// Where a 2650 image keeps its USB descriptor block: the device record at a fixed offset, and
// each string as two length bytes and its bare characters.
#include "firmware/ISP_Class/Class2650/Firmware_Massage_2650_class_usb_des.h"

#include "firmware/Usb_Des_Operations_Impl.h"

namespace {

// Manufacturer, product, serial number: first length byte, second length byte, characters.
constexpr Length_Byte_String Strings_2650[3] = {
    {.firstLength = 0x30E43, .secondLength = 0x31880, .characters = 0x31882},
    {.firstLength = 0x30E55, .secondLength = 0x31A00, .characters = 0x31A02},
    {.firstLength = 0x30E4F, .secondLength = 0x31980, .characters = 0x31982},
};

const Usb_Des_Layout Layout_2650 = {
    .imageLength = 0x40000,
    .strings = String_Place::Length_Bytes,
    .deviceEntry = 0,
    .superSpeedEntry = -1,
    .cdspInitEntry = 0,
    .cdspCheckBytes = nullptr,
    .deviceOffset = 0x30FFE,
    .stringAddr = nullptr,
    .stringCount = 0,
    .addrShift = nullptr,
    .lengthByteStrings = Strings_2650,
    .slotLimitedStrings = false,
    .compareStringLengths = true,
    .imageCheck = Firmware_Image_Structure::FW_check_2650,
};

} // namespace

template <>
const Usb_Des_Layout& Layout_Of<Usb_Des_Chip::Chip2650>()
{
    return Layout_2650;
}

template class Usb_Des_Operations<Usb_Des_Chip::Chip2650>;
