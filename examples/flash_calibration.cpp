// Writes a calibration file into the camera's flash.
//   flash_calibration deviceNodeNumber pathto/calibration.yaml
#include "korvell_camera.h"
#include "maintenance_tool.h"

int main(int argc, char** argv)
{
    return runMaintenanceTool(argc, argv, "Usage: %s deviceNodeNumber pathto/calibration.yaml",
                              [](KorvellCamera& camera, const std::string& path, MaintenanceReport& report) {
                                  return camera.updateCalibParams2Flash(path, report);
                              });
}
