#include "descriptor_images.h"

#include <algorithm>
#include <cstring>

namespace firmware_images {
namespace {

constexpr uint32_t Length_64K = 0x10000;
constexpr uint32_t Length_256K = 0x40000;

std::vector<uint8_t> Pattern(uint32_t length)
{
    std::vector<uint8_t> bytes(length);
    for (uint32_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>(i * 37 + (i >> 8) * 11 + 5);
    return bytes;
}

void Put(std::vector<uint8_t>& bytes, uint32_t offset, std::initializer_list<uint8_t> values)
{
    std::copy(values.begin(), values.end(), bytes.begin() + offset);
}

// A device record: record length 18, then the USB device descriptor (USB 2.0 release unless
// given, class 0xEF/2/1 of a video camera, 64-byte control endpoint, one configuration).
void Put_Device_Record(std::vector<uint8_t>& bytes, uint32_t offset, const Identity& id, uint16_t usbVersion)
{
    Put(bytes, offset,
        {0x00, 0x12, 0x12, 0x01, static_cast<uint8_t>(usbVersion), static_cast<uint8_t>(usbVersion >> 8), 0xEF, 0x02,
         0x01, 0x40, static_cast<uint8_t>(id.vid), static_cast<uint8_t>(id.vid >> 8), static_cast<uint8_t>(id.pid),
         static_cast<uint8_t>(id.pid >> 8), static_cast<uint8_t>(id.bcd), static_cast<uint8_t>(id.bcd >> 8),
         id.iManufacturer, id.iProduct, id.iSerialNumber, 0x01});
}

void Put_Bytes(std::vector<uint8_t>& bytes, uint32_t offset, const std::string& text)
{
    std::memcpy(bytes.data() + offset, text.data(), text.size());
}

// The strings an image names by index, for the tables of string records.
std::vector<std::pair<uint8_t, std::string>> Named_Strings(const Identity& id)
{
    return {{id.iManufacturer, id.manufacturer}, {id.iProduct, id.product}, {id.iSerialNumber, id.serialNumber}};
}

// Every string index with a record: the language list at index 0, the identity's strings at
// theirs, a placeholder text elsewhere.
void Put_String_Records(Image& image, const Identity& id, uint32_t count)
{
    for (uint32_t k = 0; k < count; ++k) {
        if (image.stringRecord[k] == 0)
            continue;
        if (k == 0) {
            Put(image.bytes, image.stringRecord[0], {0x00, 0x04, 0x04, 0x03, 0x09, 0x04});
            continue;
        }
        std::string text = "S" + std::to_string(k);
        for (const auto& named : Named_Strings(id))
            if (named.first == k)
                text = named.second;
        Put_String_Record(image.bytes, image.stringRecord[k], text);
    }
}

// The address list of an image of entries entries at list: every entry points at a block of
// its own unless placed.
void Put_Address_List(Image& image, uint32_t list, uint32_t entries)
{
    image.addressList = list;
    Put_BE16(image.bytes, 4, static_cast<uint16_t>(list));
    for (uint32_t e = 0; e < entries; ++e)
        Put_BE16(image.bytes, list + 2 * e, static_cast<uint16_t>(0x3000 + 0x80 * e));
}

// The CDSP-init block: two bytes of its own, the chip's eight check bytes, then the customer
// marker 00 20 FF tt.
void Put_Cdsp_Init(Image& image, uint32_t entry, uint32_t offset, uint8_t chipByte, uint8_t customer)
{
    image.cdspInit = offset;
    Put_BE16(image.bytes, image.addressList + 2 * entry, static_cast<uint16_t>(offset));
    Put(image.bytes, offset,
        {0x5A, 0xA5, 0x00, chipByte, 0x0A, 0x00, 0x00, chipByte, 0x0B, 0x00, 0x00, 0x20, 0xFF, customer});
}

void Link_Strings(Image& image, uint32_t firstEntry)
{
    for (uint32_t k = 0; k < 12; ++k)
        Put_BE16(image.bytes, image.addressList + 2 * (firstEntry + k), static_cast<uint16_t>(image.stringRecord[k]));
}

} // namespace

void Put_BE16(std::vector<uint8_t>& bytes, uint32_t offset, uint16_t value)
{
    bytes[offset] = static_cast<uint8_t>(value >> 8);
    bytes[offset + 1] = static_cast<uint8_t>(value);
}

uint16_t Get_BE16(const std::vector<uint8_t>& bytes, uint32_t offset)
{
    return static_cast<uint16_t>(bytes[offset] << 8 | bytes[offset + 1]);
}

void Put_String_Record(std::vector<uint8_t>& bytes, uint32_t offset, const std::string& text)
{
    uint8_t length = static_cast<uint8_t>(2 + 2 * text.size());
    Put(bytes, offset, {0x00, length, length, 0x03});
    for (size_t i = 0; i < text.size(); ++i) {
        bytes[offset + 4 + 2 * i] = static_cast<uint8_t>(text[i]);
        bytes[offset + 5 + 2 * i] = 0x00;
    }
}

std::vector<uint32_t> Differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    std::vector<uint32_t> offsets;
    for (uint32_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i])
            offsets.push_back(i);
    for (size_t i = std::min(a.size(), b.size()); i < std::max(a.size(), b.size()); ++i)
        offsets.push_back(static_cast<uint32_t>(i));
    return offsets;
}

// 2610: signature 89 26; address list of 84 entries at 0x0100 (device record entry 13,
// SuperSpeed entry 12, strings entries 20 to 31, CDSP-init entry 69). Slots: strings 1 and 3
// have 50 bytes each, string 2's reaches to string 4's record, the others to the next record.
Image Make_2610(const Identity& id)
{
    Image image;
    image.bytes = Pattern(Length_64K);
    Put(image.bytes, 0, {0x89, 0x26});
    Put_Address_List(image, 0x0100, 84);
    image.superSpeedRecord = 0x0400;
    image.deviceRecord = 0x0420;
    Put_BE16(image.bytes, image.addressList + 2 * 12, static_cast<uint16_t>(image.superSpeedRecord));
    Put_BE16(image.bytes, image.addressList + 2 * 13, static_cast<uint16_t>(image.deviceRecord));
    Put_Device_Record(image.bytes, image.superSpeedRecord, id, 0x0320);
    Put_Device_Record(image.bytes, image.deviceRecord, id, 0x0200);
    const uint32_t records[12] = {0x0500, 0x0510, 0x0590, 0x0550, 0x05F0, 0x0640,
                                  0x0680, 0x06C0, 0x0700, 0x0740, 0x0780, 0x07C0};
    std::copy(std::begin(records), std::end(records), image.stringRecord);
    Link_Strings(image, 20);
    Put_String_Records(image, id, 12);
    Put_Cdsp_Init(image, 69, 0x0900, 0x26, id.customer);
    image.exSerialNumber = 0xDE00;
    Put_Bytes(image.bytes, image.exSerialNumber, id.exSerialNumber);
    return image;
}

// 2092: signature 89 17; address list of 65 entries at 0x0200 (device record entry 11,
// strings entries 16 to 27, CDSP-init entry 53); every slot reaches to the next record.
Image Make_2092(const Identity& id)
{
    Image image;
    image.bytes = Pattern(Length_64K);
    Put(image.bytes, 0, {0x89, 0x17});
    Put_Address_List(image, 0x0200, 65);
    image.deviceRecord = 0x0420;
    Put_BE16(image.bytes, image.addressList + 2 * 11, static_cast<uint16_t>(image.deviceRecord));
    Put_Device_Record(image.bytes, image.deviceRecord, id, 0x0200);
    for (uint32_t k = 0; k < 12; ++k)
        image.stringRecord[k] = 0x0500 + 0x40 * k;
    Link_Strings(image, 16);
    Put_String_Records(image, id, 12);
    Put_Cdsp_Init(image, 53, 0x0900, 0x27, id.customer);
    image.exSerialNumber = 0xDE00;
    Put_Bytes(image.bytes, image.exSerialNumber, id.exSerialNumber);
    return image;
}

// 2088: signature 89 16; device record at 0x6780; string records of index 0 to 5 at
// 0x7800, 0x7830, 0x7880, 0x78D0, 0x7920, 0x7970; customer marker at 0x9502.
Image Make_2088(const Identity& id)
{
    Image image;
    image.bytes = Pattern(Length_64K);
    Put(image.bytes, 0, {0x89, 0x16});
    image.deviceRecord = 0x6780;
    Put_Device_Record(image.bytes, image.deviceRecord, id, 0x0200);
    const uint32_t records[6] = {0x7800, 0x7830, 0x7880, 0x78D0, 0x7920, 0x7970};
    std::copy(std::begin(records), std::end(records), image.stringRecord);
    Put_String_Records(image, id, 6);
    Put(image.bytes, 0x9502, {0x00, 0x20, 0xFF, id.customer});
    image.exSerialNumber = 0x6316;
    Put_Bytes(image.bytes, image.exSerialNumber, id.exSerialNumber);
    return image;
}

Length_Byte_Place Place_2650(int string)
{
    static const Length_Byte_Place places[3] = {
        {0x30E43, 0x31880, 0x31882}, {0x30E55, 0x31A00, 0x31A02}, {0x30E4F, 0x31980, 0x31982}};
    return places[string];
}

// 2650: signature "CY" at 0x100, end word 0xCC33AA55 at 0x30000, device record at 0x30FFE,
// each present string as its length 2 n + 2 in both length bytes, a type byte, then the
// characters and a zero unit; customer marker at 0x39000. An absent string has first length
// byte 0.
Image Make_2650(const Identity& id)
{
    Image image;
    image.bytes = Pattern(Length_256K);
    Put(image.bytes, 0x100, {0x43, 0x59});
    Put(image.bytes, 0x30000, {0x55, 0xAA, 0x33, 0xCC});
    image.deviceRecord = 0x30FFE;
    Put_Device_Record(image.bytes, image.deviceRecord, id, 0x0200);
    const std::pair<uint8_t, std::string> strings[3] = {
        {id.iManufacturer, id.manufacturer}, {id.iProduct, id.product}, {id.iSerialNumber, id.serialNumber}};
    for (int s = 0; s < 3; ++s) {
        Length_Byte_Place place = Place_2650(s);
        if (strings[s].first == 0) {
            image.bytes[place.firstLength] = 0;
            continue;
        }
        const std::string& text = strings[s].second;
        uint8_t length = static_cast<uint8_t>(2 * text.size() + 2);
        image.bytes[place.firstLength] = length;
        image.bytes[place.secondLength] = length;
        image.bytes[place.secondLength + 1] = 0x03;
        for (size_t i = 0; i <= text.size(); ++i) {
            image.bytes[place.characters + 2 * i] = i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
            image.bytes[place.characters + 2 * i + 1] = 0;
        }
    }
    Put(image.bytes, 0x39000, {0x00, 0x20, 0xFF, id.customer});
    image.exSerialNumber = 0xDE00;
    Put_Bytes(image.bytes, image.exSerialNumber, id.exSerialNumber);
    return image;
}

} // namespace firmware_images
