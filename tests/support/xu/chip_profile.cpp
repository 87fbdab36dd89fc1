#include "chip_profile.h"

ChipProfile basicChipProfile(uint8_t ispUnit, std::array<uint16_t, 5> identification)
{
    ChipProfile profile;
    profile.name = "basic";
    profile.ispUnit = ispUnit;
    profile.identification = identification;
    // Customer selectors on the unit that does not carry the ISP traffic, and selector 28 of
    // the customer packet; the union of every chip class's customer table.
    const uint8_t other = ispUnit == 4 ? 3 : 4;
    for (uint8_t selector : {1, 2, 3, 5})
        profile.customerChannels.push_back({other, selector});
    profile.customerChannels.push_back({ispUnit, 1});
    profile.customerChannels.push_back({4, 28});
    profile.customerChannels.push_back({3, 28});
    return profile;
}
