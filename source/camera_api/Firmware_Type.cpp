/*
 * Tells a firmware image's kind from its bytes alone: first the two-byte 0x89 header of the 2085,
 * 2088 and 2610 chips, then the KUN mark at 0x2000, then the 2650 signature at 0x100, whose end
 * word at 0x30000 and length pick the 2650 layout. Every read goes through Firmware_Image, so a
 * short or null image fails each test instead of being read past its end.
 */
#include "camera_api.h"
#include "camera_api/Firmware_Image.h"

namespace {

// The end word of a 2650 image and the sizes its layouts take.
constexpr uint32_t kEndWordOffset = 0x30000;
constexpr uint32_t kEndWordCurrent = 0xCC33AA55;
constexpr uint32_t kEndWordOlder = 0xCC330201;
constexpr uint32_t kSizeLargeLayout = 0x34000;
constexpr uint32_t kSizeSmallLayout = 0x31800;

// The larger layout is tested first, so an image over 0x34000 with the current end word is
// SPCA_2650; any other pairing, or an image too short to hold the end word, is unfit.
int32_t Kind_2650(const Firmware_Image& image)
{
    U32 end_word = 0;
    if (!image.Read_U32_LE(kEndWordOffset, end_word))
        return kFirmware_2650_Unfit;
    const uint32_t size = image.size;
    if (size > kSizeLargeLayout && end_word == kEndWordCurrent)
        return SPCA_2650;
    if (size > kSizeSmallLayout && end_word == kEndWordOlder)
        return kFirmware_2650_Older;
    return kFirmware_2650_Unfit;
}

bool Has_2650_Signature(const Firmware_Image& image)
{
    return image.Matches(0x100, {0x43, 0x59}) || image.Matches(0x100, {0x95, 0x27});
}

}  // namespace

int32_t FirmwareType(const uint8_t* data, const uint32_t size)
{
    const Firmware_Image image{data, size};
    U8 first = 0;
    U8 second = 0;
    if (image.Read_U8(0, first) && image.Read_U8(1, second) && first == 0x89) {
        switch (second) {
        case 0x17:
            return SPCA_2085;
        case 0x16:
            return SPCA_2088;
        case 0x26:
            return SPCA_2610;
        default:
            break;  // another 0x89 image may still be a KUN image
        }
    }
    // This also catches 0x89 images whose second byte matched none above; the word at 0xFFFE only
    // splits marked KUN images from unmarked ones.
    if (image.Matches(0x2000, {0x4B, 0x55, 0x4E}))
        return image.Matches(0xFFFE, {0x10, 0xEF}) ? SPCA_2089 : kFirmware_KUN_Unmarked;
    if (Has_2650_Signature(image))
        return Kind_2650(image);
    return -1;
}
