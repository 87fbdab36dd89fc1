// Shows the coloured depth image.
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include <opencv2/highgui.hpp>

#include "camera_stop_watch.h"
#include "korvell_camera.h"
#include "stop_signal.h"

int main()
{
    installStopHandler();
    KorvellCamera camera(std::string("stereo_camera_config.yaml"));
    if (!camera.isOpened()) exit(1);
    if (!camera.startCapture(false, false)) return 1;
    camera.startStereoCompute();
    // Made after compute has started, so a stop signal while getDepthFrame waits stops compute and
    // then capture, letting the getter return.
    CameraStopWatch stopWatch(camera);

    cv::Mat depth;
    std::chrono::microseconds timestamp(0);
    while (camera.isOpened() && !killSignalFlag) {
        // On a false return the loop sleeps 1 ms and asks again, checking the camera and the stop
        // flag each time.
        if (!camera.getDepthFrame(depth, true, timestamp)) {
            usleep(1000);
            continue;
        }
        if (!depth.empty()) cv::imshow("KorvellCamera-Depth", depth);
        if ((cv::waitKey(10) & 0xFF) == 27) break;
    }
    // Waits for any stop the watch thread is making, so the two stops below never run alongside
    // it.
    stopWatch.finish();
    camera.stopStereoCompute();
    camera.stopCapture();
    return 0;
}
