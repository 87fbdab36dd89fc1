// A program that dies abruptly while the camera serves its frames: it starts the camera class's
// capture on /dev/video0 and, once frames come, aborts while the capture thread goes on asking
// for the next one. Whatever runs the camera must outlive such an end and report it as it was.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <opencv2/core.hpp>

#include "stereo_camera.h"

int main()
{
    StereoCamera camera(0);
    if (!camera.isOpened() || !camera.setRawFrameSize(cv::Size(1856, 800)) || !camera.startCapture(false, false)) {
        printf("camera not opened\n");
        return 1;
    }
    cv::Mat frame;
    std::chrono::microseconds timestamp{};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int frames = 0;
    while (frames < 3 && std::chrono::steady_clock::now() < deadline) {
        if (camera.getRawFrame(frame, timestamp))
            ++frames;
    }
    if (frames < 3) {
        printf("no frames came\n");
        return 1;
    }
    // The end is meant to be abrupt, not to leave a core file behind.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    abort();
}
