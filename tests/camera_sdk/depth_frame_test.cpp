/*
 * Checks how ExposedCamera turns a disparity map into depth. In perspective mode (depthmode 2)
 * depth is focal length times baseline over disparity. In long-lat mode (1) it must match the
 * rig's true distance along each ray. The coloured overload reads the pair published through
 * whilePublishing, turns the image half round and takes its timestamp. prepareGeometry must run
 * before getDepthFrame so that the translation, the rectified matrix, the mode and the identity
 * tables are all set.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "exposed_camera.h"
#include "rig_truth.h"
#include "stereo_rig.h"

namespace {

// A camera with a 5 cm baseline and the perspective matrix of a 464 x 400 image with a
// 90 degree field of view (f = 232).
void prepareGeometry(ExposedCamera& camera, int depthmode)
{
    // The translation (30, 40, 0) has length 50, the 5 cm baseline that the depths below rest on.
    camera.m_translation = (cv::Mat_<double>(3, 1) << 30.0, 40.0, 0.0);
    camera.m_rectCameraMatrix = (cv::Mat_<double>(3, 3) << 232, 0, 231.5, 0, 232, 199.5, 0, 0, 1);
    camera.m_depthmode = depthmode;
    camera.installIdentityTables(cv::Size(464, 400));
}

}  // namespace

TEST(DepthFrameTest, PerspectiveDepthIsFocalTimesBaselineOverDisparity)
{
    ExposedCamera camera(0);
    prepareGeometry(camera, 2);
    const struct {
        const char* proves;
        float disparity;
        float depth;
    } cases[] = {
        {"23.2 pixels are half a metre", 23.2f, 0.5f},
        {"11.6 pixels are the far limit", 11.6f, 1.0f},
        {"beyond the far limit is 0", 11.5f, 0.0f},
        {"nearer than 5 cm is 0", 300.0f, 0.0f},
        {"a disparity of 0.05 or less has none", 0.05f, -1.0f},
        {"zero disparity has none", 0.0f, -1.0f},
        {"negative disparity has none", -1.0f, -1.0f},
    };
    for (const auto& c : cases) {
        // The map is three pixels wide, and only the middle one is read.
        cv::Mat disparity(1, 3, CV_32FC1, cv::Scalar(c.disparity)), depth;
        ASSERT_TRUE(camera.getDepthFrame(disparity, depth));
        EXPECT_NEAR(depth.at<float>(0, 1), c.depth, 1e-6) << c.proves;
    }
}

TEST(DepthFrameTest, LonglatDepthIsTheRigsDistanceAlongTheRay)
{
    // The disparity the rig's geometry gives each long-lat pixel; the depth map must give back
    // the rig's true distance along that pixel's ray wherever it lies inside [0.05, 1.0] m.
    ExposedCamera camera(0);
    prepareGeometry(camera, 1);
    // The baseline is set on x alone, from the rig's own figure in millimetres, so that depth is
    // computed with the same baseline that produced rigLonglatDisparity.
    camera.m_translation = (cv::Mat_<double>(3, 1) << StereoRig::instance().baselineMetres() * 1000, 0.0, 0.0);
    cv::Mat disparity = rigLonglatDisparity(), depth;
    ASSERT_TRUE(camera.getDepthFrame(disparity, depth));
    ASSERT_EQ(depth.size(), kRigRectifiedSize);
    int inRange = 0, tooFar = 0;
    // Every third row and column is sampled.
    for (int i = 0; i < depth.rows; i += 3) {
        for (int j = 0; j < depth.cols; j += 3) {
            const double truth = rigTrueDepth(1, i, j);
            const float z = depth.at<float>(i, j);
            // Pixels without disparity, and those within 1 mm of either limit, are skipped: float
            // rounding could put them on either side of the limit.
            if (disparity.at<float>(i, j) <= 0.05f || std::abs(truth - 1.0) < 1e-3 || std::abs(truth - 0.05) < 1e-3)
                continue;
            if (truth > 1.0) {
                EXPECT_EQ(z, 0.0f) << "beyond the far limit at (" << i << ", " << j << ")";
                ++tooFar;
            } else {
                EXPECT_NEAR(z, truth, 1e-4 * truth) << "at (" << i << ", " << j << ")";
                ++inRange;
            }
        }
    }
    // Both counts must be nonzero so that the in-range branch and the beyond-the-limit branch have
    // each really been exercised.
    EXPECT_GT(inRange, 1000) << "the rig's near surfaces are judged";
    EXPECT_GT(tooFar, 0) << "the rig's far wall is judged";
}

TEST(DepthFrameTest, ColouredImageIsTurnedAndDatedWithItsPair)
{
    ExposedCamera camera(0);
    prepareGeometry(camera, 2);
    cv::Mat disparity(4, 6, CV_32FC1, cv::Scalar(0));
    disparity.at<float>(0, 0) = 23.2f;  // 0.5 m, the nearest: blue
    disparity.at<float>(0, 1) = 11.6f;  // 1.0 m, the farthest: red
    disparity.at<float>(1, 0) = 11.5f;  // too far: black
    // The paired image is grey 9, and it must not show through in the coloured output.
    const cv::Mat first(4, 6, CV_8UC3, cv::Scalar(9, 9, 9));
    const std::chrono::microseconds published(123456789);
    cv::Mat image;
    std::chrono::microseconds timestamp(0);
    ASSERT_TRUE(camera.whilePublishing(first, disparity, published,
                                [&] { return camera.getDepthFrame(image, true, timestamp); }));
    EXPECT_EQ(timestamp, published);
    ASSERT_EQ(image.size(), disparity.size());
    // In the 4 x 6 image the half turn sends (i, j) to (3 - i, 5 - j), so (0, 1) lands at (3, 4)
    // and (1, 0) at (2, 5).
    EXPECT_EQ(image.at<cv::Vec3b>(3, 5), cv::Vec3b(255, 0, 0)) << "pixel (0, 0) after the half turn";
    EXPECT_EQ(image.at<cv::Vec3b>(3, 4), cv::Vec3b(0, 0, 255));
    EXPECT_EQ(image.at<cv::Vec3b>(2, 5), cv::Vec3b(0, 0, 0));
    // Counted over single bytes, the blue pixel and the red pixel give one nonzero byte each.
    // Every other pixel, including those with zero disparity, must be black.
    EXPECT_EQ(cv::countNonZero(image.reshape(1)), 2);
}

TEST(DepthFrameTest, EmptyPublishedDisparityGivesFalse)
{
    ExposedCamera camera(0);
    prepareGeometry(camera, 2);
    cv::Mat image;
    std::chrono::microseconds timestamp(0);
    EXPECT_FALSE(camera.whilePublishing(cv::Mat(), cv::Mat(), std::chrono::microseconds(1),
                                 [&] { return camera.getDepthFrame(image, true, timestamp); }));
    EXPECT_TRUE(image.empty()) << "the output is not touched";
}

// A disparity the float map cannot use is refused, not answered with a map of -1.
TEST(DepthFrameTest, FloatMapRefusesADisparityThatIsNotFloat)
{
    ExposedCamera camera(0);
    prepareGeometry(camera, 2);
    for (const int type : {CV_64FC1, CV_16SC1, CV_32FC3}) {
        SCOPED_TRACE(cv::typeToString(type));
        // The output starts as a 2 x 2 map of 5s, so the test can tell whether a refusal clears
        // it.
        cv::Mat disparity(4, 6, type, cv::Scalar::all(23.2)), depth(2, 2, CV_32FC1, cv::Scalar(5));
        EXPECT_FALSE(camera.getDepthFrame(disparity, depth));
        EXPECT_TRUE(depth.empty()) << "no stale map is left in the output";
    }
}
