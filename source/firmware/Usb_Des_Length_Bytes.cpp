// Reader and writer of the images that keep each string as two length bytes and the bare
// UTF-16LE characters at fixed places (2650).
#include <cstdio>
#include <cstring>

#include "firmware/Image_Bytes.h"
#include "firmware/Usb_Des_Layout.h"

namespace {

const Length_Byte_String& Place_Of(const Usb_Des_Layout& layout, String_Field field)
{
    return layout.lengthByteStrings[static_cast<int>(field)];
}

bool Present(uint8_t firstLength)
{
    return firstLength >= 1 && firstLength <= 254;
}

} // namespace

namespace Usb_Des_Codec {

int32_t Read_Length_Bytes(const Usb_Des_Layout& layout, const uint8_t* data, Usb_Dev_Setting& set)
{
    Image_Bytes image(data, layout.imageLength);
    set.s_Addr.Usb_Dev = layout.deviceOffset;
    set.s_Addr.Addr_List = 0;
    if (!image.Read(layout.deviceOffset, &set.s_Usb_Dev, sizeof set.s_Usb_Dev))
        return -1;
    for (String_Field field : All_String_Fields)
        std::memset(&Record_Of(set, field), 0, sizeof(Firmware_String));
    for (String_Field field : All_String_Fields) {
        const Length_Byte_String& place = Place_Of(layout, field);
        Packed_Field<uint32_t> offset = Offset_Of(set.s_Addr, field);
        uint8_t first = 0;
        uint8_t count = 0;
        if (!image.Read_U8(place.firstLength, first) || !Present(first)) {
            offset = 0;
            continue;
        }
        offset = place.characters;
        // More characters than a record holds: the block cannot be read faithfully.
        Firmware_String& record = Record_Of(set, field);
        if (!image.Read_U8(place.secondLength, count) || count > sizeof record.Stringbuf ||
            !image.Read(place.characters, record.Stringbuf, count))
            return -1;
        record.bLength = count;
    }
    return 0;
}

int32_t Write_Length_Bytes(const Usb_Des_Layout& layout, uint8_t* data, const Usb_Dev_Setting& set)
{
    Image_Bytes image(data, layout.imageLength);
    if (!image.Write(set.s_Addr.Usb_Dev, &set.s_Usb_Dev, sizeof set.s_Usb_Dev))
        return -1;
    // Trace of every preparation; the bytes are printed as bytes, two digits at most.
    const uint8_t* product = set.s_iProduct.Stringbuf;
    std::fprintf(stderr, "set.s_Addr.iManufacturer:%x\r\n", static_cast<unsigned>(set.s_Addr.iManufacturer));
    std::fprintf(stderr, "%x %x %x %x\r\n", static_cast<unsigned>(product[0]), static_cast<unsigned>(product[1]),
                 static_cast<unsigned>(product[2]), static_cast<unsigned>(product[3]));
    for (String_Field field : All_String_Fields) {
        const Length_Byte_String& place = Place_Of(layout, field);
        const Firmware_String& record = Record_Of(set, field);
        uint8_t first = 0;
        if (!image.Read_U8(place.firstLength, first) || !Present(first))
            continue;
        // Never more characters than the record holds.
        uint32_t count = record.bLength;
        if (count > sizeof record.Stringbuf)
            count = sizeof record.Stringbuf;
        image.Write(place.firstLength, &record.bLength, 1);
        image.Write(place.secondLength, &record.bLength, 1);
        if (!image.Write(Offset_Of(set.s_Addr, field), record.Stringbuf, count))
            return -1;
    }
    return 0;
}

} // namespace Usb_Des_Codec
