#ifndef KIT_TESTS_FIRMWARE_FIRMWARE_IMAGES_H
#define KIT_TESTS_FIRMWARE_FIRMWARE_IMAGES_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Synthetic firmware images, the one generator of the tests. Every byte that is not part of a
// structure holds a pattern that differs from chunk to chunk, so that a stray write or a
// misplaced chunk shows up in a comparison.
namespace firmware_images {

using FirmwareBytes = std::vector<uint8_t>;

// Images of each kind the update tells apart, with only what the update looks at: the
// signature, and a customer marker (00 20 FF tt) where the kind keeps it when `customer` is
// given. Any size; what lies beyond it is left out.

// 0x89 0x26 at offset 0: the SPCA2620 chip's image.
FirmwareBytes image2610(uint32_t size, std::optional<uint8_t> customer = std::nullopt);
// 0x89 0x17: the SPCA2085 and SPCA2092 chips' image.
FirmwareBytes image2085(uint32_t size, std::optional<uint8_t> customer = std::nullopt);
// 0x89 0x16: the SPCA2281 chip's image.
FirmwareBytes image2088(uint32_t size, std::optional<uint8_t> customer = std::nullopt);
// "CY" (or 0x95 0x27) at 0x100 with an end word at 0x30000: the SPCA2650 chip's image.
FirmwareBytes image2650(uint32_t size, uint32_t endWord = 0xCC33AA55, std::optional<uint8_t> customer = std::nullopt,
                        bool alternateSignature = false);
// "KUN" at 0x2000, with the end mark 0x10 0xEF at 0xFFFE when `endMark`.
FirmwareBytes imageKun(uint32_t size, bool endMark);

// 2610 and 2085 images find their marker through the address list (its offset big-endian at
// byte 4) and the list's CDSP-init entry (at list + 0x8A / 0x6A); the marker is at that
// block + 0x0A. These kinds place the list and the block here.
constexpr uint16_t kMarkerChainFirst = 0x0200;
constexpr uint16_t kMarkerChainSecond = 0x0400;

// Images of the 2610, 2092, 2088 and 2650 chips laid out in full, as the image classes read
// them: signature, USB descriptor block (address list or fixed places), CDSP-init block with
// its check bytes and customer marker, extended serial number. Their chips download them too.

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

// The image's bytes cut or zero-padded to size: a firmware file of that length.
FirmwareBytes Sized(const Image& image, uint32_t size);

// Helpers for building malformed images from good ones.
void Put_BE16(std::vector<uint8_t>& bytes, uint32_t offset, uint16_t value);
uint16_t Get_BE16(const std::vector<uint8_t>& bytes, uint32_t offset);
// A string record: big-endian record length, then the string descriptor of text (UTF-16LE).
void Put_String_Record(std::vector<uint8_t>& bytes, uint32_t offset, const std::string& text);
// Offsets of the bytes in which two images differ.
std::vector<uint32_t> Differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

} // namespace firmware_images

#endif
