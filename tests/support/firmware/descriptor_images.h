#ifndef KIT_TESTS_FIRMWARE_DESCRIPTOR_IMAGES_H
#define KIT_TESTS_FIRMWARE_DESCRIPTOR_IMAGES_H

#include <cstdint>
#include <string>
#include <vector>

// Synthetic firmware images of the 2610, 2092, 2088 and 2650 chips, laid out as the chips'
// images are: signature, USB descriptor block (address list or fixed places), CDSP-init block
// with its check bytes and customer marker, extended serial number. Every byte that is not
// part of a structure holds a fixed pattern, so that a stray write shows up in a comparison.
namespace firmware_images {

// What an image carries. A string index of 0 leaves that string out of the image.
struct Identity {
    uint16_t vid = 0x0C45;
    uint16_t pid = 0x6366;
    uint16_t bcd = 0x0100;
    uint8_t iManufacturer = 1;
    uint8_t iProduct = 2;
    uint8_t iSerialNumber = 3;
    std::string manufacturer = "Korvell";
    std::string product = "Stereo Fisheye";
    std::string serialNumber = "SN0099";
    std::string exSerialNumber = "ABCD000000000001"; // 16 bytes
    uint8_t customer = 0;                            // customer number of the marker
};

struct Image {
    std::vector<uint8_t> bytes;
    uint32_t addressList = 0;      // 2610, 2092
    uint32_t deviceRecord = 0;
    uint32_t superSpeedRecord = 0; // 2610
    uint32_t cdspInit = 0;         // 2610, 2092
    uint32_t stringRecord[12] = {}; // record of each string index (2610, 2092, 2088)
    uint32_t exSerialNumber = 0;
};

Image Make_2610(const Identity& identity = Identity());
Image Make_2092(const Identity& identity = Identity());
Image Make_2088(const Identity& identity = Identity());
Image Make_2650(const Identity& identity = Identity());

// The places of a 2650 string: manufacturer 0, product 1, serial number 2.
struct Length_Byte_Place {
    uint32_t firstLength;
    uint32_t secondLength;
    uint32_t characters;
};
Length_Byte_Place Place_2650(int string);

// Helpers for building malformed images from good ones.
void Put_BE16(std::vector<uint8_t>& bytes, uint32_t offset, uint16_t value);
uint16_t Get_BE16(const std::vector<uint8_t>& bytes, uint32_t offset);
// A string record: big-endian record length, then the string descriptor of text (UTF-16LE).
void Put_String_Record(std::vector<uint8_t>& bytes, uint32_t offset, const std::string& text);
// Offsets of the bytes in which two images differ.
std::vector<uint32_t> Differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

} // namespace firmware_images

#endif
