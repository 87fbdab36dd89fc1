#ifndef XU_CAMERA_CONTROL_SELECTORS_H
#define XU_CAMERA_CONTROL_SELECTORS_H

#include <cstdint>

// The control selectors of the ISP unit (unit 4; unit 3 on the SPCA2281). Multi-byte values
// travel low byte first. The customer functions use other selectors on both units, as each
// chip class's table says.
constexpr uint8_t SEL_ISP_ADDR = 2;          // 2 bytes: ISP register address
constexpr uint8_t SEL_ISP_VAL = 3;           // 1 byte: ISP register value
constexpr uint8_t SEL_SENSOR_ADDR = 4;       // 2 bytes: sensor register address
constexpr uint8_t SEL_SENSOR_VAL = 5;        // 2 bytes: sensor register value
constexpr uint8_t SEL_FLASH_CMD_INDEX = 7;   // 1 byte: slot of the ISP's flash command table (13: identification)
constexpr uint8_t SEL_FLASH_CMD_VAL = 8;     // 1 byte: the command byte for that slot
constexpr uint8_t SEL_PIECE_TAR_INDEX = 13;  // 4 bytes: a SET_CUR erases the 4 KB sector at the address
constexpr uint8_t SEL_MEM_INDEX = 14;        // 4 bytes: address of the next chunk moved through 15
constexpr uint8_t SEL_MEM_DATA = 15;         // one chunk; its GET_LEN answers the chunk length
constexpr uint8_t SEL_READ_MODE = 16;        // 1 byte: read mode of the command set in force
constexpr uint8_t SEL_ROM_CODE = 22;         // 64 bytes: the ROM-code block
constexpr uint8_t SEL_FLASH_ID = 23;         // 3 bytes: the flash's answer to an identification command

#endif
