#ifndef XU_CAMERA_FIRMWARE_MASSAGE_2610_EXID_CLASS_H
#define XU_CAMERA_FIRMWARE_MASSAGE_2610_EXID_CLASS_H

#include <cstdint>

#include "firmware/ISP_Class/Class2610/Firmware_Massage_2610_class.h"
#include "firmware/firmware_exid_class.h"

// A 2610 image with its extended serial number, 16 bytes at 0xDE00.
class Firmware_Massage_2610_ExID_class : public Firmware_ExID_Image<Firmware_Massage_2610_class, 0xDE00> {
public:
    Firmware_Massage_2610_ExID_class(const uint8_t* pFW_bin, uint32_t size);
};

#endif
