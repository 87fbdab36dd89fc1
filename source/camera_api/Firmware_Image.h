#ifndef XU_CAMERA_FIRMWARE_IMAGE_H
#define XU_CAMERA_FIRMWARE_IMAGE_H

#include <cstdint>
#include <initializer_list>

typedef uint8_t U8;
typedef uint16_t U16;
typedef uint32_t U32;
typedef int8_t I8;

// A firmware image in the caller's memory, read only within its size: every read says
// whether the bytes were there.
struct Firmware_Image {
    const uint8_t* data;
    uint32_t size;

    bool Holds(uint64_t offset, uint64_t length) const { return data != nullptr && offset + length <= size; }

    bool Read_U8(uint64_t offset, U8& value) const
    {
        if (!Holds(offset, 1))
            return false;
        value = data[offset];
        return true;
    }
    // The byte at the offset is the high byte.
    bool Read_U16_BE(uint64_t offset, U16& value) const
    {
        if (!Holds(offset, 2))
            return false;
        value = static_cast<U16>((data[offset] << 8) | data[offset + 1]);
        return true;
    }
    bool Read_U32_LE(uint64_t offset, U32& value) const
    {
        if (!Holds(offset, 4))
            return false;
        value = static_cast<U32>(data[offset]) | static_cast<U32>(data[offset + 1]) << 8 |
                static_cast<U32>(data[offset + 2]) << 16 | static_cast<U32>(data[offset + 3]) << 24;
        return true;
    }
    bool Matches(uint64_t offset, std::initializer_list<U8> bytes) const
    {
        if (!Holds(offset, bytes.size()))
            return false;
        for (U8 byte : bytes)
            if (data[offset++] != byte)
                return false;
        return true;
    }
};

#endif
