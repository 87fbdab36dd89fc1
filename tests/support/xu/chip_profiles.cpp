#include "chip_profiles.h"

namespace {
ChipProfile chip(const char* name, uint8_t ispUnit, uint8_t id20ff, uint8_t id2051, uint8_t id20d9,
                 std::array<uint16_t, 5> identification)
{
    ChipProfile profile = basicChipProfile(ispUnit, identification);
    profile.name = name;
    profile.ispRegisters = {{0x20FF, id20ff}, {0x2051, id2051}, {0x20D9, id20d9}};
    return profile;
}
}  // namespace

ChipProfile spca2620Chip(std::array<uint16_t, 5> id) { return chip("SPCA2620", 4, 0xD2, 0x00, 0x00, id); }
ChipProfile spca2650Chip(std::array<uint16_t, 5> id) { return chip("SPCA2650", 4, 0x04, 0x00, 0x02, id); }
ChipProfile spca2282Chip(std::array<uint16_t, 5> id) { return chip("SPCA2282", 4, 0xFF, 0xFF, 0x00, id); }
ChipProfile spca2281Chip(std::array<uint16_t, 5> id) { return chip("SPCA2281", 3, 0xA8, 0x00, 0x00, id); }
ChipProfile spca2085Chip(std::array<uint16_t, 5> id) { return chip("SPCA2085", 4, 0xC9, 0x01, 0x00, id); }
ChipProfile spca2092Chip(std::array<uint16_t, 5> id) { return chip("SPCA2092", 4, 0xC5, 0x01, 0x00, id); }
