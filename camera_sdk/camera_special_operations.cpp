/*
 * Maps an operation code to a device operation and runs it on the camera at the given node.
 */
#include <memory>

#include "device_operations.h"
#include "korvell_camera.h"

bool cameraSpecailOprations(int deviceNode, std::string& path, int op)
{
    std::unique_ptr<DeviceOperation> operation;
    switch (op) {
    case 0:
        operation = std::make_unique<ReadCalibrationToFile>(path);
        break;
    case 1:
        operation = std::make_unique<CloseCamera>();
        break;
    case 2:
        operation = std::make_unique<UpdateFirmware>(path);
        break;
    case 3:
        operation = std::make_unique<WriteCalibration>(path);
        break;
    case 4:
        operation = std::make_unique<VersionString>(path);
        break;
    // Any other code leaves the pointer null, and runOnCameraAtNode is passed null.
    default:
        break;  // enumerates and releases only
    }
    // The operation object is destroyed when this function returns, after the run.
    return runOnCameraAtNode(deviceNode, operation.get());
}
