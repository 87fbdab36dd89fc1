#ifndef XU_CAMERA_CHIP_DETECTION_H
#define XU_CAMERA_CHIP_DETECTION_H

#include "Extension_Unit_Integrate/Extension_Unit_Base_Class.h"

// Asks the chip classes' probes in their fixed order; true and ChipType of the pair set when
// one recognised the chip.
bool Detect_Pair_Chip(Extension_Unit_Base_Class* pextunit);

#endif
