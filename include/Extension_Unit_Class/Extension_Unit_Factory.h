#ifndef XU_CAMERA_EXTENSION_UNIT_FACTORY_H
#define XU_CAMERA_EXTENSION_UNIT_FACTORY_H

#include <cstdint>

#include "Extension_Unit_Class/Extension_Unit_Base_Protocol.h"

// The protocol of the camera on an open video-node descriptor: builds the unit pair,
// recognises the chip, makes its protocol class, detects the serial flash and reads the
// identification. Null when no chip answered. The descriptor stays the caller's and must
// stay open while the object lives; release the object with Delete_Extension_Unit.
Extension_Unit_Base_Protocol* Get_Extension_Unit(int32_t fd);

#endif
