// The 2092 image class: the buffers and records of one image, operations shared with the
// other chips.
#include "firmware/ISP_Class/Class2092/Firmware_Massage_2092_class.h"

Firmware_Massage_2092_class::Firmware_Massage_2092_class(const uint8_t* pFW_bin, uint32_t size)
{
    clear();
    init(pFW_bin, size);
}

Firmware_Massage_2092_class::~Firmware_Massage_2092_class()
{
    clear();
}

void Firmware_Massage_2092_class::init(const uint8_t* pFW_bin, uint32_t size)
{
    Load(pFW_bin, size);
}

void Firmware_Massage_2092_class::clear()
{
    Release();
}
