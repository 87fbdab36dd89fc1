#include "Extension_Unit_Integrate/Extension_Unit_Base_Class.h"

// The probes of the chip classes, asked in their fixed order. No chip class exists yet, so
// no chip is recognised.
bool Detect_Pair_Chip(Extension_Unit_Base_Class* pextunit)
{
    (void)pextunit;
    return false;
}
