// The ROM-code switch and the firmware download of the chip protocol classes.
#include "Extension_Unit_Class/Chip_Protocol.h"

#include "camera_api/XU_Types.h"

// Not built yet: refused as not supported, so nothing is erased or written.
int32_t ChipProtocol::Set_Rom_Code(uint8_t*, uint32_t)
{
    return XU_NOT_SUPPORTED;
}

int32_t ChipProtocol::Download_Firmware(uint8_t*, uint32_t, float*)
{
    return XU_NOT_SUPPORTED;
}
