// Writes the calibration loaded from the camera's flash to "output_camCalibParams.yaml".
#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "korvell_camera.h"

int main()
{
    KorvellCamera camera(std::string("stereo_camera_config.yaml"));
    if (!camera.isOpened()) exit(1);
    camera.startCapture(false, false);
    usleep(100000);
    camera.saveCalibParams("output_camCalibParams.yaml");
    std::cout << camera.getSerialNumber() << " " << camera.getPosNumber() << std::endl;
    usleep(100000);
    camera.stopCapture();
    return 0;
}
