/*
 * Creates the shared set on first use and keeps it across rescans, each of which drops the
 * previous scan; a release deletes it and nulls the pointer.
 */
#include "camera_api/Camera_Device_Set.h"

#include "Extension_Unit_Integrate/CameraDevice.h"

PVOID pAss = nullptr;

int32_t Rescan_Device_Set()
{
    if (pAss == nullptr)
        pAss = CreatCameraASS();
    return GetCameraASSDeviceInit(pAss);
}

void Release_Device_Set()
{
    if (pAss == nullptr)
        return;
    DelCameraASS(pAss);
    pAss = nullptr;
}
