#ifndef XU_CAMERA_FIRMWARE_MASSAGE_2610_CLASS_USB_DES_H
#define XU_CAMERA_FIRMWARE_MASSAGE_2610_CLASS_USB_DES_H

#include <cstdint>

#include "firmware/public_data_des.h"
#include "firmware/usb_des_operations.h"

typedef Usb_Dev_Setting Usb_Dev_Setting_2610;
typedef Usb_Dev_Setting* pUsb_Dev_Setting_2610;
typedef Firmware_String Firmware_String_2610;
typedef Usb_Dev* pUsb_Dev_2610;

// The field operations, reader, writer, comparison and check of 2610 images.
class Firmware_Massage_2610_class_usb_des : public Usb_Des_Operations<Usb_Des_Chip::Chip2610> {
public:
    Firmware_Massage_2610_class_usb_des() = default;

    // Fills set.s_Str_Limit from the image's slots; false when a slot's offsets reach outside
    // the image (s_Str_Limit then unchanged).
    static bool Get_Str_Limit(uint8_t* data, Usb_Dev_Setting_2610& set);
    // The size of the slot of string index Index (0 when it has none or lies outside the image).
    static uint32_t Str_Length(uint8_t* data, Usb_Dev_Setting_2610& set, uint32_t Index);
    // Copies the vendor and product ids of set into the image's SuperSpeed device record;
    // false when that record lies outside the image.
    static bool Set_USBDEVSS_Vid_Pid(uint8_t* data, const Usb_Dev_Setting_2610& set);
};

#endif
