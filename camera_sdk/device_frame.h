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
    // A signal that came while the operation wrote the flash and was held until the write
    // ended (0: none); not acted on yet.
    int heldSignal() const { return held; }

protected:
    int held = 0;
};

enum class FrameOutcome {
    NoCamera,  // no camera detected at all
    NotFound,  // no camera matched
    Done,      // the operation ran and succeeded
    Failed,    // the operation ran and failed
};

// Counts the cameras (a fresh scan of the library's device set), builds a device point for
// each, runs the operation (null: none) on the first camera whose node path is
// "/dev/video" + deviceNode, and releases every point. Prints "Cannot detect any korvell
// camera!" when there is none at all. A signal the operation held is left to the caller.
FrameOutcome runOnNode(int deviceNode, DeviceOperation* operation);

// What the camera class's operations make of an outcome: false when no camera is detected or
// the operation failed; true otherwise, also when no camera has the node.
inline bool frameResult(FrameOutcome outcome)
{
    return outcome != FrameOutcome::NoCamera && outcome != FrameOutcome::Failed;
}

// runOnNode's outcome as frameResult; a signal the operation held is then acted on.
bool runOnCameraAtNode(int deviceNode, DeviceOperation* operation);

// The same frame for the first camera whose record matches, silent.
FrameOutcome runOnMatchingCamera(const std::function<bool(const info_camera_os&)>& matches,
                                 DeviceOperation* operation);

#endif
