/*
 * C entry points over the shared device set pAss. Counting, init and polling each rescan and
 * report the camera count, UnInit releases the set, and Reset resets every camera and then
 * releases the set.
 */
#include "Extension_Unit_Integrate/CameraDevice.h"
#include "Extension_Unit_Integrate/Protocol_Forwarding.h"
#include "camera_api.h"
#include "camera_api/Camera_Device_Set.h"

extern "C" int32_t Camera_Count(int* Number)
{
    const int32_t count = Rescan_Device_Set();
    if (Number != nullptr)
        *Number = count;
    // Always 0; the count reaches the caller only through Number.
    return 0;
}

extern "C" int32_t Camera_Init(DWORD)
{
    return Rescan_Device_Set();
}

extern "C" int32_t Camera_Poll_Camera_Count()
{
    return Rescan_Device_Set();
}

extern "C" int32_t Camera_UnInit()
{
    Release_Device_Set();
    return 0;
}

int32_t Camera_UNInit()
{
    return Camera_UnInit();
}

extern "C" int32_t Camera_Reset()
{
    if (pAss == nullptr)
        return -1;
    // The count is taken before the release, which nulls pAss; the results of the individual
    // resets are ignored.
    const int32_t count = CameraASSSize(pAss);
    for (int32_t i = 0; i < count; ++i) {
        PVOID protocol = GetCameraASSEXUnit(pAss, static_cast<uint32_t>(i));
        if (protocol != nullptr)
            reset(protocol);
    }
    // After this the set is gone, so the next call must rescan before any camera is reached.
    Release_Device_Set();
    return count;
}
