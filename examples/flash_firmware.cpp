// Downloads a firmware image into the camera.
//   flash_firmware deviceNodeNumber pathto/firmware.bin
#include "korvell_camera.h"
#include "maintenance_tool.h"

int main(int argc, char** argv)
{
    return runMaintenanceTool(argc, argv, "Usage: %s deviceNodeNumber pathto/firmware.bin",
                              [](KorvellCamera& camera, const std::string& path, MaintenanceReport& report) {
                                  return camera.updateFirmware(path, report);
                              });
}
