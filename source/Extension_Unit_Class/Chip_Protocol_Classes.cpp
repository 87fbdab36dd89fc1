// The six chip protocol classes: each binds its profile to the one mechanism.
#include "Chip_Profile.h"
#include "Extension_Unit_Class/Extension_Unit_SPCA2085_Protocol.h"
#include "Extension_Unit_Class/Extension_Unit_SPCA2092_Protocol.h"
#include "Extension_Unit_Class/Extension_Unit_SPCA2281_Protocol.h"
#include "Extension_Unit_Class/Extension_Unit_SPCA2282_Protocol.h"
#include "Extension_Unit_Class/Extension_Unit_SPCA2620_Protocol.h"
#include "Extension_Unit_Class/Extension_Unit_SPCA2650_Protocol.h"

// Each constructor hands the pair to ChipProtocol, whose destructor deletes it unless Remove_Bind
// has taken it first.
Extension_Unit_SPCA2620_Protocol::Extension_Unit_SPCA2620_Protocol(Extension_Unit_Base_Class* pextunit)
    : ChipProtocol(pextunit, SPCA2620_Profile)
{
}
// Defaulted, since ~ChipProtocol releases the pair.
Extension_Unit_SPCA2620_Protocol::~Extension_Unit_SPCA2620_Protocol() = default;

Extension_Unit_SPCA2650_Protocol::Extension_Unit_SPCA2650_Protocol(Extension_Unit_Base_Class* pextunit)
    : ChipProtocol(pextunit, SPCA2650_Profile)
{
}
// Lets a derived class keep this class's type while binding another profile, because the profile
// alone sets the behaviour.
Extension_Unit_SPCA2650_Protocol::Extension_Unit_SPCA2650_Protocol(Extension_Unit_Base_Class* pextunit,
                                                                   const ChipProtocolProfile& profile)
    : ChipProtocol(pextunit, profile)
{
}
Extension_Unit_SPCA2650_Protocol::~Extension_Unit_SPCA2650_Protocol() = default;

// The SPCA2282 object is an Extension_Unit_SPCA2650_Protocol, but it carries SPCA2282_Profile's
// name and chip.
Extension_Unit_SPCA2282_Protocol::Extension_Unit_SPCA2282_Protocol(Extension_Unit_Base_Class* pextunit)
    : Extension_Unit_SPCA2650_Protocol(pextunit, SPCA2282_Profile)
{
}
Extension_Unit_SPCA2282_Protocol::~Extension_Unit_SPCA2282_Protocol() = default;

Extension_Unit_SPCA2281_Protocol::Extension_Unit_SPCA2281_Protocol(Extension_Unit_Base_Class* pextunit)
    : ChipProtocol(pextunit, SPCA2281_Profile)
{
}
Extension_Unit_SPCA2281_Protocol::~Extension_Unit_SPCA2281_Protocol() = default;

Extension_Unit_SPCA2085_Protocol::Extension_Unit_SPCA2085_Protocol(Extension_Unit_Base_Class* pextunit)
    : ChipProtocol(pextunit, SPCA2085_Profile)
{
}
Extension_Unit_SPCA2085_Protocol::Extension_Unit_SPCA2085_Protocol(Extension_Unit_Base_Class* pextunit,
                                                                   const ChipProtocolProfile& profile)
    : ChipProtocol(pextunit, profile)
{
}
Extension_Unit_SPCA2085_Protocol::~Extension_Unit_SPCA2085_Protocol() = default;

// Built through the SPCA2085 class with SPCA2092_Profile, so it differs from SPCA2085 only in name
// and chip.
Extension_Unit_SPCA2092_Protocol::Extension_Unit_SPCA2092_Protocol(Extension_Unit_Base_Class* pextunit)
    : Extension_Unit_SPCA2085_Protocol(pextunit, SPCA2092_Profile)
{
}
Extension_Unit_SPCA2092_Protocol::~Extension_Unit_SPCA2092_Protocol() = default;
