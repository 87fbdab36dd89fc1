// The fixed frame of every device operation: the library's device set is scanned afresh,
// so the camera is found by its node path each time.
#include "device_frame.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "flash_write_hold.h"

namespace {

// The device points of one scan, released on every path.
class DevicePoints {
public:
    explicit DevicePoints(int count) : points(static_cast<size_t>(count), nullptr)
    {
        for (int i = 0; i < count; ++i)
            points[static_cast<size_t>(i)] = Camera_Device_Point_Init(i);
    }
    ~DevicePoints()
    {
        for (pDevice_Point& point : points)
            Camera_Device_Point_UnInit(&point);
    }
    DevicePoints(const DevicePoints&) = delete;
    DevicePoints& operator=(const DevicePoints&) = delete;
    std::vector<pDevice_Point>& all() { return points; }

private:
    std::vector<pDevice_Point> points;
};

}  // namespace

FrameOutcome runOnNode(int deviceNode, DeviceOperation* operation)
{
    const std::string wanted = "/dev/video" + std::to_string(deviceNode);
    const FrameOutcome outcome =
        runOnMatchingCamera([&wanted](const info_camera_os& info) { return wanted == info.device; }, operation);
    if (outcome == FrameOutcome::NoCamera)
        printf("Cannot detect any korvell camera!\n");
    return outcome;
}

bool runOnCameraAtNode(int deviceNode, DeviceOperation* operation)
{
    const FrameOutcome outcome = runOnNode(deviceNode, operation);
    if (operation != nullptr)
        actOnHeldSignal(operation->heldSignal());
    return frameResult(outcome);
}

FrameOutcome runOnMatchingCamera(const std::function<bool(const info_camera_os&)>& matches,
                                 DeviceOperation* operation)
{
    int count = -1;
    Camera_Count(&count);
    if (count <= 0)
        return FrameOutcome::NoCamera;
    DevicePoints points(count);
    for (pDevice_Point point : points.all()) {
        if (point == nullptr || point->p_device == nullptr)
            continue;
        auto info = std::make_unique<info_camera_os>();
        if (Camera_Get_information_Api(point, info.get()) != 0)
            continue;
        info->device[sizeof(info->device) - 1] = '\0';
        info->location[sizeof(info->location) - 1] = '\0';
        if (!matches(*info))
            continue;
        // The first match only: the set holds one camera per node, and an update that found
        // the camera again has replaced the set the other points refer to.
        return operation == nullptr || operation->run(point, *info) ? FrameOutcome::Done : FrameOutcome::Failed;
    }
    return FrameOutcome::NotFound;
}
