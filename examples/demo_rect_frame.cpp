// Shows the rectified pair, left then right, turned by 180 degrees.
//   demo_rect_frame [deviceNode [width height [fps]]]   (the node of the configuration is used)
#include <unistd.h>

#include <cstdlib>

#include <opencv2/highgui.hpp>

#include "camera_stop_watch.h"
#include "korvell_camera.h"
#include "program_args.h"
#include "stop_signal.h"

int main(int argc, char** argv)
{
    FrameArguments frame;
    std::string error;
    // The device node argument is accepted but not used; the camera comes from the configuration
    // file.
    if (!readFrameArguments(argumentsOf(argc, argv), frame, error, DeviceNodeArgument::Unused))
        return refuseArguments(argv[0], error);
    installStopHandler();

    KorvellCamera camera(std::string("stereo_camera_config.yaml"));
    if (!camera.isOpened()) exit(1);
    camera.setRawFrameSize(frame.size);
    camera.setRawFrameRate(frame.fps);
    // Each rectified image is a quarter of the raw width and half its height; for example, a raw
    // size of 2560 by 800 gives 640 by 400.
    camera.setRectFrameSize(cv::Size(frame.size.width >> 2, frame.size.height >> 1));
    if (!camera.startCapture(false, false)) return 1;
    CameraStopWatch stopWatch(camera);
    usleep(500000);

    cv::Mat left, right, pair;
    while (camera.isOpened() && !killSignalFlag) {
        if (!camera.getRectStereoFrame(left, right)) {
            usleep(1000);
            continue;
        }
        cv::hconcat(left, right, pair);
        // Flip code -1 mirrors both axes, a turn of 180 degrees, so the right image ends up on the
        // left of the window.
        cv::flip(pair, pair, -1);
        cv::imshow("Longlat_Rect", pair);
        if ((cv::waitKey(10) & 0xFF) == 27) break;
    }
    // Ends the watch before the program's own stop so the two never run at once.
    stopWatch.finish();
    camera.stopCapture();
    return 0;
}
