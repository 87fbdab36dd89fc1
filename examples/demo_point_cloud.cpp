// Draws the camera's coloured point cloud in a 3D window; ends on Ctrl-C, SIGTERM or when the
// camera stops (closing the window only stops the drawing).
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <vector>

#include "camera_stop_watch.h"
#include "korvell_camera.h"
#include "draw_scene.h"
#include "scenewindow.h"
#include "stop_signal.h"

int main()
{
    installStopHandler();
    KorvellCamera camera(std::string("stereo_camera_config.yaml"));
    if (!camera.isOpened()) exit(1);
    if (!camera.startCapture(false, false)) return 1;
    camera.startStereoCompute();
    CameraStopWatch stopWatch(camera);
    std::cout << camera.getSerialNumber() << " " << camera.getPosNumber() << std::endl;

    std::unique_ptr<glwindow::SceneWindow> scene(new glwindow::SceneWindow(960, 720, "Panorama 3D Scene"));
    std::chrono::microseconds timestamp(0);
    while (camera.isOpened() && !killSignalFlag) {
        std::vector<PCL> cloud;
        if (!camera.getPointCloud(cloud, timestamp)) {
            usleep(1000);
            continue;
        }
        if (scene->gl_window.alive() && scene->start_draw()) {
            DrawScene(cloud);
            scene->finish_draw();
        }
    }
    stopWatch.finish();
    camera.stopStereoCompute();
    camera.stopCapture();
    scene.reset();
    return 0;
}
