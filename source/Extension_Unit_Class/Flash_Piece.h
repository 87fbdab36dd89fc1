#ifndef XU_CAMERA_FLASH_PIECE_H
#define XU_CAMERA_FLASH_PIECE_H

#include <cstdint>

#include "Extension_Unit/Control_Selectors.h"

// The flash's erase unit, and the piece the library moves at once.
constexpr uint32_t kPieceSize = 4096;
// The flash needs this long after each programmed chunk.
constexpr uint32_t kChunkPauseUs = 10000;

#endif
