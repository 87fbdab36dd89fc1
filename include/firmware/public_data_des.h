#ifndef XU_CAMERA_FIRMWARE_PUBLIC_DATA_DES_H
#define XU_CAMERA_FIRMWARE_PUBLIC_DATA_DES_H

#include <cstdint>
#include <cstring>

#include "firmware/fw_str.h"

// The USB descriptor block of a firmware image, as the images store it and as the image
// classes keep it in memory. Multi-byte descriptor fields are little-endian byte pairs, as in
// a USB descriptor; record lengths and the address list of an image are big-endian.
#pragma pack(push, 1)

// One device record: a two-byte record length, then the 18-byte USB device descriptor.
struct Usb_Dev {
    uint8_t ULength_H;
    uint8_t ULength_L;
    uint8_t bLength;
    uint8_t bDescriptorType;
    uint8_t bcdUSB_Version[2];
    uint8_t bDeviceClass;
    uint8_t bDeviceSubClass;
    uint8_t bDeviceProtocol;
    uint8_t bMaxPacketSize0;
    uint8_t VID[2];
    uint8_t PID[2];
    uint8_t BCD[2];
    uint8_t iManufacturer;
    uint8_t iProduct;
    uint8_t iSerialNumber;
    uint8_t bNumConfigurations;
};
static_assert(sizeof(Usb_Dev) == 20, "a device record is 20 bytes");
typedef Usb_Dev* pUsb_Dev;

// One string record: a two-byte record length, then a USB string descriptor of at most 64
// UTF-16LE units.
struct Firmware_String {
    uint8_t ULength_H;
    uint8_t ULength_L;
    uint8_t bLength;
    uint8_t bDescriptorType;
    uint8_t Stringbuf[128];
};
static_assert(sizeof(Firmware_String) == 132, "a string record is 132 bytes");
typedef Firmware_String* pFirmware_String;

// Where a reader found the records in the image (0 for what the image lacks).
struct Addr_List {
    uint16_t Addr_List;
    uint32_t Usb_Dev;
    uint32_t iManufacturer;
    uint32_t iProduct;
    uint32_t iSerialNumber;
};
static_assert(sizeof(Addr_List) == 18, "the offsets are 18 bytes");

// Per string, the largest bLength its slot in the image holds.
struct STR_MAX_Length {
    uint16_t iManufacturer;
    uint16_t iProduct;
    uint16_t iSerialNumber;
};
static_assert(sizeof(STR_MAX_Length) == 6, "the slot limits are 6 bytes");

struct Usb_Dev_Setting {
    Usb_Dev s_Usb_Dev;
    Firmware_String s_iManufacturer;
    Firmware_String s_iProduct;
    Firmware_String s_iSerialNumber;
    Addr_List s_Addr;
    STR_MAX_Length s_Str_Limit;
};
static_assert(sizeof(Usb_Dev_Setting) == 440, "a descriptor block is 440 bytes");
typedef Usb_Dev_Setting* pUsb_Dev_Setting;

#pragma pack(pop)

// The result of an edit.
enum Operate_Error_Enum : uint32_t {
    NoError = 0,
    Unlawful = 1,       // text is not hexadecimal
    LengthOverflow = 2, // text too long
    notExist = 3,       // the string is absent from the image
    notSupport = 3,
};

// The three texts an edit puts into the caller's error text.
extern const char* const FW_Text_Length_Overflow;
extern const char* const FW_Text_Unlawful;
extern const char* const FW_Text_Not_Exist;

// Most characters a string record holds.
constexpr uint32_t FW_String_Units = sizeof(Firmware_String::Stringbuf) / 2;

// The big-endian 16-bit number at addr.
inline uint16_t readFwU16_(const uint8_t* addr)
{
    return static_cast<uint16_t>(addr[0] << 8 | addr[1]);
}

// The text of size UTF-16LE units: the low byte of each, up to the first zero one.
inline FW_STR UncoidToString(const uint8_t* data, uint32_t size)
{
    FW_STR text;
    for (uint32_t i = 0; i < size && data[2 * i] != 0; ++i)
        text.push_back(static_cast<char>(data[2 * i]));
    return text;
}

// Widens each byte of t into a unit as a signed 8-bit number (0xE9 gives 0xFFE9) and ends the
// text with a zero unit when there is room among the maxsize units; units after that keep
// their contents. The caller has checked that t fits.
inline void StringToUncoid(const FW_STR& t, uint8_t* data, uint32_t maxsize)
{
    for (size_t i = 0; i < t.size(); ++i) {
        data[2 * i] = static_cast<uint8_t>(t[i]);
        data[2 * i + 1] = static_cast<int8_t>(t[i]) < 0 ? 0xFF : 0x00;
    }
    if (t.size() < maxsize) {
        data[2 * t.size()] = 0;
        data[2 * t.size() + 1] = 0;
    }
}

// Counts the trailing decimal number of a string descriptor of uncoidLenght bytes up by arg:
// the low bytes are visited from the last unit to the first; blanks, control characters and
// bytes from 0x80 are stepped over, any other non-digit ends the number; a carry out of the
// first digit is dropped (999 + 1 is 000). Never walks past the 128 bytes of a record.
inline void addUncoid(int8_t* data, uint32_t uncoidLenght, uint32_t arg)
{
    uint32_t carry = arg;
    if (uncoidLenght > sizeof(Firmware_String::Stringbuf) + 2)
        uncoidLenght = sizeof(Firmware_String::Stringbuf) + 2;
    for (int32_t i = static_cast<int32_t>(uncoidLenght) - 4; i >= 0; i -= 2) {
        int8_t c = data[i];
        if (c >= '0' && c <= '9') {
            uint64_t sum = static_cast<uint64_t>(carry) + static_cast<uint32_t>(c - '0');
            data[i] = static_cast<int8_t>('0' + sum % 10);
            carry = static_cast<uint32_t>(sum / 10);
        } else if (c > 0x20) {
            break;
        }
    }
}

// String helpers shared by the four chips' descriptor classes.
class PublicUsbDevClass {
public:
    virtual ~PublicUsbDevClass() = default;

    // The record's text (at most 64 characters; a bLength below 2 reads all 64 units).
    static FW_STR UncoidToStr(const Firmware_String& binStr);
    // Writes arg into the record's units and lengths, keeping ULength_H and bDescriptorType
    // (2610, 2092); false, and nothing changed, when arg has more than 64 characters.
    static bool StrToUncoid(const FW_STR& arg, Firmware_String& binStr);
    // Replaces the whole record by arg (2088, 2650); false, and nothing changed, when arg has
    // more than 20 characters.
    static bool StrToUncoid_Random_Length(const FW_STR& arg, Firmware_String& binStr);
    static void addBinString(Firmware_String& data, uint32_t arg);

    // A valid string record: ULength_H 0, ULength_L equal to bLength, bDescriptorType 3.
    static bool FirmwareStringCheck(const Firmware_String& str);
    static bool FirmwareStringCheck(const pFirmware_String str);
    static bool FirmwareStringCheck(const uint8_t* record);

    static bool Manufacturer_isNULL(const Usb_Dev_Setting& set);
    static bool Product_isNULL(const Usb_Dev_Setting& set);
    static bool SerialNumber_isNULL(const Usb_Dev_Setting& set);
};

#endif
