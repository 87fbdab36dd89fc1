#ifndef KIT_TESTS_XU_FIRMWARE_IMAGES_H
#define KIT_TESTS_XU_FIRMWARE_IMAGES_H

#include <cstdint>
#include <optional>
#include <vector>

using FirmwareBytes = std::vector<uint8_t>;

// Firmware images of each kind the update knows, filled with a pattern that differs from
// chunk to chunk so a misplaced chunk shows. A customer marker (00 20 FF tt) is placed
// where the image's kind keeps it when `customer` is given.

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

// Offsets of the marker chain of 2610 and 2085 images as the generator lays it out.
constexpr uint16_t kMarkerChainFirst = 0x0200;   // big-endian value at byte 4
constexpr uint16_t kMarkerChainSecond = 0x0400;  // big-endian value at first + 0x6A / 0x8A

#endif
