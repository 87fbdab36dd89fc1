// Depth maps and point clouds of the whole pipeline against the rig's true distances.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>

#include "depth_color.h"
#include "exposed_camera.h"
#include "frame_patterns.h"
#include "stereo_rig.h"

namespace {

constexpr double kPi = 3.141592653589793;
const cv::Size kRect(464, 400);

struct Case {
    cv::Size raw;
    int depthmode;
};

std::string nameOf(const Case& c)
{
    return std::to_string(c.raw.width) + "x" + std::to_string(c.raw.height) +
           (c.depthmode == 1 ? " long-lat" : " perspective");
}

// Direction, in the rectified frame of the first camera, that a pixel of the rectified
// images looks along; built from the two geometries' definitions.
cv::Vec3d pixelDirection(int depthmode, int i, int j)
{
    if (depthmode == 1) {
        const double span = 180.0 / 222.0 * kPi, start = (kPi - span) / 2;
        const double theta = start + j * span / kRect.width, phi = start + i * span / kRect.height;
        return cv::Vec3d(-std::cos(theta), -std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi));
    }
    const double f = kRect.width / 2.0 / std::tan(kPi / 4);
    const cv::Vec3d ray((j - (kRect.width / 2.0 - 0.5)) / f, (i - (kRect.height / 2.0 - 0.5)) / f, 1.0);
    return ray / cv::norm(ray);
}

// What the depth map should hold at a pixel: the distance along the ray in long-lat images,
// the depth along the optical axis in perspective ones.
double trueDepth(int depthmode, int i, int j)
{
    const cv::Vec3d direction = pixelDirection(depthmode, i, j);
    const double range = StereoRig::instance().distance(cv::Vec3d(0, 0, 0), direction);
    return depthmode == 1 ? range : range * direction[2];
}

double median(std::vector<double> values)
{
    if (values.empty()) return 1.0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

double relativeError(double measured, double truth) { return truth > 0 ? std::abs(measured - truth) / truth : 1.0; }

// Median relative error of points against the distance the rig has along each point's ray.
template <typename Point>
double cloudMedianError(const std::vector<Point>& points, const cv::Vec3f& (*position)(const Point&))
{
    std::vector<double> errors;
    for (const Point& point : points) {
        const cv::Vec3d p = position(point);
        const double range = cv::norm(p);
        errors.push_back(relativeError(range, StereoRig::instance().distance(cv::Vec3d(0, 0, 0), p / range)));
    }
    return median(errors);
}

const cv::Vec3f& barePosition(const cv::Vec3f& point) { return point; }
const cv::Vec3f& colouredPosition(const PCL& point) { return point.point; }

class DepthAccuracyTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        prepareRigCamera(camera, GetParam().raw, 0);
        camera.m_depthmode = GetParam().depthmode;
        ASSERT_TRUE(camera.startCapture(false, false));
        ASSERT_TRUE(camera.startStereoCompute());
    }
    void TearDown() override
    {
        camera.stopStereoCompute();
        camera.stopCapture();
    }

    ExposedCamera camera{0};
};

}  // namespace

TEST_P(DepthAccuracyTest, FloatDepthMapMatchesTheTruth)
{
    cv::Mat first, disparity, depth;
    std::chrono::microseconds timestamp(0);
    ASSERT_TRUE(camera.nextComputeFrame(first, disparity, timestamp));
    ASSERT_TRUE(camera.getDepthFrame(disparity, depth));
    ASSERT_EQ(depth.size(), kRect);

    std::vector<double> errors;
    for (int i = 0; i < depth.rows; ++i) {
        for (int j = 0; j < depth.cols; ++j) {
            const float z = depth.at<float>(i, j);
            if (z > 0) errors.push_back(relativeError(z, trueDepth(GetParam().depthmode, i, j)));
        }
    }
    const double coverage = static_cast<double>(errors.size()) / depth.total();
    const double error = median(errors);
    std::cout << "[ rig      ] " << nameOf(GetParam()) << ": depth map coverage " << coverage * 100
              << " %, median relative error " << error * 100 << " %" << std::endl;
    RecordProperty("coverage_percent", std::to_string(coverage * 100));
    EXPECT_LT(error, 0.03);
    EXPECT_GT(coverage, 0.2) << "too few pixels with a depth to judge";
}

TEST_P(DepthAccuracyTest, PointCloudsMatchTheTruth)
{
    std::vector<cv::Vec3f> bare;
    std::vector<PCL> coloured;
    std::chrono::microseconds timestamp(0);
    ASSERT_TRUE(camera.getPointCloud(bare, timestamp));
    ASSERT_TRUE(camera.getPointCloud(coloured, timestamp));
    const double bareError = cloudMedianError<cv::Vec3f>(bare, barePosition);
    const double colouredError = cloudMedianError<PCL>(coloured, colouredPosition);
    std::cout << "[ rig      ] " << nameOf(GetParam()) << ": " << bare.size() << " bare points, median error "
              << bareError * 100 << " %; " << coloured.size() << " coloured points, median error "
              << colouredError * 100 << " %" << std::endl;
    EXPECT_LT(bareError, 0.03);
    EXPECT_LT(colouredError, 0.03);
    EXPECT_GT(bare.size(), 500u);
    EXPECT_GT(coloured.size(), 500u);
}

TEST_P(DepthAccuracyTest, ColouredDepthImageIsTheFloatMapThroughTheColourMap)
{
    // The rig's frame never changes, so consecutive disparities are the same.
    cv::Mat first, disparity, depth, image;
    std::chrono::microseconds timestamp(0);
    ASSERT_TRUE(camera.nextComputeFrame(first, disparity, timestamp));
    ASSERT_TRUE(camera.getDepthFrame(image, true, timestamp));
    ASSERT_TRUE(camera.getDepthFrame(disparity, depth));
    ASSERT_EQ(image.size(), depth.size());
    cv::flip(image, image, -1);

    // The colour range is the range of the distances clamped to [0.05, 1.0].
    double low, high;
    cv::minMaxLoc(depth, &low, &high, nullptr, nullptr, depth > 0);
    const bool anyTooFar = cv::countNonZero((depth == 0) & (disparity > 0.05f)) > 0;
    bool matchedSomeRange = false;
    for (float smallest : {0.05f, static_cast<float>(low)}) {
        for (float largest : {1.0f, static_cast<float>(high)}) {
            if (!anyTooFar && largest == 1.0f && high != 1.0) continue;
            int mismatches = 0;
            for (int i = 0; i < depth.rows; ++i) {
                for (int j = 0; j < depth.cols; ++j) {
                    const float z = depth.at<float>(i, j);
                    const cv::Vec3b expected = z > 0 ? cv::Vec3b(getclolor(smallest, largest, z)) : cv::Vec3b(0, 0, 0);
                    if (image.at<cv::Vec3b>(i, j) != expected) ++mismatches;
                }
            }
            matchedSomeRange = matchedSomeRange || mismatches == 0;
        }
    }
    EXPECT_TRUE(matchedSomeRange);
}

INSTANTIATE_TEST_SUITE_P(BothShapesBothModes, DepthAccuracyTest,
                         ::testing::Values(Case{cv::Size(1856, 800), 1}, Case{cv::Size(1856, 800), 2},
                                           Case{cv::Size(928, 400), 1}, Case{cv::Size(928, 400), 2}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::to_string(info.param.raw.width) +
                                    (info.param.depthmode == 1 ? "Longlat" : "Perspective");
                         });
