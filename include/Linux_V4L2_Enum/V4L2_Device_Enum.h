#ifndef XU_CAMERA_V4L2_DEVICE_ENUM_H
#define XU_CAMERA_V4L2_DEVICE_ENUM_H

#include <cstdint>

#include "Extension_Unit_Class/Extension_Unit_Base_Protocol.h"
#include "List_Container/List_Container.h"

struct udev;
struct udev_monitor;

// The device record of one camera, copied by value. Starts zero-filled; every text is
// zero-terminated and holds at most 255 characters. The USB fields (vendor to Device_Path,
// except valid and current) stay zero when the node has no USB parent device.
struct _v4l2_dev_sys_data_t {
    char device[256];         // video node path
    char name[256];           // V4L2 card name
    char driver[256];         // V4L2 driver name
    char location[256];       // V4L2 bus information
    uint32_t vendor;          // "idVendor", hexadecimal
    uint32_t product;         // "idProduct", hexadecimal
    int32_t valid;            // 1
    int32_t current;          // 0
    uint64_t busnum;          // "busnum", decimal
    uint64_t devnum;          // "devnum", decimal
    uint16_t Vid;
    uint16_t Pid;
    uint16_t Bcd;             // "bcdDevice" read as a decimal number: "0102" gives 102
    char iManufacturer[256];
    char iProduct[256];
    char iSerialNumber[256];
    char Device_Path[256];    // the video node path again
};
typedef _v4l2_dev_sys_data_t v4l2_dev_sys_data_t;
typedef _v4l2_dev_sys_data_t* p_V4l2_dev_sys_data_t;

// Scan state. The enumeration service's context lives in the platform layer, so udev and
// udev_mon stay null; list_devices is filled by Usb_Video_Dev_Enum only.
struct _v4l2_device_list_t {
    struct udev* udev;
    struct udev_monitor* udev_mon;
    uint32_t udev_fd;
    _v4l2_dev_sys_data_t* list_devices;
    uint32_t num_devices;
};
typedef _v4l2_device_list_t v4l2_device_list_t;

class Dev_Message {
public:
    virtual ~Dev_Message() = default;
    v4l2_device_list_t S_V4L2_Device_List_Index{};
    List_Container<_v4l2_dev_sys_data_t> V4l2_dev_message;
};

// The scan: its constructor walks the "video4linux" devices, keeps every node whose chip the
// protocol factory recognises, appends one protocol object per camera to the caller's list
// and keeps the camera's record and its open descriptor, all three in scan order. The
// descriptors are the caller's to close once the protocol objects are deleted.
class USB_Video_Enum {
public:
    explicit USB_Video_Enum(List_Container<Extension_Unit_Base_Protocol*>* exunit_list);
    virtual ~USB_Video_Enum() = default;

    Dev_Message C_Dev_Mes;
    List_Container<int32_t> Camera_Descriptors;
};

// The older scan: a record for every node that opens and answers the capability query, each
// node closed at once, no chip asked. Allocated with malloc: free list_devices, then the list.
// Null when memory or the enumeration fails.
v4l2_device_list_t* Usb_Video_Dev_Enum();

#endif
