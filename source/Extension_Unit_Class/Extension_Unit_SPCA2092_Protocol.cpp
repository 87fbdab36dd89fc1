// The SPCA2092 ("KAV_QD_hd_2"): the SPCA2085's protocol under an identity of its own.
#include "Extension_Unit_Class/Extension_Unit_SPCA2092_Protocol.h"

#include "Chip_Profile.h"

namespace {

const ChipProtocolProfile& Class_Profile()
{
    static const ChipProtocolProfile profile =
        Renamed(SPCA2085_Profile, "KAV_QD_hd_2", Extension_Unit_Base_Class::SPCA2092);
    return profile;
}

}  // namespace

Extension_Unit_SPCA2092_Protocol::Extension_Unit_SPCA2092_Protocol(Extension_Unit_Base_Class* pextunit)
    : Extension_Unit_SPCA2085_Protocol(pextunit, Class_Profile())
{
}

Extension_Unit_SPCA2092_Protocol::~Extension_Unit_SPCA2092_Protocol() = default;
