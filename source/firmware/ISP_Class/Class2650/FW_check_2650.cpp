// The structural check of a 2650 image.
#include "firmware/usb_des_operations.h"

// A 2650 image carries its chip's signature at 0x100 ("CY", or 0x95 0x27), the end word of
// its code at 0x30000 (0xCC33AA55, or 0xCC330201 in the shorter form, little-endian), and a
// USB device descriptor (length 18, type 1) in its device record at 0x30FFE, where the
// descriptor block is read from and written to. A random image, or one of another chip, fails.
bool Firmware_Image_Structure::FW_check_2650(const uint8_t* image)
{
    constexpr uint32_t End_Word = 0x30000;
    constexpr uint32_t Device_Record = 0x30FFE;
    if (image == nullptr)
        return false;
    bool signature = (image[0x100] == 0x43 && image[0x101] == 0x59) || (image[0x100] == 0x95 && image[0x101] == 0x27);
    uint32_t word = static_cast<uint32_t>(image[End_Word]) | static_cast<uint32_t>(image[End_Word + 1]) << 8 |
                    static_cast<uint32_t>(image[End_Word + 2]) << 16 | static_cast<uint32_t>(image[End_Word + 3]) << 24;
    bool endWord = word == 0xCC33AA55 || word == 0xCC330201;
    return signature && endWord && image[Device_Record + 2] == 18 && image[Device_Record + 3] == 1;
}
