// The 2088 image with its extended serial number.
#include "firmware/ISP_Class/Class2088/Firmware_Massage_2088_ExID_class.h"

Firmware_Massage_2088_ExID_class::Firmware_Massage_2088_ExID_class(const uint8_t* pFW_bin, uint32_t size)
    : Firmware_ExID_Image(pFW_bin, size)
{
}
