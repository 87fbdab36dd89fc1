#ifndef XU_CAMERA_CAMERA_DEVICE_H
#define XU_CAMERA_CAMERA_DEVICE_H

#include <cstdint>

#include "Extension_Unit/XU_Types.h"
#include "Linux_V4L2_Enum/V4L2_Device_Enum.h"
#include "List_Container/List_Container.h"

// The device set: for every recognised camera, in scan order, its protocol object, its
// device record and the open descriptor of its video node. The set owns all three; emptying
// it (every fill does so first) deletes the protocol objects and closes the descriptors, so
// protocol pointers handed out are valid only until the set is next emptied or filled.
class CameraDevice {
public:
    CameraDevice();
    ~CameraDevice();
    CameraDevice(const CameraDevice&) = delete;
    CameraDevice& operator=(const CameraDevice&) = delete;

    // Empties the set, scans, returns the number of cameras found.
    int32_t Init();
    void UNInit();
    int32_t Size();
    // Positional access: an index at or beyond the size gives the first camera; an empty
    // set gives null and an all-zero record.
    void* GetEXUnit(uint32_t index);
    _v4l2_dev_sys_data_t GetDeviceInfo(uint32_t index);

    List_Container<Extension_Unit_Base_Protocol*> exunit_list;
    List_Container<_v4l2_dev_sys_data_t> deviceInfo_list;

private:
    List_Container<int32_t> descriptors;
};

// The device set behind an opaque handle.
PVOID CreatCameraASS();
// Number of cameras; -1 for a null handle.
int32_t CameraASSSize(PVOID p);
// Protocol object of camera index; null for a null handle or an index at or beyond the size.
void* GetCameraASSEXUnit(PVOID p, uint32_t index);
// Copy of the record of camera index; all zero for a null handle or an index out of range.
v4l2_dev_sys_data_t GetCameraASSDeviceInfo(PVOID p, uint32_t index);
// Empties the set and scans afresh; the number of cameras, -1 for a null handle.
int32_t GetCameraASSDeviceInit(PVOID p);
void GetCameraASSDeviceUNInit(PVOID p);
void DelCameraASS(PVOID p);

#endif
