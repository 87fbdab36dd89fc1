// Where a 2088 image keeps its USB descriptor block: string records and the device record at
// fixed offsets.
#include "firmware/ISP_Class/Class2088/Firmware_Massage_2088_class_usb_des.h"

#include "firmware/Usb_Des_Operations_Impl.h"

namespace {

// Image offsets of the string records of index 0 to 5.
constexpr uint32_t stringAddr_2088[6] = {0x7800, 0x7830, 0x7880, 0x78D0, 0x7920, 0x7970};

const Usb_Des_Layout Layout_2088 = {
    .imageLength = 0x10000,
    .strings = String_Place::Fixed_Records,
    .deviceEntry = 0,
    .superSpeedEntry = -1,
    .cdspInitEntry = 0,
    .cdspCheckBytes = nullptr,
    .deviceOffset = 0x6780,
    .stringAddr = stringAddr_2088,
    .stringCount = 6,
    .addrShift = nullptr,
    .lengthByteStrings = nullptr,
    .slotLimitedStrings = false,
    .compareStringLengths = true,
    .imageCheck = Firmware_Image_Structure::FW_check_2088,
};

} // namespace

template <>
const Usb_Des_Layout& Layout_Of<Usb_Des_Chip::Chip2088>()
{
    return Layout_2088;
}

template class Usb_Des_Operations<Usb_Des_Chip::Chip2088>;
