// The 2650 image with its extended serial number.
#include "firmware/ISP_Class/Class2650/Firmware_Massage_2650_ExID_class.h"

Firmware_Massage_2650_ExID_class::Firmware_Massage_2650_ExID_class(const uint8_t* pFW_bin, uint32_t size)
    : Firmware_ExID_Image(pFW_bin, size)
{
}
