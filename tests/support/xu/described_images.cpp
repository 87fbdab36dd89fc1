/*
 * Writes, on top of the generated images, the bytes each chip's image check reads, using
 * bounds-checked writes at fixed offsets.
 */
#include "described_images.h"

#include <initializer_list>

namespace {

// Uses at(), so an offset past the image end throws instead of being skipped.
void Put(FirmwareBytes& image, uint32_t offset, std::initializer_list<uint8_t> bytes)
{
    for (uint8_t byte : bytes)
        image.at(offset++) = byte;
}

FirmwareBytes WithCdspBlock(FirmwareBytes image, uint32_t entry, uint8_t chip)
{
    // Entry e of the list sits at 0x0100 + 2e, so entry 69 is at 0x018A and entry 53 is at 0x016A;
    // it is given 0x0800.
    Put(image, 4, {0x01, 0x00});
    Put(image, 0x0100 + 2 * entry, {0x08, 0x00});
    Put(image, 0x0802, {0x00, chip, 0x0A, 0x00, 0x00, chip, 0x0B, 0x00});
    return image;
}

}  // namespace

FirmwareBytes describedImage2610(uint32_t size)
{
    return WithCdspBlock(image2610(size), 69, 0x26);
}

FirmwareBytes describedImage2092(uint32_t size)
{
    return WithCdspBlock(image2085(size), 53, 0x27);
}

FirmwareBytes describedImage2088(uint32_t size)
{
    FirmwareBytes image = image2088(size);
    // Two bytes into the device record at 0x6780.
    Put(image, 0x6782, {18, 1});
    return image;
}

FirmwareBytes describedImage2650(uint32_t size)
{
    FirmwareBytes image = image2650(size);
    // Two bytes past the record start 0x30FFE.
    Put(image, 0x31000, {18, 1});
    return image;
}
