/*
 * Opens the camera from "trans_rect_config.yaml", starts capture with the chosen export and keeps
 * pulling rectified pairs to feed it until the camera closes, a stop signal arrives or Escape is
 * pressed. The stop watch ends capture on a signal even while the getter waits, and finish runs
 * before the program's own stopCapture.
 */
#include "export_demo.h"

#include <unistd.h>

#include <cstdlib>

#include <opencv2/highgui.hpp>

#include "camera_stop_watch.h"
#include "korvell_camera.h"
#include "stop_signal.h"

int runExportDemo(bool transmit, bool shareMemory, const std::string& networkPrefix)
{
    installStopHandler();
    KorvellCamera camera(std::string("trans_rect_config.yaml"));
    if (!camera.isOpened()) exit(1);
    if (!networkPrefix.empty()) camera.setStreamNetworkPrefix(networkPrefix);
    if (!camera.startCapture(transmit, shareMemory)) return 1;
    CameraStopWatch stopWatch(camera);
    usleep(500000);

    // The getter also feeds the camera's stream in the modes that send rectified frames.
    cv::Mat left, right;
    while (camera.isOpened() && !killSignalFlag) {
        if (!camera.getRectStereoFrame(left, right)) {
            usleep(1000);
            continue;
        }
        if ((cv::waitKey(10) & 0xFF) == 27) break;
    }
    stopWatch.finish();
    camera.stopCapture();
    return 0;
}
