#include <string>

#include "Extension_Unit_Class/Chip_Probe.h"
#include "camera_api/Library_Log.h"

// The probes in the order the camera family needs: the SPCA2650 probe knows every chip by
// 0x20FF alone on unit 4; the SPCA2281 probe catches a chip that answers on unit 3 only.
bool Detect_Pair_Chip(Extension_Unit_Base_Class* pextunit)
{
    static const Chip_Probe* const kProbeOrder[] = {&kProbe_SPCA2650, &kProbe_SPCA2281, &kProbe_SPCA2085,
                                                    &kProbe_SPCA2620, &kProbe_SPCA2282};
    for (const Chip_Probe* probe : kProbeOrder) {
        if (!Run_Chip_Probe(*probe, pextunit))
            continue;
        const std::string key = std::string("\"") + probe->model_name + "\"";
        Log_Keyed(key.c_str(), "*****************\t%s\t*******************", probe->model_name);
        return true;
    }
    return false;
}
