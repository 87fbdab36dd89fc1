/*
 * Computes ground truth for the rig of StereoRig::instance() and scores measurements against it.
 * rigPixelDirection maps a pixel of the 464x400 rectified image to a unit viewing ray, long-lat
 * for depthmode 1 and pinhole otherwise; rigTrueDepth casts that ray from the origin through the
 * rig's distance(); rigLonglatDisparity predicts where each long-lat pixel lands in the second
 * camera. depthMapAccuracy and cloudMedianError turn depth maps and point clouds into relative
 * errors against these truths, summarised by medianOf.
 */
#include "rig_truth.h"

#include <algorithm>
#include <cmath>

#include "stereo_rig.h"

namespace {

constexpr double kPi = 3.141592653589793;

// These overloads let medianCloudError take plain points and PCL records alike.
const cv::Vec3f& positionOf(const cv::Vec3f& point) { return point; }
const cv::Vec3f& positionOf(const PCL& point) { return point.point; }

template <typename Point>
double medianCloudError(const std::vector<Point>& points)
{
    std::vector<double> errors;
    errors.reserve(points.size());
    for (const Point& point : points) {
        const cv::Vec3d p = positionOf(point);
        // The point's range and unit direction are compared with the rig's distance along that
        // same direction.
        const double range = cv::norm(p);
        errors.push_back(relativeError(range, StereoRig::instance().distance(cv::Vec3d(0, 0, 0), p / range)));
    }
    return medianOf(errors);
}

}  // namespace

const cv::Size kRigRectifiedSize(464, 400);

cv::Vec3d rigPixelDirection(int depthmode, int i, int j)
{
    const cv::Size rect = kRigRectifiedSize;
    if (depthmode == 1) {
        // span is 180/222 of pi, about 2.547 rad, centred on pi/2, so start is about 0.297 rad and
        // each column adds about 0.00549 rad.
        const double span = 180.0 / 222.0 * kPi, start = (kPi - span) / 2;
        const double theta = start + j * span / rect.width, phi = start + i * span / rect.height;
        return cv::Vec3d(-std::cos(theta), -std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi));
    }
    // tan(pi/4) is 1, so f is 232 pixels, a 90-degree horizontal view; centre column 231.5 is the
    // optical axis.
    const double f = rect.width / 2.0 / std::tan(kPi / 4);
    const cv::Vec3d ray((j - (rect.width / 2.0 - 0.5)) / f, (i - (rect.height / 2.0 - 0.5)) / f, 1.0);
    return ray / cv::norm(ray);
}

double rigTrueDepth(int depthmode, int i, int j)
{
    const cv::Vec3d direction = rigPixelDirection(depthmode, i, j);
    const double range = StereoRig::instance().distance(cv::Vec3d(0, 0, 0), direction);
    // Long-lat depth is the range along the ray; pinhole depth is its z component.
    return depthmode == 1 ? range : range * direction[2];
}

cv::Mat rigLonglatDisparity()
{
    // A long-lat column is an angle from the baseline (the rig's x axis) that grows evenly
    // along the row, the same for both cameras of the rectified pair.
    const auto angleOf = [](const cv::Vec3d& direction) { return std::acos(-direction[0] / cv::norm(direction)); };
    // Every ray is a unit vector with theta in [0, pi], so angleOf returns theta and step equals
    // span / 464.
    const double angle0 = angleOf(rigPixelDirection(1, 0, 0));
    const double step = angleOf(rigPixelDirection(1, 0, 1)) - angle0;
    const StereoRig& rig = StereoRig::instance();
    const cv::Vec3d second = rig.camera(1).centre;
    cv::Mat disparity(kRigRectifiedSize, CV_32FC1, cv::Scalar(0));
    for (int i = 0; i < disparity.rows; ++i) {
        for (int j = 0; j < disparity.cols; ++j) {
            const cv::Vec3d direction = rigPixelDirection(1, i, j);
            const double range = rig.distance(cv::Vec3d(0, 0, 0), direction);
            // Rays that hit nothing keep a disparity of 0.
            if (range <= 0) continue;
            // The hit point seen from the second camera's centre gives its fractional column
            // there; disparity is the column difference.
            const double secondColumn = (angleOf(direction * range - second) - angle0) / step;
            disparity.at<float>(i, j) = static_cast<float>(j - secondColumn);
        }
    }
    return disparity;
}

double medianOf(std::vector<double> values)
{
    // An empty list reads as a 100% error, as relativeError does for a non-positive truth.
    if (values.empty()) return 1.0;
    // Even counts give the upper median: {1, 2, 3, 4} yields index 2, the value 3.
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// Measured 1.1 against truth 1.0 gives 0.1.
double relativeError(double measured, double truth) { return truth > 0 ? std::abs(measured - truth) / truth : 1.0; }

DepthMapAccuracy depthMapAccuracy(const cv::Mat& depth, int depthmode)
{
    std::vector<double> errors;
    for (int i = 0; i < depth.rows; ++i) {
        for (int j = 0; j < depth.cols; ++j) {
            const float z = depth.at<float>(i, j);
            // Only positive depths count; zeros, negatives and NaN, which fails z > 0, are holes.
            if (z > 0) errors.push_back(relativeError(z, rigTrueDepth(depthmode, i, j)));
        }
    }
    // coverage is the share of pixels that hold a depth, 0 for an empty map.
    const double coverage = depth.total() ? static_cast<double>(errors.size()) / depth.total() : 0.0;
    return {coverage, medianOf(std::move(errors))};
}

double cloudMedianError(const std::vector<cv::Vec3f>& points) { return medianCloudError(points); }
double cloudMedianError(const std::vector<PCL>& points) { return medianCloudError(points); }
