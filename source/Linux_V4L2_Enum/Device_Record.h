#ifndef XU_CAMERA_DEVICE_RECORD_H
#define XU_CAMERA_DEVICE_RECORD_H

#include <linux/videodev2.h>

#include "Linux_V4L2_Enum/V4L2_Device_Enum.h"
#include "Extension_Unit/XU_Platform.h"

// The driver every camera of the kit answers through; other drivers' nodes are never sent
// vendor requests.
constexpr char kCameraDriver[] = "uvcvideo";

// Asks the node's driver for its capabilities; false when it does not answer.
bool Query_Capability(int32_t fd, v4l2_capability& capability);

// Whether the capability names the camera's driver.
bool Is_Camera_Driver(const v4l2_capability& capability);

// The device record of a node from its capability and the attributes of its USB parent.
_v4l2_dev_sys_data_t Build_Device_Record(const XU_Video_Node& node, const v4l2_capability& capability);

#endif
