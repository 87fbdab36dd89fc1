/*
 * Generates test firmware images. Each image is a position-dependent byte pattern with that kind's
 * signature bytes, pointers and optional customer marker written over it. Writes that fall past
 * the image end are dropped, so a small size still yields an image holding whatever fits.
 */
#include "firmware_images.h"

namespace {

FirmwareBytes Pattern(uint32_t size)
{
    FirmwareBytes image(size);
    // The term (i >> 10) * 13 shifts the pattern by 13 every 1024 bytes, so equal offsets in
    // adjacent chunks differ; byte 0 is 0x01 and byte 1024 is (7168 + 13 + 1) & 0xFF = 0x0E.
    for (uint32_t i = 0; i < size; ++i)
        image[i] = static_cast<uint8_t>((i * 7 + (i >> 10) * 13 + 1) & 0xFF);
    return image;
}

void Put(FirmwareBytes& image, uint32_t offset, std::initializer_list<uint8_t> bytes)
{
    for (uint8_t byte : bytes) {
        // A byte beyond the end is skipped rather than growing the image.
        if (offset < image.size())
            image[offset] = byte;
        ++offset;
    }
}

void PutMarker(FirmwareBytes& image, uint32_t offset, std::optional<uint8_t> customer)
{
    // With no customer, the 0x11 filler written just before stays in place.
    if (customer)
        Put(image, offset, {0x00, 0x20, 0xFF, *customer});
}

// 2610 and 2085 images: byte 4 points at a table whose entry points at the marker block.
FirmwareBytes Chained(uint32_t size, uint8_t second, uint32_t tableStep, std::optional<uint8_t> customer)
{
    FirmwareBytes image = Pattern(size);
    Put(image, 0, {0x89, second});
    // Bytes 4 and 5 hold the big-endian value 0x0200.
    Put(image, 4, {kMarkerChainFirst >> 8, kMarkerChainFirst & 0xFF});
    // The table entry at 0x0200 + tableStep (0x028A for 2610, 0x026A for 2085) points to 0x0400,
    // whose marker sits at 0x040A.
    Put(image, kMarkerChainFirst + tableStep, {kMarkerChainSecond >> 8, kMarkerChainSecond & 0xFF});
    // Keep the pattern from forming a marker by chance.
    Put(image, kMarkerChainSecond + 0x0A, {0x11, 0x11, 0x11, 0x11});
    PutMarker(image, kMarkerChainSecond + 0x0A, customer);
    return image;
}

}  // namespace

FirmwareBytes image2610(uint32_t size, std::optional<uint8_t> customer)
{
    return Chained(size, 0x26, 0x8A, customer);
}

FirmwareBytes image2085(uint32_t size, std::optional<uint8_t> customer)
{
    return Chained(size, 0x17, 0x6A, customer);
}

FirmwareBytes image2088(uint32_t size, std::optional<uint8_t> customer)
{
    FirmwareBytes image = Pattern(size);
    Put(image, 0, {0x89, 0x16});
    Put(image, 0x9502, {0x11, 0x11, 0x11, 0x11});
    PutMarker(image, 0x9502, customer);
    return image;
}

FirmwareBytes image2650(uint32_t size, uint32_t endWord, std::optional<uint8_t> customer, bool alternateSignature)
{
    FirmwareBytes image = Pattern(size);
    // Bytes 0 and 1 are zeroed, unlike the 0x89-led signatures of the chained and 2088 kinds.
    Put(image, 0, {0x00, 0x00});
    Put(image, 0x100, alternateSignature ? std::initializer_list<uint8_t>{0x95, 0x27}
                                         : std::initializer_list<uint8_t>{0x43, 0x59});
    Put(image, 0x2000, {0x00, 0x00, 0x00});
    // The end word is stored least significant byte first, so the default 0xCC33AA55 lands as 55
    // AA 33 CC.
    Put(image, 0x30000,
        {static_cast<uint8_t>(endWord), static_cast<uint8_t>(endWord >> 8), static_cast<uint8_t>(endWord >> 16),
         static_cast<uint8_t>(endWord >> 24)});
    Put(image, 0x39000, {0x11, 0x11, 0x11, 0x11});
    PutMarker(image, 0x39000, customer);
    return image;
}

FirmwareBytes imageKun(uint32_t size, bool endMark)
{
    FirmwareBytes image = Pattern(size);
    Put(image, 0, {0x00, 0x00});
    Put(image, 0x100, {0x00, 0x00});
    Put(image, 0x2000, {0x4B, 0x55, 0x4E});
    // Without the end mark the two bytes are zeroed rather than left as pattern.
    Put(image, 0xFFFE, endMark ? std::initializer_list<uint8_t>{0x10, 0xEF} : std::initializer_list<uint8_t>{0, 0});
    return image;
}
