/*
 * Builds test frames and readies an ExposedCamera to serve them: seeded random frames, a reference
 * fisheye mask, and device setups feeding either the rig's side-by-side frame or numbered frames.
 */
#include "frame_patterns.h"

#include <cmath>

#include "exposed_camera.h"
#include "stereo_rig.h"

cv::Mat numberedFrame(cv::Size rawSize, int index)
{
    cv::Mat frame(rawSize, CV_8UC3);
    // The seed depends only on the index, so a given index always yields the same frame.
    cv::RNG rng(static_cast<uint64_t>(index) + 1);
    rng.fill(frame, cv::RNG::UNIFORM, 0, 256);
    return frame;
}

cv::Mat maskedByDefinition(const cv::Mat& half, int radius)
{
    cv::Mat out = half.clone();
    const int cx = half.cols >> 1, cy = half.rows >> 1;
    for (int i = 0; i < half.rows; ++i) {
        for (int j = 0; j < half.cols; ++j) {
            const double dx = j - cx, dy = i - cy;
            // Inside when the row's half chord (truncated) reaches the column.
            const double rest = static_cast<double>(radius) * radius - dy * dy;
            // With radius 3 and dy 2, rest is 5 and the half chord truncates to 2, so only columns
            // with |dx| up to 2 stay.
            const bool inside = rest >= 0 && std::abs(dx) <= static_cast<int>(std::sqrt(static_cast<float>(rest)));
            if (!inside) out.at<cv::Vec3b>(i, j) = cv::Vec3b(0, 0, 0);
        }
    }
    return out;
}

void prepareRigCamera(ExposedCamera& camera, cv::Size rawSize, double fps)
{
    const StereoRig& rig = StereoRig::instance();
    camera.setRawFrameSize(rawSize);
    camera.setRectFrameSize(cv::Size(464, 400));
    camera.installCalibration(rig.calibration(false), rig.calibration(true));
    const cv::Mat frame = rig.frame(rawSize).sideBySide;
    // Every index the device asks for gets the same captured rig frame.
    camera.device()->setFrameGenerator([frame](int) { return frame; });
    camera.device()->setFrameRate(fps);
}

void prepareNumberedCamera(ExposedCamera& camera, cv::Size rawSize, double fps)
{
    camera.setRawFrameSize(rawSize);
    camera.device()->setFrameGenerator([rawSize](int index) { return numberedFrame(rawSize, index); });
    camera.device()->setFrameRate(fps);
}
