// Depth maps and point clouds of the whole pipeline against the rig's true distances.
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "depth_color.h"
#include "exposed_camera.h"
#include "frame_patterns.h"
#include "rig_truth.h"

namespace {

struct Case {
    cv::Size raw;
    int depthmode;
};

std::string nameOf(const Case& c)
{
    return std::to_string(c.raw.width) + "x" + std::to_string(c.raw.height) +
           (c.depthmode == 1 ? " long-lat" : " perspective");
}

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
    ASSERT_EQ(depth.size(), kRigRectifiedSize);

    const DepthMapAccuracy accuracy = depthMapAccuracy(depth, GetParam().depthmode);
    const double coverage = accuracy.coverage, error = accuracy.medianError;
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
    const double bareError = cloudMedianError(bare);
    const double colouredError = cloudMedianError(coloured);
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
