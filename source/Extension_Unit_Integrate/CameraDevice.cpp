/*
 * Owns one scan's protocol objects, device records and open descriptors, and exposes them to
 * callers through plain functions that take an opaque pointer. Init drops the previous scan and
 * refills all three lists from a USB_Video_Enum scan. UNInit deletes each protocol and closes the
 * descriptor at the same position, and the destructor runs UNInit.
 */
#include "Extension_Unit_Integrate/CameraDevice.h"

#include <cstring>

#include "Extension_Unit/XU_Platform.h"

namespace {
// Answer for missing entries; its zero valid field tells it apart from a built record.
_v4l2_dev_sys_data_t Zero_Record()
{
    _v4l2_dev_sys_data_t record;
    std::memset(&record, 0, sizeof record);
    return record;
}
}  // namespace

CameraDevice::CameraDevice() = default;

CameraDevice::~CameraDevice()
{
    UNInit();
}

int32_t CameraDevice::Init()
{
    UNInit();
    // The scan pushes protocols straight into exunit_list, and descriptors and records in the same
    // order.
    USB_Video_Enum scan(&exunit_list);
    deviceInfo_list = scan.C_Dev_Mes.V4l2_dev_message;
    descriptors = scan.Camera_Descriptors;
    return static_cast<int32_t>(scan.C_Dev_Mes.S_V4L2_Device_List_Index.num_devices);
}

void CameraDevice::UNInit()
{
    // The protocol objects use the descriptors up to their end: delete them first.
    auto fd = descriptors.begin();
    for (Extension_Unit_Base_Protocol* protocol : exunit_list) {
        Delete_Extension_Unit(protocol);
        if (fd != descriptors.end())
            XU_Current_Platform().Close(*fd++);
    }
    exunit_list.clear();
    deviceInfo_list.clear();
    descriptors.clear();
}

int32_t CameraDevice::Size()
{
    return static_cast<int32_t>(exunit_list.size());
}

// No bounds check here; GetCameraASSEXUnit checks the index before calling.
void* CameraDevice::GetEXUnit(uint32_t index)
{
    return exunit_list.empty() ? nullptr : exunit_list[index];
}

_v4l2_dev_sys_data_t CameraDevice::GetDeviceInfo(uint32_t index)
{
    return deviceInfo_list.empty() ? Zero_Record() : deviceInfo_list[index];
}

PVOID CreatCameraASS()
{
    return new CameraDevice();
}

int32_t CameraASSSize(PVOID p)
{
    // -1 tells a null set apart from an empty one, which reports 0.
    return p == nullptr ? -1 : static_cast<CameraDevice*>(p)->Size();
}

void* GetCameraASSEXUnit(PVOID p, uint32_t index)
{
    if (p == nullptr)
        return nullptr;
    auto* set = static_cast<CameraDevice*>(p);
    return index < static_cast<uint32_t>(set->Size()) ? set->GetEXUnit(index) : nullptr;
}

v4l2_dev_sys_data_t GetCameraASSDeviceInfo(PVOID p, uint32_t index)
{
    if (p == nullptr)
        return Zero_Record();
    auto* set = static_cast<CameraDevice*>(p);
    return index < set->deviceInfo_list.size() ? set->GetDeviceInfo(index) : Zero_Record();
}

int32_t GetCameraASSDeviceInit(PVOID p)
{
    // Returns the scan's camera count, or -1 for a null set.
    return p == nullptr ? -1 : static_cast<CameraDevice*>(p)->Init();
}

void GetCameraASSDeviceUNInit(PVOID p)
{
    if (p != nullptr)
        static_cast<CameraDevice*>(p)->UNInit();
}

void DelCameraASS(PVOID p)
{
    // Deleting runs the destructor, which releases the protocols and closes their descriptors.
    delete static_cast<CameraDevice*>(p);
}
