// Writes the calibration loaded from the camera's flash to "output_camCalibParams.yaml".
// Status 1 when the flash gave no calibration (an earlier file is left as it is) or the file
// cannot be written.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "korvell_camera.h"

int main()
{
    KorvellCamera camera(std::string("stereo_camera_config.yaml"));
    if (!camera.isOpened()) exit(1);
    // Saving now would write a file of empty matrices over a good export.
    if (!camera.flashCalibrationLoaded()) {
        std::fprintf(stderr, "No calibration parameters were loaded from the camera's flash: "
                             "output_camCalibParams.yaml is not written\n");
        return 1;
    }
    if (!camera.startCapture(false, false)) return 1;
    usleep(100000);
    const bool saved = camera.saveCalibParams("output_camCalibParams.yaml");
    std::cout << camera.getSerialNumber() << " " << camera.getPosNumber() << std::endl;
    usleep(100000);
    camera.stopCapture();
    return saved ? 0 : 1;
}
