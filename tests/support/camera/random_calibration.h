#ifndef KIT_TESTS_RANDOM_CALIBRATION_H
#define KIT_TESTS_RANDOM_CALIBRATION_H

#include <opencv2/core.hpp>

// The unified-model calibration of one fisheye camera, matrices of doubles.
struct FisheyeCalibration {
    cv::Mat K;  // 3x3 [fx s cx; 0 fy cy; 0 0 1]
    cv::Mat D;  // 1x4 k1 k2 p1 p2
    cv::Mat R;  // 3x3 rectifying rotation
    double xi;
};

// A plausible calibration for the 928 x 800 half image of a 1856 x 800 frame: xi from 0.5
// to 2, a focal length that puts 111 degrees off axis near the edge of the fisheye circle,
// a non-zero skew, mild distortion and a rotation of at most a few degrees.
FisheyeCalibration randomCalibration(cv::RNG& rng);

// The same camera on frames scaled by the given factor (rows 0 and 1 of K scaled).
FisheyeCalibration scaledCalibration(const FisheyeCalibration& calibration, double scale);

#endif
