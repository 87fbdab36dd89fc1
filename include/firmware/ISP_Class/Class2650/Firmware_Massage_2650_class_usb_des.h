/*
 * Gives 2650 names to the shared descriptor record and string types, and binds the common
 * descriptor operations to the 2650 chip without adding members of its own.
 */
#ifndef XU_CAMERA_FIRMWARE_MASSAGE_2650_CLASS_USB_DES_H
#define XU_CAMERA_FIRMWARE_MASSAGE_2650_CLASS_USB_DES_H

#include <cstdint>

#include "firmware/public_data_des.h"
#include "firmware/usb_des_operations.h"

// Only aliases, so a 2650 record is the same type as Usb_Dev_Setting and passes to the shared
// operations unchanged.
typedef Usb_Dev_Setting Usb_Dev_Setting_2650;
typedef Usb_Dev_Setting* pUsb_Dev_Setting_2650;
typedef Firmware_String Firmware_String_2650;

// The field operations, reader, writer, comparison and check of 2650 images.
class Firmware_Massage_2650_class_usb_des : public Usb_Des_Operations<Usb_Des_Chip::Chip2650> {
public:
    Firmware_Massage_2650_class_usb_des() = default;
};

#endif
