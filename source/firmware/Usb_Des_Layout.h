#ifndef XU_CAMERA_FIRMWARE_USB_DES_LAYOUT_H
#define XU_CAMERA_FIRMWARE_USB_DES_LAYOUT_H

#include <cstdint>
#include <cstring>

#include "firmware/public_data_des.h"
#include "firmware/usb_des_operations.h"

// How a chip's image holds its string records.
enum class String_Place {
    Address_List,  // record offsets in the address list, at the list positions of the string table
    Fixed_Records, // records at the image offsets of the string table
    Length_Bytes,  // two length bytes and the bare characters at fixed places
};

// One string of an image that keeps bare characters behind two length bytes.
struct Length_Byte_String {
    uint32_t firstLength;  // 1 to 254: the string is present
    uint32_t secondLength; // bytes of characters
    uint32_t characters;
};

// Everything the codec needs to know about one chip's images.
struct Usb_Des_Layout {
    uint32_t imageLength;
    String_Place strings;
    // Address list images: entry numbers of the device record, the SuperSpeed device record
    // (-1: none) and the CDSP-init block, and the bytes 2 to 9 of that block.
    uint32_t deviceEntry;
    int32_t superSpeedEntry;
    uint32_t cdspInitEntry;
    const uint8_t* cdspCheckBytes;
    // Fixed places: the device record's offset.
    uint32_t deviceOffset;
    // Indexed by the string index k of the device descriptor.
    const uint32_t* stringAddr;
    uint32_t stringCount;
    // Slot rule of the strings (null: no slot limits are kept): above 16 the slot's size,
    // else the distance in string indexes to the string whose record ends the slot.
    const uint16_t* addrShift;
    // Length_Bytes: manufacturer, product, serial number.
    const Length_Byte_String* lengthByteStrings;
    // Strings are written into their slots (limited by s_Str_Limit and 64 characters) or
    // replace the record whole (at most 20 characters).
    bool slotLimitedStrings;
    // Settings of the same layout also agree on their strings' lengths.
    bool compareStringLengths;
    // The image check when there is no CDSP-init block to test.
    bool (*imageCheck)(const uint8_t* image);
};

template <Usb_Des_Chip Chip>
const Usb_Des_Layout& Layout_Of();

// The three strings of a descriptor block, in the order readers and writers visit them.
enum class String_Field { Manufacturer, Product, SerialNumber };
constexpr String_Field All_String_Fields[] = {String_Field::Manufacturer, String_Field::Product,
                                              String_Field::SerialNumber};

Firmware_String& Record_Of(Usb_Dev_Setting& set, String_Field field);
const Firmware_String& Record_Of(const Usb_Dev_Setting& set, String_Field field);
// A field of a packed record, read and written by value: a reference to it may be misaligned.
template <typename T>
class Packed_Field {
public:
    explicit Packed_Field(uint8_t* place) : place(place) {}
    operator T() const
    {
        T value;
        std::memcpy(&value, place, sizeof value);
        return value;
    }
    Packed_Field& operator=(T value)
    {
        std::memcpy(place, &value, sizeof value);
        return *this;
    }

private:
    uint8_t* place;
};

Packed_Field<uint32_t> Offset_Of(Addr_List& addr, String_Field field);
uint32_t Offset_Of(const Addr_List& addr, String_Field field);
Packed_Field<uint16_t> Limit_Of(STR_MAX_Length& limits, String_Field field);
uint8_t Index_Of(const Usb_Dev& dev, String_Field field);

// The codec: one implementation for the four chips, driven by their layouts.
namespace Usb_Des_Codec {
FW_STR Get_String(const Usb_Dev_Setting& set, String_Field field, Operate_Error_Enum* stat);
Operate_Error_Enum Set_Hex(uint8_t (&value)[2], const FW_STR& arg, FW_STR& error);
Operate_Error_Enum Set_String(const Usb_Des_Layout& layout, Usb_Dev_Setting& set, String_Field field,
                              const FW_STR& arg, FW_STR& error);
FW_STR Add_String(Usb_Dev_Setting& set, String_Field field, uint32_t arg);

int32_t Read(const Usb_Des_Layout& layout, const uint8_t* image, Usb_Dev_Setting& set);
int32_t Write(const Usb_Des_Layout& layout, uint8_t* image, const Usb_Dev_Setting& set);
bool Compare(const Usb_Des_Layout& layout, const Usb_Dev_Setting& s1, const Usb_Dev_Setting& s2);
bool Check(const Usb_Des_Layout& layout, const uint8_t* image);

// The slot size of string index k (0 when k has no slot); false when the image's offsets
// reach outside it.
bool Slot_Size(const Usb_Des_Layout& layout, const uint8_t* image, uint32_t listOffset, uint32_t k,
               uint32_t& size);
// Fills s_Str_Limit; false when a slot's offsets reach outside the image.
bool Read_Slot_Limits(const Usb_Des_Layout& layout, const uint8_t* image, Usb_Dev_Setting& set);
// Copies the device record's vendor and product ids into the SuperSpeed device record.
bool Write_SuperSpeed_Ids(const Usb_Des_Layout& layout, uint8_t* image, const Usb_Dev_Setting& set);

// The two forms of reader and writer.
int32_t Read_Records(const Usb_Des_Layout& layout, const uint8_t* image, Usb_Dev_Setting& set);
int32_t Write_Records(const Usb_Des_Layout& layout, uint8_t* image, const Usb_Dev_Setting& set);
int32_t Read_Length_Bytes(const Usb_Des_Layout& layout, const uint8_t* image, Usb_Dev_Setting& set);
int32_t Write_Length_Bytes(const Usb_Des_Layout& layout, uint8_t* image, const Usb_Dev_Setting& set);
} // namespace Usb_Des_Codec

#endif
