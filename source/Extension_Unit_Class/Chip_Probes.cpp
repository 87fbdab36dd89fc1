// The chip classes' probes: each runs its table (the probe reads through the unit pair
// exactly what a temporary object of its class would, and leaves the pair as it found it).
#include "Extension_Unit_Class/Chip_Probe.h"
#include "Extension_Unit_Class/Extension_Unit_SPCA2085_Protocol.h"
#include "Extension_Unit_Class/Extension_Unit_SPCA2281_Protocol.h"
#include "Extension_Unit_Class/Extension_Unit_SPCA2282_Protocol.h"
#include "Extension_Unit_Class/Extension_Unit_SPCA2620_Protocol.h"
#include "Extension_Unit_Class/Extension_Unit_SPCA2650_Protocol.h"

bool Extension_Unit_SPCA2650_Protocol::This_Is_Me(Extension_Unit_Base_Class* pextunit)
{
    return Run_Chip_Probe(kProbe_SPCA2650, pextunit);
}

bool Extension_Unit_SPCA2281_Protocol::This_Is_Me(Extension_Unit_Base_Class* pextunit)
{
    return Run_Chip_Probe(kProbe_SPCA2281, pextunit);
}

bool Extension_Unit_SPCA2085_Protocol::This_Is_Me(Extension_Unit_Base_Class* pextunit)
{
    return Run_Chip_Probe(kProbe_SPCA2085, pextunit);
}

bool Extension_Unit_SPCA2620_Protocol::This_Is_Me(Extension_Unit_Base_Class* pextunit)
{
    return Run_Chip_Probe(kProbe_SPCA2620, pextunit);
}

bool Extension_Unit_SPCA2282_Protocol::This_Is_Me(Extension_Unit_Base_Class* pextunit)
{
    return Run_Chip_Probe(kProbe_SPCA2282, pextunit);
}
