#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <thread>

#include "exposed_camera.h"

namespace {

constexpr double kPi = 3.141592653589793;

// A camera with a 5 cm baseline and the perspective matrix of a 464 x 400 image with a
// 90 degree field of view (f = 232).
void prepareGeometry(ExposedCamera& camera, int depthmode)
{
    camera.m_translation = (cv::Mat_<double>(3, 1) << 30.0, 40.0, 0.0);
    camera.m_rectCameraMatrix = (cv::Mat_<double>(3, 3) << 232, 0, 231.5, 0, 232, 199.5, 0, 0, 1);
    camera.m_depthmode = depthmode;
    camera.installIdentityTables(cv::Size(464, 400));
}

// Runs the getter while the test publishes the same frame until the getter has taken one.
template <typename Getter>
bool whilePublishing(ExposedCamera& camera, const cv::Mat& first, const cv::Mat& disparity,
                     std::chrono::microseconds timestamp, Getter getter)
{
    camera.m_computing = true;
    std::future<bool> result = std::async(std::launch::async, getter);
    while (result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        camera.publishComputeFrame(first, disparity, timestamp);
        std::this_thread::yield();
    }
    camera.m_computing = false;
    return result.get();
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
        cv::Mat disparity(1, 3, CV_32FC1, cv::Scalar(c.disparity)), depth;
        ASSERT_TRUE(camera.getDepthFrame(disparity, depth));
        EXPECT_NEAR(depth.at<float>(0, 1), c.depth, 1e-6) << c.proves;
    }
}

TEST(DepthFrameTest, LonglatDepthIsTheDistanceAlongTheRayFromTheSpannedAngles)
{
    // Columns of a W wide long-lat image look at start + j * span / W from the baseline,
    // span = 180/222 pi, start = (pi - span) / 2; the distance follows the law of sines.
    ExposedCamera camera(0);
    prepareGeometry(camera, 1);
    const int width = 464;
    const double span = 180.0 / 222.0 * kPi, start = (kPi - span) / 2;
    for (float d : {8.0f, 8.0625f, 8.03f, 20.5f}) {
        cv::Mat disparity(1, width, CV_32FC1, cv::Scalar(d)), depth;
        ASSERT_TRUE(camera.getDepthFrame(disparity, depth));
        for (int j : {40, 232, 400}) {
            const double expected = 0.05 * std::sin(start + (j - d) * span / width) / std::sin(d * span / width);
            const float z = depth.at<float>(0, j);
            if (expected > 1.0 || expected < 0.05) {
                EXPECT_EQ(z, 0.0f) << "outside the range, d " << d << ", column " << j;
            } else {
                EXPECT_NEAR(z, expected, 1e-5 * expected) << "d " << d << ", column " << j;
            }
        }
    }
}

TEST(DepthFrameTest, ColouredImageIsTurnedAndDatedWithItsPair)
{
    ExposedCamera camera(0);
    prepareGeometry(camera, 2);
    cv::Mat disparity(4, 6, CV_32FC1, cv::Scalar(0));
    disparity.at<float>(0, 0) = 23.2f;  // 0.5 m, the nearest: blue
    disparity.at<float>(0, 1) = 11.6f;  // 1.0 m, the farthest: red
    disparity.at<float>(1, 0) = 11.5f;  // too far: black
    const cv::Mat first(4, 6, CV_8UC3, cv::Scalar(9, 9, 9));
    const std::chrono::microseconds published(123456789);
    cv::Mat image;
    std::chrono::microseconds timestamp(0);
    ASSERT_TRUE(whilePublishing(camera, first, disparity, published,
                                [&] { return camera.getDepthFrame(image, true, timestamp); }));
    EXPECT_EQ(timestamp, published);
    ASSERT_EQ(image.size(), disparity.size());
    EXPECT_EQ(image.at<cv::Vec3b>(3, 5), cv::Vec3b(255, 0, 0)) << "pixel (0, 0) after the half turn";
    EXPECT_EQ(image.at<cv::Vec3b>(3, 4), cv::Vec3b(0, 0, 255));
    EXPECT_EQ(image.at<cv::Vec3b>(2, 5), cv::Vec3b(0, 0, 0));
    EXPECT_EQ(cv::countNonZero(image.reshape(1)), 2);
}

TEST(DepthFrameTest, EmptyPublishedDisparityGivesFalse)
{
    ExposedCamera camera(0);
    prepareGeometry(camera, 2);
    cv::Mat image;
    std::chrono::microseconds timestamp(0);
    EXPECT_FALSE(whilePublishing(camera, cv::Mat(), cv::Mat(), std::chrono::microseconds(1),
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
        cv::Mat disparity(4, 6, type, cv::Scalar::all(23.2)), depth(2, 2, CV_32FC1, cv::Scalar(5));
        EXPECT_FALSE(camera.getDepthFrame(disparity, depth));
        EXPECT_TRUE(depth.empty()) << "no stale map is left in the output";
    }
}
