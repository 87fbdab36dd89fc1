#ifndef XU_CAMERA_FIRMWARE_ATTRIBUTE_H
#define XU_CAMERA_FIRMWARE_ATTRIBUTE_H

#include <cstdint>

#include "firmware/firmware_massage_base.h"

// The image factory of the download by file.
class Firmware_Attribute {
public:
    // An image object with extended serial number for a 2610, 2092, 2088 or 2650 firmware
    // image, recognised by the signature its chip takes and a size within that chip's image
    // length; owned by the caller and deleted through its virtual destructor. Null for any
    // other bytes and for a null image. The object's std_get_Check tells whether the rest of
    // the image is sound.
    static Firmware_Massage_Base_class_Usb_Des* get_Base_Usb_Des(const uint8_t* image, uint32_t size);
};

#endif
