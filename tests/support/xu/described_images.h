#ifndef KIT_TESTS_XU_DESCRIBED_IMAGES_H
#define KIT_TESTS_XU_DESCRIBED_IMAGES_H

#include <cstdint>

#include "firmware_images.h"

// Firmware images of firmware_images.h that also carry what their chip's image check looks
// for, so the image objects take them and the chips download them:
//  - 2610 and 2092: an address list at 0x0100 (bytes 4 and 5, big-endian), whose CDSP-init
//    entry (69 in a 2610 list, 53 in a 2092 list) points at 0x0800, with the chip's eight check
//    bytes from 0x0802;
//  - 2088: a device descriptor (length 18, type 1) in the device record at 0x6780;
//  - 2650: the same in the device record at 0x30FFE.
FirmwareBytes describedImage2610(uint32_t size);
FirmwareBytes describedImage2092(uint32_t size);
FirmwareBytes describedImage2088(uint32_t size);
FirmwareBytes describedImage2650(uint32_t size);

#endif
