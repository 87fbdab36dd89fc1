#ifndef XU_CAMERA_FIRMWARE_USB_DES_OPERATIONS_H
#define XU_CAMERA_FIRMWARE_USB_DES_OPERATIONS_H

#include <cstdint>

#include "firmware/public_data_des.h"

// The four chips whose images carry a USB descriptor block.
enum class Usb_Des_Chip { Chip2610, Chip2092, Chip2088, Chip2650 };

// The field operations, reader, writer, comparison and image check of one chip's images.
// One codec serves all four chips; what differs is the chip's layout table. Every member is
// static: no object is needed.
//
// The image handed to SettingAchieve, SettingWrite and checkBinFile is the chip's image
// length long (65536 bytes, 262144 for 2650): every offset taken from it is checked against
// that length, and an image whose offsets reach outside it fails (-1, or false).
template <Usb_Des_Chip Chip>
class Usb_Des_Operations : public PublicUsbDevClass {
public:
    // stat may be null; the getters never fail.
    static uint16_t getBcd(Usb_Dev_Setting& set, Operate_Error_Enum* stat);
    static uint16_t getPid(Usb_Dev_Setting& set, Operate_Error_Enum* stat);
    static uint16_t getVid(Usb_Dev_Setting& set, Operate_Error_Enum* stat);
    // An absent string stores notExist and comes back as FW_Text_Not_Exist.
    static FW_STR getManufacturer(Usb_Dev_Setting& set, Operate_Error_Enum* stat);
    static FW_STR getProduct(Usb_Dev_Setting& set, Operate_Error_Enum* stat);
    static FW_STR getSerialNumber(Usb_Dev_Setting& set, Operate_Error_Enum* stat);

    static Operate_Error_Enum setVid(Usb_Dev_Setting& set, const uint16_t& arg);
    static Operate_Error_Enum setPid(Usb_Dev_Setting& set, const uint16_t& arg);
    static Operate_Error_Enum setBcd(Usb_Dev_Setting& set, const uint16_t& arg);
    // At most four hexadecimal digits, either case; error gets the failure's text or is emptied.
    static Operate_Error_Enum setVid(Usb_Dev_Setting& set, const FW_STR& arg, FW_STR& error);
    static Operate_Error_Enum setPid(Usb_Dev_Setting& set, const FW_STR& arg, FW_STR& error);
    static Operate_Error_Enum setBcd(Usb_Dev_Setting& set, const FW_STR& arg, FW_STR& error);
    static Operate_Error_Enum setManufacturer(Usb_Dev_Setting& set, const FW_STR& arg, FW_STR& error);
    static Operate_Error_Enum setProduct(Usb_Dev_Setting& set, const FW_STR& arg, FW_STR& error);
    static Operate_Error_Enum setSerialNumber(Usb_Dev_Setting& set, const FW_STR& arg, FW_STR& error);

    // Counts the string's trailing number up by arg; returns the string's text afterwards.
    static FW_STR addManufacturer(Usb_Dev_Setting& set, uint32_t arg);
    static FW_STR addProduct(Usb_Dev_Setting& set, uint32_t arg);
    static FW_STR addSerialNumber(Usb_Dev_Setting& set, uint32_t arg);

    // Reads the image's descriptor block into set: 0, or -1 when a present string's record is
    // malformed or outside the image, or the block's offsets reach outside it.
    static int32_t SettingAchieve(uint8_t* data, Usb_Dev_Setting& set);
    // Writes set back into the image: 0, or -1 when a target record fails the string record
    // check or an offset reaches outside the image (what was written before stays written).
    static int32_t SettingWrite(uint8_t* data, const Usb_Dev_Setting& set);
    // True when both settings describe the same layout (offsets, release, string indexes).
    static bool settingAttributeCmp(pUsb_Dev_Setting s1, pUsb_Dev_Setting s2);
    static bool checkBinFile(uint8_t* bin);
};

extern template class Usb_Des_Operations<Usb_Des_Chip::Chip2610>;
extern template class Usb_Des_Operations<Usb_Des_Chip::Chip2092>;
extern template class Usb_Des_Operations<Usb_Des_Chip::Chip2088>;
extern template class Usb_Des_Operations<Usb_Des_Chip::Chip2650>;

// The structural checks of 2088 and 2650 images (see their definitions for what they test).
class Firmware_Image_Structure {
public:
    // image: 65536 bytes.
    static bool FW_check_2088(const uint8_t* image);
    // image: 262144 bytes.
    static bool FW_check_2650(const uint8_t* image);
};

#endif
