// Shows the camera's raw side-by-side frame with its two halves swapped.
//   demo_raw_frame [deviceNode [width height [fps]]]
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>

#include <opencv2/highgui.hpp>

#include "camera_stop_watch.h"
#include "korvell_camera.h"
#include "program_args.h"
#include "stop_signal.h"
#include "unopened_camera.h"

int main(int argc, char** argv)
{
    FrameArguments frame;
    std::string error;
    // Bad arguments end the program before the stop handler is installed or the camera is opened.
    if (!readFrameArguments(argumentsOf(argc, argv), frame, error)) return refuseArguments(argv[0], error);
    installStopHandler();

    KorvellCamera camera(frame.deviceNode);
    if (!camera.isOpened()) exitUnopened(camera);
    camera.setRawFrameSize(frame.size);
    camera.setRawFrameRate(frame.fps);
    std::cout << "Device Position Number:" << camera.getPosNumber() << std::endl;
    if (!camera.startCapture(false, false)) return 1;
    CameraStopWatch stopWatch(camera);

    cv::Mat raw;
    std::chrono::microseconds timestamp(0);
    while (camera.isOpened() && !killSignalFlag) {
        if (!camera.getRawFrame(raw, timestamp)) {
            usleep(1000);
            continue;
        }
        // Example: a frame 2560 wide gives half 1280, left columns 0 to 1279 and right 1280 to
        // 2559; with an odd width the last column is dropped.
        const int half = raw.cols / 2;
        // Both halves are cloned because hconcat writes into raw, whose pixels the two regions
        // would otherwise share while being read.
        const cv::Mat left = raw(cv::Rect(0, 0, half, raw.rows)).clone();
        const cv::Mat right = raw(cv::Rect(half, 0, half, raw.rows)).clone();
        cv::hconcat(right, left, raw);
        cv::imshow("KorvellCamera_Left-Right", raw);
        if ((cv::waitKey(10) & 0xFF) == 27) break;
    }
    // Ends the watch first, waiting for any stop it has begun, so stopCapture below never runs
    // alongside the watch thread's.
    stopWatch.finish();
    camera.stopCapture();
    return 0;
}
