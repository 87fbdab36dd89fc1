#ifndef KIT_TESTS_XU_CHIP_PROFILES_H
#define KIT_TESTS_XU_CHIP_PROFILES_H

#include <array>
#include <cstdint>

#include "chip_profile.h"

// Identification words that grant customer flash pieces, the extended ID and GPIO control
// (id_std_en 0x07), customer code 0x0100.
constexpr std::array<uint16_t, 5> kAllCapabilities = {0xF807, 0x0100, 0xFF00, 0x7F80, 0xFF00};
// The same with no capability bit (id_std_en valid, value 0).
constexpr std::array<uint16_t, 5> kNoCapabilities = {0xFF00, 0x0100, 0xFF00, 0x7F80, 0xFF00};

// One chip per profile: its ISP unit and the answers of the detection registers (0x20FF,
// 0x2051, 0x20D9) that pick its class.
ChipProfile spca2620Chip(std::array<uint16_t, 5> identification = kAllCapabilities);
ChipProfile spca2650Chip(std::array<uint16_t, 5> identification = kAllCapabilities);
ChipProfile spca2282Chip(std::array<uint16_t, 5> identification = kAllCapabilities);
ChipProfile spca2281Chip(std::array<uint16_t, 5> identification = kAllCapabilities);
ChipProfile spca2085Chip(std::array<uint16_t, 5> identification = kAllCapabilities);
ChipProfile spca2092Chip(std::array<uint16_t, 5> identification = kAllCapabilities);

#endif
