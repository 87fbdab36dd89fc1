// Where a 2092 image keeps its USB descriptor block: everything through the address list.
#include "firmware/ISP_Class/Class2092/Firmware_Massage_2092_class_usb_des.h"

#include "firmware/ISP_Class/Class2092/SPCA2092_ADDRLIST.h"
#include "firmware/Usb_Des_Operations_Impl.h"

namespace {

static_assert(UsbDev_2092 == 11 && UsbStr0_2092 == 16 && UsbStr238_2092 == 27 && CdspInit_2092 == 53 &&
                  StillParamSaveFs_2092 == 64,
              "the 2092 address list has 65 entries in the image's order");

// Byte positions within the address list of the string records of index k: UsbStr0 to
// UsbStr10, then UsbStr238 for k = 11.
constexpr uint32_t stringAddr_2092[12] = {32, 34, 36, 38, 40, 42, 44, 46, 48, 50, 52, 54};
// Every string's slot reaches to the next string's record.
constexpr uint16_t Addr_Shift[12] = {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
// Bytes 2 to 9 of the CDSP-init block of every 2092 image.
constexpr uint8_t SPCA2092C_CHECK_CDSPINIT_FW[8] = {0x00, 0x27, 0x0A, 0x00, 0x00, 0x27, 0x0B, 0x00};

const Usb_Des_Layout Layout_2092 = {
    .imageLength = 0x10000,
    .strings = String_Place::Address_List,
    .deviceEntry = UsbDev_2092,
    .superSpeedEntry = -1,
    .cdspInitEntry = CdspInit_2092,
    .cdspCheckBytes = SPCA2092C_CHECK_CDSPINIT_FW,
    .deviceOffset = 0,
    .stringAddr = stringAddr_2092,
    .stringCount = 12,
    .addrShift = Addr_Shift,
    .lengthByteStrings = nullptr,
    .slotLimitedStrings = true,
    .compareStringLengths = false,
    .imageCheck = nullptr,
};

} // namespace

template <>
const Usb_Des_Layout& Layout_Of<Usb_Des_Chip::Chip2092>()
{
    return Layout_2092;
}

template class Usb_Des_Operations<Usb_Des_Chip::Chip2092>;

bool Firmware_Massage_2092_class_usb_des::Get_Str_Limit(uint8_t* data, Usb_Dev_Setting_2092& set)
{
    return Usb_Des_Codec::Read_Slot_Limits(Layout_2092, data, set);
}

uint32_t Firmware_Massage_2092_class_usb_des::Str_Length(uint8_t* data, Usb_Dev_Setting_2092& set, uint32_t Index)
{
    uint32_t size = 0;
    return Usb_Des_Codec::Slot_Size(Layout_2092, data, set.s_Addr.Addr_List, Index, size) ? size : 0;
}
