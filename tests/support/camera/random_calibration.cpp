/*
 * Draws random unified-model calibrations for a 928 x 800 half image, and rescales one for frames
 * of another size.
 */
#include "random_calibration.h"

#include <cmath>

#include <opencv2/calib3d.hpp>

FisheyeCalibration randomCalibration(cv::RNG& rng)
{
    FisheyeCalibration calibration;
    calibration.xi = rng.uniform(0.5, 2.0);

    // edgeRadius is the normalised radius of a ray 111 degrees off axis, sin/(cos + xi), so 464 /
    // edgeRadius puts that ray at the half width. For example, xi = 1 gives about 0.934 / 0.642 ≈
    // 1.45, so fx ≈ 319.
    const double edgeAngle = 111.0 * CV_PI / 180.0;
    const double edgeRadius = std::sin(edgeAngle) / (std::cos(edgeAngle) + calibration.xi);
    const double fx = 464.0 / edgeRadius * rng.uniform(0.95, 1.05);
    const double fy = fx * rng.uniform(0.98, 1.02);
    // rng.uniform(0, 2) on integers gives 0 or 1, which picks the sign; the magnitude stays
    // between 0.2 and 2, so skew is never zero.
    const double skew = (rng.uniform(0, 2) == 0 ? -1.0 : 1.0) * rng.uniform(0.2, 2.0);
    calibration.K = (cv::Mat_<double>(3, 3) << fx, skew, 464.0 + rng.uniform(-8.0, 8.0), 0, fy,
                     400.0 + rng.uniform(-8.0, 8.0), 0, 0, 1);
    calibration.D = (cv::Mat_<double>(1, 4) << rng.uniform(-0.1, 0.1), rng.uniform(-0.02, 0.02),
                     rng.uniform(-0.001, 0.001), rng.uniform(-0.001, 0.001));

    const cv::Mat rotationVector =
        (cv::Mat_<double>(3, 1) << rng.uniform(-0.05, 0.05), rng.uniform(-0.05, 0.05), rng.uniform(-0.05, 0.05));
    // A rotation vector of at most 0.05 rad per component becomes the 3x3 matrix R.
    cv::Rodrigues(rotationVector, calibration.R);
    return calibration;
}

FisheyeCalibration scaledCalibration(const FisheyeCalibration& calibration, double scale)
{
    FisheyeCalibration scaled = calibration;
    // Copying the struct shares each cv::Mat's data, so K is cloned to keep the input's K
    // unscaled; D and R stay shared.
    scaled.K = calibration.K.clone();
    // Rows 0 and 1 hold fx, s, cx, fy and cy; row 2 stays 0 0 1.
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 3; ++col) scaled.K.at<double>(row, col) *= scale;
    }
    return scaled;
}
