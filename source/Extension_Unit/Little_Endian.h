#ifndef XU_CAMERA_LITTLE_ENDIAN_H
#define XU_CAMERA_LITTLE_ENDIAN_H

#include <cstddef>
#include <cstdint>

// Multi-byte selector data travel low byte first.
template <size_t N, typename T>
inline void Put_Little_Endian(uint8_t (&bytes)[N], T value)
{
    for (size_t i = 0; i < N; ++i)
        bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
}

#endif
