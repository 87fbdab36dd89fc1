/*
 * Builds one ChipProfile per emulated chip in layers. chip() starts from basicChipProfile, renames
 * it and sets the three detection-register values. A family helper or the chip's own function then
 * adds the customer channels and the optional flash selectors. The 2650 and 2282 share one set of
 * controls and differ only in detection values, and the 2620, 2085 and 2092 share another. The
 * 2281 alone carries its ISP traffic on unit 3.
 */
#include "chip_profiles.h"

namespace {

// Power-up values of ISP registers 0x20FF, 0x2051 and 0x20D9, in that order, the three answers
// that tell chip classes apart.
struct DetectionRegisters {
    uint8_t r20ff, r2051, r20d9;
};

// Replaces the whole ISP register list with just the three detection registers and overwrites the
// "basic" name.
ChipProfile chip(const char* name, uint8_t ispUnit, DetectionRegisters detection, std::array<uint16_t, 5> identification)
{
    ChipProfile profile = basicChipProfile(ispUnit, identification);
    profile.name = name;
    profile.ispRegisters = {{0x20FF, detection.r20ff}, {0x2051, detection.r2051}, {0x20D9, detection.r20d9}};
    return profile;
}

// The controls of the SPCA2650 and of its twin, the SPCA2282.
ChipProfile spca2650Family(const char* name, DetectionRegisters detection, std::array<uint16_t, 5> id)
{
    ChipProfile profile = chip(name, 4, detection, id);
    // Three customer channels on unit 3 plus selector 28 on the ISP unit; the ROM-code selector is
    // set, but not the read-mode or flash-ID selectors.
    profile.customerChannels = {{3, 1}, {3, 5}, {3, 2}, {4, 28}};
    profile.romCodeSelector = true;
    return profile;
}

// The controls of the chips that identify their flash through selectors 7, 8 and 23: the
// SPCA2620, SPCA2085 and SPCA2092.
ChipProfile selectorFlashChip(const char* name, DetectionRegisters detection, std::array<uint16_t, 5> id)
{
    ChipProfile profile = chip(name, 4, detection, id);
    // Unit 3 selectors 1, 3 and 2, with all three optional flash selectors installed.
    profile.customerChannels = {{3, 1}, {3, 3}, {3, 2}};
    profile.readModeSelector = true;
    profile.romCodeSelector = true;
    profile.flashIdSelector = true;
    return profile;
}

}  // namespace

ChipProfile spca2620Chip(std::array<uint16_t, 5> id)
{
    return selectorFlashChip("SPCA2620", {.r20ff = 0xD2, .r2051 = 0x00, .r20d9 = 0x00}, id);
}

ChipProfile spca2650Chip(std::array<uint16_t, 5> id)
{
    return spca2650Family("SPCA2650", {.r20ff = 0x04, .r2051 = 0x00, .r20d9 = 0x02}, id);
}

ChipProfile spca2282Chip(std::array<uint16_t, 5> id)
{
    return spca2650Family("SPCA2282", {.r20ff = 0xFF, .r2051 = 0xFF, .r20d9 = 0x00}, id);
}

ChipProfile spca2281Chip(std::array<uint16_t, 5> id)
{
    // Unlike every other chip here, the ISP unit is 3, so the customer channels sit on unit 4,
    // selector 28 included; it gets the read-mode selector but neither the ROM-code nor the
    // flash-ID one.
    ChipProfile profile = chip("SPCA2281", 3, {.r20ff = 0xA8, .r2051 = 0x00, .r20d9 = 0x00}, id);
    profile.customerChannels = {{4, 1}, {4, 2}, {4, 28}};
    profile.readModeSelector = true;
    return profile;
}

ChipProfile spca2085Chip(std::array<uint16_t, 5> id)
{
    return selectorFlashChip("SPCA2085", {.r20ff = 0xC9, .r2051 = 0x01, .r20d9 = 0x00}, id);
}

ChipProfile spca2092Chip(std::array<uint16_t, 5> id)
{
    return selectorFlashChip("SPCA2092", {.r20ff = 0xC5, .r2051 = 0x01, .r20d9 = 0x00}, id);
}
