// Reader, writer, comparison and check of the images that keep their strings as USB string
// descriptor records (2610 and 2092 through an address list, 2088 at fixed offsets).
#include <cstddef>
#include <cstring>

#include "firmware/Image_Bytes.h"
#include "firmware/Usb_Des_Layout.h"

namespace {

// Read_BE16 at this offset gives the image offset of the address list, both when Read_Records
// locates the list and when Check finds the block it compares.
constexpr uint32_t Address_List_Pointer = 4; // image bytes 4 and 5
// Read_String_Record copies these four bytes and then bLength - 2 characters from offset + 4.
// Write_Records writes bLength + 2 bytes, which is the same header plus the same characters.
constexpr uint32_t Record_Header = 4;        // ULength_H, ULength_L, bLength, bDescriptorType
// bLength counts its own byte, bDescriptorType and the characters, so the largest bLength whose
// characters still fit is 2 + sizeof Stringbuf. If Stringbuf held 62 bytes, bLength could go up to
// 64.
constexpr uint32_t Largest_Descriptor = 2 + sizeof(Firmware_String::Stringbuf);

// The image offset held by entry (or byte position) of the address list at listOffset.
bool List_Value(const Image_Bytes& image, uint32_t listOffset, uint32_t position, uint32_t& value)
{
    // The sum is formed in 64 bits so that a large listOffset + position cannot wrap before
    // Read_BE16 compares it with the image length; false when the two bytes lie outside the image.
    return image.Read_BE16(static_cast<uint64_t>(listOffset) + position, value);
}

bool List_Entry(const Image_Bytes& image, uint32_t listOffset, uint32_t entry, uint32_t& value)
{
    // Entries are two-byte big-endian values, so entry n starts at byte 2n of the list; entry 3 is
    // bytes 6 and 7 past listOffset.
    return List_Value(image, listOffset, 2 * entry, value);
}

// Where the record of string index k lies; false when k has no entry in the chip's table or
// the address list reaches outside the image.
bool String_Record_Offset(const Usb_Des_Layout& layout, const Image_Bytes& image, uint32_t listOffset, uint32_t k,
                          uint32_t& offset)
{
    // stringAddr has stringCount slots, and an index at or past that count has no place to look
    // up.
    if (k >= layout.stringCount)
        return false;
    // For fixed records the table holds the image offset itself, and the image is not read.
    if (layout.strings == String_Place::Fixed_Records) {
        offset = layout.stringAddr[k];
        return true;
    }
    // Otherwise stringAddr[k] is a byte position inside the address list, and the record offset is
    // read from the image there; it is checked only later, when the record itself is read.
    return List_Value(image, listOffset, layout.stringAddr[k], offset);
}

// Copies a string record that passes the string record check and fits Stringbuf; anything
// else leaves the record cleared.
bool Read_String_Record(const Image_Bytes& image, uint32_t offset, Firmware_String& record)
{
    // At returns null when the four header bytes do not fit inside the image.
    const uint8_t* header = image.At(offset, Record_Header);
    if (header == nullptr || !PublicUsbDevClass::FirmwareStringCheck(header))
        return false;
    uint8_t length = header[2];
    // Below 2, length - 2 would wrap to a huge unsigned count; above Largest_Descriptor the
    // characters would overrun Stringbuf.
    if (length < 2 || length > Largest_Descriptor)
        return false;
    const uint8_t* characters = image.At(static_cast<uint64_t>(offset) + Record_Header, length - 2u);
    if (characters == nullptr)
        return false;
    // Only the copied bytes are set; the rest of Stringbuf stays as the caller left it, which
    // Read_Records has zeroed.
    std::memcpy(&record, header, Record_Header);
    std::memcpy(record.Stringbuf, characters, length - 2u);
    return true;
}

} // namespace

namespace Usb_Des_Codec {

// Finds the device descriptor, then the record of each string field, then the slot limits where
// the layout has them. It returns -1 at the first failure, leaving set filled up to that point.
int32_t Read_Records(const Usb_Des_Layout& layout, const uint8_t* data, Usb_Dev_Setting& set)
{
    Image_Bytes image(data, layout.imageLength);
    // listOffset stays 0 for fixed-record layouts, where String_Record_Offset ignores it.
    uint32_t listOffset = 0;
    uint32_t deviceOffset = layout.deviceOffset;
    if (layout.strings == String_Place::Address_List) {
        if (!image.Read_BE16(Address_List_Pointer, listOffset))
            return -1;
        set.s_Addr.Addr_List = static_cast<uint16_t>(listOffset);
        // With an address list, the device descriptor's offset comes from list entry deviceEntry
        // instead of layout.deviceOffset.
        if (!List_Entry(image, listOffset, layout.deviceEntry, deviceOffset))
            return -1;
    } else {
        set.s_Addr.Addr_List = 0;
    }
    // The offset is recorded before the read so that Write_Records puts the descriptor back in the
    // same place.
    set.s_Addr.Usb_Dev = deviceOffset;
    if (!image.Read(deviceOffset, &set.s_Usb_Dev, sizeof set.s_Usb_Dev))
        return -1;

    // All records are cleared before any is read, so a skipped or failing field keeps zeros and
    // shorter strings stay zero-padded.
    for (String_Field field : All_String_Fields)
        std::memset(&Record_Of(set, field), 0, sizeof(Firmware_String));
    for (String_Field field : All_String_Fields) {
        uint8_t k = Index_Of(set.s_Usb_Dev, field);
        Packed_Field<uint32_t> offset = Offset_Of(set.s_Addr, field);
        // Indices 0 and 255 name no string; an offset of 0 makes Write_Records skip the field.
        if (k == 0 || k == 255) {
            offset = 0;
            continue;
        }
        // An index without a table entry has no record to find: a failing string.
        uint32_t found = 0;
        if (!String_Record_Offset(layout, image, listOffset, k, found)) {
            offset = 0;
            return -1;
        }
        // The offset is stored before the record is checked, so a failing record still leaves
        // where it lay.
        offset = found;
        if (!Read_String_Record(image, found, Record_Of(set, field)))
            return -1;
    }
    // Only layouts with an addrShift table have slot limits.
    if (layout.addrShift != nullptr && !Read_Slot_Limits(layout, data, set))
        return -1;
    return 0;
}

// Gives the room between the record of string index k and that of index k + shift. For example,
// records at 0x120 and 0x160 give a size of 0x40. With no table, or with k outside 1 to 10, the
// size is 0; a shift above 16 is taken as the size itself.
bool Slot_Size(const Usb_Des_Layout& layout, const uint8_t* data, uint32_t listOffset, uint32_t k, uint32_t& size)
{
    size = 0;
    if (layout.addrShift == nullptr || k < 1 || k > 10)
        return true;
    uint32_t shift = layout.addrShift[k];
    if (shift > 16) {
        size = shift;
        return true;
    }
    Image_Bytes image(data, layout.imageLength);
    uint32_t start = 0;
    uint32_t end = 0;
    if (!String_Record_Offset(layout, image, listOffset, k, start) ||
        !String_Record_Offset(layout, image, listOffset, k + shift, end))
        return false;
    size = end - start;
    return true;
}

bool Read_Slot_Limits(const Usb_Des_Layout& layout, const uint8_t* data, Usb_Dev_Setting& set)
{
    // The limits are built on a copy and stored only once every field has succeeded.
    STR_MAX_Length limits = set.s_Str_Limit;
    for (String_Field field : All_String_Fields) {
        uint32_t size = 0;
        if (!Slot_Size(layout, data, set.s_Addr.Addr_List, Index_Of(set.s_Usb_Dev, field), size))
            return false;
        // A slot of 64 bytes gives a limit of 62.
        Limit_Of(limits, field) = static_cast<uint16_t>(size - 2);
    }
    set.s_Str_Limit = limits;
    return true;
}

// Writes back through the offsets that Read_Records recorded in set.s_Addr, so set must come from
// reading this same image.
int32_t Write_Records(const Usb_Des_Layout& layout, uint8_t* data, const Usb_Dev_Setting& set)
{
    Image_Bytes image(data, layout.imageLength);
    if (!image.Write(set.s_Addr.Usb_Dev, &set.s_Usb_Dev, sizeof set.s_Usb_Dev))
        return -1;
    for (String_Field field : All_String_Fields) {
        uint32_t offset = Offset_Of(set.s_Addr, field);
        if (offset == 0 || offset == 255)
            continue;
        const Firmware_String& record = Record_Of(set, field);
        const uint8_t* target = image.At(offset, Record_Header);
        // The bytes already at the offset must pass the string record check before they are
        // overwritten.
        if (target == nullptr || !PublicUsbDevClass::FirmwareStringCheck(target))
            return -1;
        // A record longer than Stringbuf would be read past its end.
        if (record.bLength > Largest_Descriptor || !image.Write(offset, &record, record.bLength + 2u))
            return -1;
    }
    // A negative superSpeedEntry means the layout has no second descriptor.
    if (layout.superSpeedEntry >= 0 && !Write_SuperSpeed_Ids(layout, data, set))
        return -1;
    return 0;
}

// Copies PID and VID into the descriptor named by address list entry superSpeedEntry, at the same
// field offsets Usb_Dev uses. Holds first checks that the whole descriptor fits in the image.
bool Write_SuperSpeed_Ids(const Usb_Des_Layout& layout, uint8_t* data, const Usb_Dev_Setting& set)
{
    Image_Bytes image(data, layout.imageLength);
    uint32_t record = 0;
    if (layout.superSpeedEntry < 0 ||
        !List_Entry(image, set.s_Addr.Addr_List, static_cast<uint32_t>(layout.superSpeedEntry), record) ||
        !image.Holds(record, sizeof(Usb_Dev)))
        return false;
    // The results of these writes are not checked, because Holds has already covered the range.
    image.Write(record + offsetof(Usb_Dev, PID), set.s_Usb_Dev.PID, 2);
    image.Write(record + offsetof(Usb_Dev, VID), set.s_Usb_Dev.VID, 2);
    return true;
}

// Length_Bytes layouts are read elsewhere; Address_List and Fixed_Records layouts go through the
// records.
int32_t Read(const Usb_Des_Layout& layout, const uint8_t* image, Usb_Dev_Setting& set)
{
    if (layout.strings == String_Place::Length_Bytes)
        return Read_Length_Bytes(layout, image, set);
    return Read_Records(layout, image, set);
}

int32_t Write(const Usb_Des_Layout& layout, uint8_t* image, const Usb_Dev_Setting& set)
{
    if (layout.strings == String_Place::Length_Bytes)
        return Write_Length_Bytes(layout, image, set);
    return Write_Records(layout, image, set);
}

// The settings match only if the address list fields, the two BCD bytes and each string index
// agree. String lengths are compared only where the layout asks for it, and string characters
// never are.
bool Compare(const Usb_Des_Layout& layout, const Usb_Dev_Setting& s1, const Usb_Dev_Setting& s2)
{
    const Addr_List& a1 = s1.s_Addr;
    const Addr_List& a2 = s2.s_Addr;
    bool same = a1.Addr_List == a2.Addr_List && a1.Usb_Dev == a2.Usb_Dev && a1.iManufacturer == a2.iManufacturer &&
                a1.iProduct == a2.iProduct && a1.iSerialNumber == a2.iSerialNumber &&
                std::memcmp(s1.s_Usb_Dev.BCD, s2.s_Usb_Dev.BCD, 2) == 0;
    for (String_Field field : All_String_Fields) {
        same = same && Index_Of(s1.s_Usb_Dev, field) == Index_Of(s2.s_Usb_Dev, field);
        if (layout.compareStringLengths)
            same = same && Record_Of(s1, field).bLength == Record_Of(s2, field).bLength;
    }
    return same;
}

bool Check(const Usb_Des_Layout& layout, const uint8_t* data)
{
    if (data == nullptr)
        return false;
    // Layouts without check bytes use their own imageCheck.
    if (layout.cdspCheckBytes == nullptr)
        return layout.imageCheck(data);
    Image_Bytes image(data, layout.imageLength);
    uint32_t listOffset = 0;
    uint32_t block = 0;
    const uint8_t* bytes = nullptr;
    if (image.Read_BE16(Address_List_Pointer, listOffset) && List_Entry(image, listOffset, layout.cdspInitEntry, block))
        bytes = image.At(static_cast<uint64_t>(block) + 2, 8);
    return bytes != nullptr && std::memcmp(bytes, layout.cdspCheckBytes, 8) == 0;
}

} // namespace Usb_Des_Codec
