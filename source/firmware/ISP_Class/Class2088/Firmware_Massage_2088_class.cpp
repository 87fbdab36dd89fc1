// The 2088 image class: the buffers and records of one image, operations shared with the
// other chips.
#include "firmware/ISP_Class/Class2088/Firmware_Massage_2088_class.h"

Firmware_Massage_2088_class::Firmware_Massage_2088_class(const uint8_t* pFW_bin, uint32_t size)
{
    init(pFW_bin, size);
}

Firmware_Massage_2088_class::~Firmware_Massage_2088_class()
{
    clear();
}

// Loading always starts from released buffers, so init never leaks the previous image.
void Firmware_Massage_2088_class::init(const uint8_t* pFW_bin, uint32_t size)
{
    clear();
    Load(pFW_bin, size);
}

void Firmware_Massage_2088_class::clear()
{
    Release();
}
