#ifndef XU_CAMERA_FIRMWARE_IMAGE_BYTES_H
#define XU_CAMERA_FIRMWARE_IMAGE_BYTES_H

#include <cstdint>
#include <cstring>

// A firmware image of known length. Every offset the codec takes from an image goes through
// here, so a wild offset in a malformed image fails the operation instead of reaching past
// the buffer.
class Image_Bytes {
public:
    Image_Bytes(const uint8_t* data, uint32_t length) : m_read(data), m_write(nullptr), m_length(length) {}
    Image_Bytes(uint8_t* data, uint32_t length) : m_read(data), m_write(data), m_length(length) {}

    bool Holds(uint64_t offset, uint64_t count) const { return m_read != nullptr && offset + count <= m_length; }

    // The record at offset, or null when count bytes from there are not all inside.
    const uint8_t* At(uint64_t offset, uint64_t count) const
    {
        return Holds(offset, count) ? m_read + offset : nullptr;
    }

    bool Read(uint64_t offset, void* out, uint32_t count) const
    {
        const uint8_t* from = At(offset, count);
        if (from == nullptr)
            return false;
        std::memcpy(out, from, count);
        return true;
    }
    bool Read_U8(uint64_t offset, uint8_t& value) const { return Read(offset, &value, 1); }
    // The big-endian 16-bit number at offset (the address list and its entries).
    bool Read_BE16(uint64_t offset, uint32_t& value) const
    {
        const uint8_t* from = At(offset, 2);
        if (from == nullptr)
            return false;
        value = static_cast<uint32_t>(from[0] << 8 | from[1]);
        return true;
    }
    bool Write(uint64_t offset, const void* in, uint32_t count)
    {
        if (m_write == nullptr || !Holds(offset, count))
            return false;
        std::memcpy(m_write + offset, in, count);
        return true;
    }

private:
    const uint8_t* m_read;
    uint8_t* m_write;
    uint32_t m_length;
};

#endif
