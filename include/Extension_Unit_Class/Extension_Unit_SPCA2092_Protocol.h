/*
 * Declares a protocol class that inherits every operation from the SPCA2085 class and adds only a
 * constructor and destructor of its own.
 */
#ifndef XU_CAMERA_EXTENSION_UNIT_SPCA2092_PROTOCOL_H
#define XU_CAMERA_EXTENSION_UNIT_SPCA2092_PROTOCOL_H

#include "Extension_Unit_Class/Extension_Unit_SPCA2085_Protocol.h"

// The SPCA2085 protocol under the SPCA2092 identity ("KAV_QD_hd_2").
class Extension_Unit_SPCA2092_Protocol : public Extension_Unit_SPCA2085_Protocol {
public:
    // Explicit, so a unit-pair pointer never converts silently into a protocol object.
    explicit Extension_Unit_SPCA2092_Protocol(Extension_Unit_Base_Class* pextunit);
    ~Extension_Unit_SPCA2092_Protocol() override;
};

#endif
