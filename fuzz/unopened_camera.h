#ifndef KIT_FUZZ_UNOPENED_CAMERA_H
#define KIT_FUZZ_UNOPENED_CAMERA_H

#include <memory>

#include <opencv2/videoio.hpp>

#include "stereo_camera.h"

// A camera object on a capture device that never opens: the file readers run without a
// video device, and nothing logs below errors.
class UnopenedCamera : public StereoCamera {
public:
    UnopenedCamera() : StereoCamera(0, std::make_unique<cv::VideoCapture>()) { setLogLevel(-1); }
    ~UnopenedCamera() override = default;
};

#endif
