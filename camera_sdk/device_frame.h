#ifndef CAMERA_SDK_DEVICE_FRAME_H
#define CAMERA_SDK_DEVICE_FRAME_H

#include <functional>

#include "camera_api.h"

// One operation on a camera, run by the device frame on the camera at the wanted node.
class DeviceOperation {
public:
    virtual ~DeviceOperation() = default;
    // False ends the frame: the operation failed.
    virtual bool run(pDevice_Point point, const info_camera_os& info) = 0;
};

// Counts the cameras (a fresh scan of the library's device set), builds a device point for
// each, runs the operation (null: none) on the first camera whose node path is
// "/dev/video" + deviceNode, and releases every point. False when no camera is detected or
// the operation returned false; true otherwise, also when no camera has that node.
bool runOnCameraAtNode(int deviceNode, DeviceOperation* operation);

enum class FrameOutcome {
    NoCamera,  // no camera detected at all
    NotFound,  // no camera matched
    Done,      // the operation ran and succeeded
    Failed,    // the operation ran and failed
};

// The same frame for the first camera whose record matches, silent.
FrameOutcome runOnMatchingCamera(const std::function<bool(const info_camera_os&)>& matches,
                                 DeviceOperation* operation);

#endif
