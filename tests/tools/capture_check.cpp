// A program that knows nothing of the emulation: it opens the camera at /dev/video0 with the
// camera class, captures a few side-by-side frames and reports what it got. The launcher's
// end-to-end check runs it unmodified.
#include <cstdio>

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

#include "stereo_camera.h"

namespace {
class Camera : public StereoCamera {
public:
    using StereoCamera::StereoCamera;
    bool read(cv::Mat& frame) { return m_capture && m_capture->read(frame); }
};
}  // namespace

int main()
{
    Camera camera(0);
    if (!camera.isOpened() || !camera.setRawFrameSize(cv::Size(1856, 800))) {
        printf("camera not opened\n");
        return 1;
    }
    cv::Mat frame;
    int captured = 0;
    for (int i = 0; i < 5; ++i) {
        if (!camera.read(frame) || frame.cols != 1856 || frame.rows != 800 || frame.type() != CV_8UC3)
            break;
        ++captured;
    }
    printf("captured %d frames of %dx%d\n", captured, frame.cols, frame.rows);
    return captured == 5 ? 0 : 1;
}
