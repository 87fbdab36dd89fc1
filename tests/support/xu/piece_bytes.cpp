#include "piece_bytes.h"

#include <algorithm>

// Test helpers for camera flash: a seeded 4 KB pattern, direct access to the emulated flash bytes,
// and counts of traced ISP-unit queries.
std::vector<uint8_t> piecePattern(uint8_t seed)
{
    std::vector<uint8_t> bytes(kPieceBytes);
    for (size_t i = 0; i < kPieceBytes; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
    return bytes;
}

std::vector<uint8_t> flashAt(AnyChipCamera& camera, uint32_t address, size_t size)
{
    const auto& bytes = camera.flash().bytes();
    return {bytes.begin() + address, bytes.begin() + address + size};
}

void putFlash(AnyChipCamera& camera, uint32_t address, const std::vector<uint8_t>& bytes)
{
    std::copy(bytes.begin(), bytes.end(), camera.flash().bytes().begin() + address);
}

size_t queriesOf(AnyChipCamera& camera, uint8_t selector, uint8_t query)
{
    const auto& entries = camera.chip().trace().entries();
    return static_cast<size_t>(std::count_if(entries.begin(), entries.end(), [&](const TraceEntry& e) {
        return e.unit == camera.unit && e.selector == selector && e.query == query;
    }));
}
