#ifndef XU_CAMERA_FIRMWARE_MASSAGE_2088_EXID_CLASS_H
#define XU_CAMERA_FIRMWARE_MASSAGE_2088_EXID_CLASS_H

#include <cstdint>

#include "firmware/ISP_Class/Class2088/Firmware_Massage_2088_class.h"
#include "firmware/firmware_exid_class.h"

// A 2088 image with its extended serial number, 16 bytes at 0x6316.
class Firmware_Massage_2088_ExID_class : public Firmware_ExID_Image<Firmware_Massage_2088_class, 0x6316> {
public:
    Firmware_Massage_2088_ExID_class(const uint8_t* pFW_bin, uint32_t size);
};

#endif
