// The structural check of a 2088 image.
#include "firmware/usb_des_operations.h"

// A 2088 image starts with the signature its chip takes (0x89, 0x16) and holds a USB device
// descriptor (length 18, type 1) in its device record at 0x6780, where the descriptor block
// is read from and written to. A random image, or one of another chip (another signature, or
// no device descriptor at that place), fails.
bool Firmware_Image_Structure::FW_check_2088(const uint8_t* image)
{
    constexpr uint32_t Device_Record = 0x6780;
    return image != nullptr && image[0] == 0x89 && image[1] == 0x16 && image[Device_Record + 2] == 18 &&
           image[Device_Record + 3] == 1;
}
