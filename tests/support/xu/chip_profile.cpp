/*
 * Builds the "basic" chip profile from an ISP unit and identification words, with every other
 * field left at its default.
 */
#include "chip_profile.h"

ChipProfile basicChipProfile(uint8_t ispUnit, std::array<uint16_t, 5> identification)
{
    ChipProfile profile;
    profile.name = "basic";
    profile.ispUnit = ispUnit;
    profile.identification = identification;
    return profile;
}
