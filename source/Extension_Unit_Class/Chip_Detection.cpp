#include <string>

#include "Extension_Unit_Class/Extension_Unit_SPCA2085_Protocol.h"
#include "Extension_Unit_Class/Extension_Unit_SPCA2281_Protocol.h"
#include "Extension_Unit_Class/Extension_Unit_SPCA2282_Protocol.h"
#include "Extension_Unit_Class/Extension_Unit_SPCA2620_Protocol.h"
#include "Extension_Unit_Class/Extension_Unit_SPCA2650_Protocol.h"
#include "Extension_Unit/Library_Log.h"

namespace {
struct Probe_Entry {
    bool (*probe)(Extension_Unit_Base_Class*);
    const char* model_name;  // the name the detection log gives the probe
};
}  // namespace

// The probes in the order the camera family needs: the SPCA2650 probe knows every chip by
// 0x20FF alone on unit 4; the SPCA2281 probe catches a chip that answers on unit 3 only.
bool Detect_Pair_Chip(Extension_Unit_Base_Class* pextunit)
{
    static const Probe_Entry kProbeOrder[] = {
        {&Extension_Unit_SPCA2650_Protocol::This_Is_Me, "KAVR_QA_2"},
        {&Extension_Unit_SPCA2281_Protocol::This_Is_Me, "KAV_QE_1"},
        {&Extension_Unit_SPCA2085_Protocol::This_Is_Me, "KAV_QD_hd_2"},
        {&Extension_Unit_SPCA2620_Protocol::This_Is_Me, "KAV_QF_1"},
        {&Extension_Unit_SPCA2282_Protocol::This_Is_Me, "KAVR_QC_chip_0"},
    };
    for (const Probe_Entry& entry : kProbeOrder) {
        if (!entry.probe(pextunit))
            continue;
        const std::string key = std::string("\"") + entry.model_name + "\"";
        Log_Keyed(key.c_str(), "*****************\t%s\t*******************", entry.model_name);
        return true;
    }
    return false;
}
