#ifndef XU_CAMERA_FLASH_SELECTORS_H
#define XU_CAMERA_FLASH_SELECTORS_H

#include <cstdint>

// The ISP's serial-flash selectors on its unit, shared by the piece operations and the
// firmware download. Addresses travel as four bytes, low byte first.
constexpr uint8_t SEL_PIECE_TAR_INDEX = 13;  // a SET_CUR erases the 4 KB sector at the address
constexpr uint8_t SEL_MEM_INDEX = 14;        // address of the next chunk moved through 15
constexpr uint8_t SEL_MEM_DATA = 15;         // chunk data; its GET_LEN answers the chunk length

// The flash's erase unit, and the piece the library moves at once.
constexpr uint32_t kPieceSize = 4096;
// The flash needs this long after each programmed chunk.
constexpr uint32_t kChunkPauseUs = 10000;

#endif
