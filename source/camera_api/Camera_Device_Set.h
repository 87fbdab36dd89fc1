#ifndef XU_CAMERA_CAMERA_DEVICE_SET_H
#define XU_CAMERA_CAMERA_DEVICE_SET_H

#include "Extension_Unit/XU_Types.h"

// The plain-function interface's own device set: null until a counting call creates it,
// null again once it is released.
extern PVOID pAss;

// Creates the set when it is missing and scans it afresh; the number of cameras.
int32_t Rescan_Device_Set();
// Releases the set when it exists.
void Release_Device_Set();

#endif
