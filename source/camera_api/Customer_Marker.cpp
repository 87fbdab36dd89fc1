#include "camera_api.h"
#include "camera_api/Firmware_Image.h"

namespace {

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
