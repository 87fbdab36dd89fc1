// The SPCA2282 ("KAVR_QB_twins"): the SPCA2650's protocol under an identity of its own, with
// a customer table of identical rows and a probe of its own.
#include "Extension_Unit_Class/Extension_Unit_SPCA2282_Protocol.h"

#include "Chip_Profile.h"
#include "Extension_Unit_Class/Chip_Probe.h"

namespace {

// Built on first call rather than at namespace scope. That way, copying SPCA2650_Profile, a global
// of another file, does not depend on the order in which the files' globals are initialized.
const ChipProtocolProfile& Class_Profile()
{
    static const ChipProtocolProfile profile =
        Renamed(SPCA2650_Profile, "KAVR_QB_twins", Extension_Unit_Base_Class::SPCA2282);
    return profile;
}

// The SPCA2085's probe rows with one more, 0xFF and 0xFF for the SPCA2282, placed between the
// SPCA2620 and SPCA2092 rows.
constexpr Chip_Probe_Row Probe_Rows[] = {
    {.a = 0xC9, .b = 1, .c = 0, .chip = Chip_Enum::SPCA2085},
    {.a = 0xD2, .b = 0, .c = 0, .chip = Chip_Enum::SPCA2620},
    {.a = 0xFF, .b = 0xFF, .c = 0, .chip = Chip_Enum::SPCA2282},
    {.a = 0xC5, .b = 1, .c = 0, .chip = Chip_Enum::SPCA2092},
    {.a = kAnyOtherValue, .b = 0, .c = 2, .chip = Chip_Enum::SPCA2650},
};
constexpr Chip_Probe Probe = {.unit = 4,
                              .register_count = 3,
                              .preset = 0xFE,
                              .logs_values = true,
                              .rows = Probe_Rows,
                              .row_count = Count_Of(Probe_Rows)};

}  // namespace

// Goes through the SPCA2650's profile-taking constructor, so the renamed profile takes the place
// of SPCA2650_Profile for this object.
Extension_Unit_SPCA2282_Protocol::Extension_Unit_SPCA2282_Protocol(Extension_Unit_Base_Class* pextunit)
    : Extension_Unit_SPCA2650_Protocol(pextunit, Class_Profile())
{
}

Extension_Unit_SPCA2282_Protocol::~Extension_Unit_SPCA2282_Protocol() = default;

bool Extension_Unit_SPCA2282_Protocol::This_Is_Me(Extension_Unit_Base_Class* pextunit)
{
    return Run_Chip_Probe(Probe, pextunit);
}
