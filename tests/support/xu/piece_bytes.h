#ifndef KIT_TESTS_XU_PIECE_BYTES_H
#define KIT_TESTS_XU_PIECE_BYTES_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "chip_kinds.h"

constexpr size_t kPieceBytes = 4096;

// A 4 KB piece of recognisable bytes; different seeds give different pieces.
std::vector<uint8_t> piecePattern(uint8_t seed);

// The bytes of the camera's flash at an address.
std::vector<uint8_t> flashAt(AnyChipCamera& camera, uint32_t address, size_t size = kPieceBytes);
void putFlash(AnyChipCamera& camera, uint32_t address, const std::vector<uint8_t>& bytes);

// Queries of one selector and query code on the camera's ISP unit (answered or not).
size_t queriesOf(AnyChipCamera& camera, uint8_t selector, uint8_t query);

#endif
