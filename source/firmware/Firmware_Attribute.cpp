// Which chip's image a firmware file holds, told from the image alone.
#include "firmware/firmware_attribute.h"

#include "firmware/ISP_Class/Class2088/Firmware_Massage_2088_ExID_class.h"
#include "firmware/ISP_Class/Class2092/Firmware_Massage_2092_ExID_class.h"
#include "firmware/ISP_Class/Class2610/Firmware_Massage_2610_ExID_class.h"
#include "firmware/ISP_Class/Class2650/Firmware_Massage_2650_ExID_class.h"

namespace {

// One chip's image: its length and the signature its chip's download takes, two bytes at a
// fixed offset (2650 images have two forms of it). Whether the rest of the image is sound is
// the image object's own check, which the download runs next.
struct Image_Kind {
    uint32_t length;
    uint32_t signatureOffset;
    uint8_t signatures[2][2];
    Firmware_Massage_Base_class_Usb_Des* (*make)(const uint8_t* image, uint32_t size);
};

template <class Image>
Firmware_Massage_Base_class_Usb_Des* Make(const uint8_t* image, uint32_t size)
{
    return new Image(image, size);
}

const Image_Kind kImageKinds[] = {
    {0x10000, 0, {{0x89, 0x26}, {0x89, 0x26}}, Make<Firmware_Massage_2610_ExID_class>},
    {0x10000, 0, {{0x89, 0x17}, {0x89, 0x17}}, Make<Firmware_Massage_2092_ExID_class>},
    {0x10000, 0, {{0x89, 0x16}, {0x89, 0x16}}, Make<Firmware_Massage_2088_ExID_class>},
    {0x40000, 0x100, {{0x43, 0x59}, {0x95, 0x27}}, Make<Firmware_Massage_2650_ExID_class>},
};

bool Is_Kind(const Image_Kind& kind, const uint8_t* image, uint32_t size)
{
    if (size > kind.length || size < kind.signatureOffset + 2)
        return false;
    const uint8_t* bytes = image + kind.signatureOffset;
    for (const uint8_t* signature : kind.signatures)
        if (bytes[0] == signature[0] && bytes[1] == signature[1])
            return true;
    return false;
}

}  // namespace

Firmware_Massage_Base_class_Usb_Des* Firmware_Attribute::get_Base_Usb_Des(const uint8_t* image, uint32_t size)
{
    if (image == nullptr)
        return nullptr;
    for (const Image_Kind& kind : kImageKinds)
        if (Is_Kind(kind, image, size))
            return kind.make(image, size);
    return nullptr;
}
