#ifndef XU_CAMERA_EXTENSION_UNIT_SPCA2282_PROTOCOL_H
#define XU_CAMERA_EXTENSION_UNIT_SPCA2282_PROTOCOL_H

#include "Extension_Unit_Class/Extension_Unit_SPCA2650_Protocol.h"

// The SPCA2650 protocol under the SPCA2282 identity ("KAVR_QB_twins", own customer table).
class Extension_Unit_SPCA2282_Protocol : public Extension_Unit_SPCA2650_Protocol {
public:
    explicit Extension_Unit_SPCA2282_Protocol(Extension_Unit_Base_Class* pextunit);
    ~Extension_Unit_SPCA2282_Protocol() override;

    // Chip detection probe: true and ChipType of pextunit set when it recognises a chip.
    static bool This_Is_Me(Extension_Unit_Base_Class* pextunit);
};

#endif
