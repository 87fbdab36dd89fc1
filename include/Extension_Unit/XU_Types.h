#ifndef XU_CAMERA_XU_TYPES_H
#define XU_CAMERA_XU_TYPES_H

#include <cstdint>

// Integer names of the plain-function interface.
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef unsigned long DWORD;
typedef unsigned long ULONG;
typedef void* PVOID;

// Status codes every operation of the extension-unit library returns.
enum XU_Status : int32_t {
    XU_OK = 0,
    XU_FAILED = -1,              // null handle, failed transfer, verify mismatch, unknown GPIO id
    XU_BAD_SIGNATURE = -2,       // image without the chip's signature
    XU_TRANSFER_FAILED = -3,     // transfer failed while reading or writing flash or firmware
    XU_FLASH_UNKNOWN = -4,       // serial flash not recognised
    XU_WRONG_IMAGE = -5,         // image kind not taken, or not meant for this camera
    XU_NOT_BACK = -6,            // camera did not come back after restarting
    XU_NOT_SUPPORTED = -7,       // not supported by this camera
    XU_UPDATE_REFUSED = -8,      // ISP register 0x2310 reads 4 or 5
};

#endif
