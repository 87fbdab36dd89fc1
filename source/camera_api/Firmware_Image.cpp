// What a firmware image says about itself before it goes to a camera: its kind, from its
// signature and layout, and whether its customer marker lets it go to a given camera.
#include "camera_api/Firmware_Image.h"

#include "camera_api.h"

namespace {

// The end word of a 2650 image and the sizes its layouts take.
constexpr uint32_t kEndWordOffset = 0x30000;
constexpr uint32_t kEndWordCurrent = 0xCC33AA55;
constexpr uint32_t kEndWordOlder = 0xCC330201;
constexpr uint32_t kSizeLargeLayout = 0x34000;
constexpr uint32_t kSizeSmallLayout = 0x31800;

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

constexpr int8_t kAccepted = 1;
constexpr int8_t kAcceptedUnmarked = 0;
constexpr int8_t kRefused = -5;

// Where a marker may sit; false when the image cannot say (a chain that leads outside it).
bool Marker_Place(const Firmware_Image& image, int32_t kind, uint64_t& place)
{
    switch (kind) {
    case SPCA_2088:
        place = 0x9502;
        return true;
    case SPCA_2085:
    case SPCA_2610: {
        // A chain of two big-endian offsets read from the image itself.
        const uint32_t table_step = kind == SPCA_2085 ? 0x6A : 0x8A;
        U16 p = 0;
        U16 q = 0;
        if (!image.Read_U16_BE(4, p) || !image.Read_U16_BE(uint64_t{p} + table_step, q))
            return false;
        place = uint64_t{q} + 0x0A;
        return true;
    }
    case SPCA_2650:
    case kFirmware_2650_Older:
        place = 0x39000;
        return true;
    default:
        return false;
    }
}

// Customer numbers 0 and 1 belong to no particular customer.
bool Any_Customer(uint32_t number)
{
    return number == 0 || number == 1;
}

int8_t dataCmpDev(uint32_t Dev_ID, const Firmware_Image& image, int32_t kind)
{
    if (Any_Customer(Dev_ID))
        return kAccepted;
    uint64_t place = 0;
    U8 target = 0;
    if (!Marker_Place(image, kind, place) || !image.Matches(place, {0x00, 0x20, 0xFF}) ||
        !image.Read_U8(place + 3, target))
        return kAcceptedUnmarked;
    return Any_Customer(target) || target == Dev_ID ? kAccepted : kRefused;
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
    if (image.Matches(0x2000, {0x4B, 0x55, 0x4E}))
        return image.Matches(0xFFFE, {0x10, 0xEF}) ? SPCA_2089 : kFirmware_KUN_Unmarked;
    if (Has_2650_Signature(image))
        return Kind_2650(image);
    return -1;
}

int8_t FW_Support_Device(uint8_t* FW, uint32_t size, uint32_t Dev_ID, bool EN)
{
    if (EN)
        return kAccepted;
    const Firmware_Image image{FW, size};
    const int32_t kind = FirmwareType(FW, size);
    switch (kind) {
    case SPCA_2088:
    case SPCA_2085:
    case SPCA_2610:
    case SPCA_2650:
    case kFirmware_2650_Older:
        return dataCmpDev(Dev_ID, image, kind);
    default:
        return kRefused;
    }
}
