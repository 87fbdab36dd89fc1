// Where a 2610 image keeps its USB descriptor block: everything through the address list,
// with a SuperSpeed device record beside the device record.
#include "firmware/ISP_Class/Class2610/Firmware_Massage_2610_class_usb_des.h"

#include "firmware/ISP_Class/Class2610/SPCA2610_ADDRLIST.h"
#include "firmware/Usb_Des_Operations_Impl.h"

namespace {

static_assert(UsbDevSs_2610 == 12 && UsbDev_2610 == 13 && UsbStr0_2610 == 20 && UsbStr238_2610 == 31 &&
                  CdspInit_2610 == 69 && StillParamSaveFs_2610 == 83,
              "the 2610 address list has 84 entries in the image's order");

// Byte positions within the address list of the string records of index k: UsbStr0 to
// UsbStr10, then UsbStr238 for k = 11.
constexpr uint32_t stringAddr_2610[12] = {40, 42, 44, 46, 48, 50, 52, 54, 56, 58, 60, 62};
// Strings 1 and 3 have fixed 50-byte slots; string 2's reaches to string 4's record; the others
// reach to the next string's record.
constexpr uint16_t Addr_Shift[12] = {0, 50, 2, 50, 1, 1, 1, 1, 1, 1, 1, 1};
// Bytes 2 to 9 of the CDSP-init block of every 2610 image.
constexpr uint8_t SPCA2610_CHECK_CDSPINIT_FW[8] = {0x00, 0x26, 0x0A, 0x00, 0x00, 0x26, 0x0B, 0x00};

const Usb_Des_Layout Layout_2610 = {
    .imageLength = 0x10000,
    .strings = String_Place::Address_List,
    .deviceEntry = UsbDev_2610,
    .superSpeedEntry = UsbDevSs_2610,
    .cdspInitEntry = CdspInit_2610,
    .cdspCheckBytes = SPCA2610_CHECK_CDSPINIT_FW,
    .deviceOffset = 0,
    .stringAddr = stringAddr_2610,
    .stringCount = 12,
    .addrShift = Addr_Shift,
    .lengthByteStrings = nullptr,
    .slotLimitedStrings = true,
    .compareStringLengths = false,
    .imageCheck = nullptr,
};

} // namespace

template <>
const Usb_Des_Layout& Layout_Of<Usb_Des_Chip::Chip2610>()
{
    return Layout_2610;
}

template class Usb_Des_Operations<Usb_Des_Chip::Chip2610>;

bool Firmware_Massage_2610_class_usb_des::Get_Str_Limit(uint8_t* data, Usb_Dev_Setting_2610& set)
{
    return Usb_Des_Codec::Read_Slot_Limits(Layout_2610, data, set);
}

uint32_t Firmware_Massage_2610_class_usb_des::Str_Length(uint8_t* data, Usb_Dev_Setting_2610& set, uint32_t Index)
{
    uint32_t size = 0;
    return Usb_Des_Codec::Slot_Size(Layout_2610, data, set.s_Addr.Addr_List, Index, size) ? size : 0;
}

bool Firmware_Massage_2610_class_usb_des::Set_USBDEVSS_Vid_Pid(uint8_t* data, const Usb_Dev_Setting_2610& set)
{
    return Usb_Des_Codec::Write_SuperSpeed_Ids(Layout_2610, data, set);
}
