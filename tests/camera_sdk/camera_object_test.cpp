/*
 * Checks the camera object before and without a configuration file: what each constructor opens,
 * the defaults, and how the setters store values and forward rate and size to the device.
 * ExposedCamera gives the tests its members and the device's list of requests, so each test can
 * read both what the camera keeps and what it asked the device for.
 */
#include <gtest/gtest.h>

#include <string>

#include "exposed_camera.h"
#include "output_capture.h"

namespace {

// The exact text a refused raw frame size prints, escape sequences included; both tests that
// refuse a size compare the whole captured output with it.
const std::string kSizeError = "\033[1m\033[31m[StereoCamera][ERROR] Image size must be 1856×800 or 928×400!\n\033[0m";

}  // namespace

TEST(CameraObjectTest, ConstructionByNodeOpensOnlyWhenDeviceDoes)
{
    ExposedCamera opened(2, true);
    EXPECT_TRUE(opened.isOpened());
    EXPECT_EQ(opened.getDeviceNode(), 2);
    EXPECT_TRUE(opened.device()->requests().empty()) << "the node constructor leaves the device in its own mode";

    ExposedCamera closed(2, false);
    EXPECT_FALSE(closed.isOpened());
}

TEST(CameraObjectTest, DefaultsBeforeAnyConfiguration)
{
    ExposedCamera camera(0);
    EXPECT_EQ(camera.getLogLevel(), 1);
    EXPECT_EQ(camera.getPosNumber(), 0);
    EXPECT_EQ(camera.getSerialNumber(), 0);
    EXPECT_EQ(camera.getRawFrameRate(), 30.0f);
    EXPECT_EQ(camera.getRawFrameSize(), cv::Size(0, 0));
    EXPECT_EQ(camera.m_fisheyeRadius, 0);
}

TEST(CameraObjectTest, SettersOnOpenedAndUnopenedCamera)
{
    // The same setters run once with a device that opens and once with one that does not, and
    // every check below must pass either way.
    for (bool deviceOpens : {true, false}) {
        SCOPED_TRACE(deviceOpens ? "opened" : "unopened");
        ExposedCamera camera(0, deviceOpens);

        EXPECT_TRUE(camera.setPosNumber(3));
        EXPECT_EQ(camera.getPosNumber(), 3);
        EXPECT_TRUE(camera.setSerialNumber(123456));
        EXPECT_EQ(camera.getSerialNumber(), 123456);
        EXPECT_TRUE(camera.setRectFrameSize(cv::Size(464, 400)));
        EXPECT_FALSE(camera.setRectFrameSize(cv::Size(0, 400)));

        // A device object exists either way, so rate and size requests reach it.
        EXPECT_TRUE(camera.setRawFrameRate(15));
        EXPECT_EQ(camera.getRawFrameRate(), 15.0f);
        EXPECT_TRUE(camera.setRawFrameSize(cv::Size(928, 400)));
        EXPECT_EQ(camera.getRawFrameSize(), cv::Size(928, 400));
        // The fisheye radius follows the raw width: 928 gives 232, as 1856 gives 464 further down.
        EXPECT_EQ(camera.m_fisheyeRadius, 232);
        const std::vector<std::pair<int, double>> expected = {
            {cv::CAP_PROP_FPS, 15}, {cv::CAP_PROP_FRAME_WIDTH, 928}, {cv::CAP_PROP_FRAME_HEIGHT, 400}};
        // Requests are recorded in call order, so the rate comes first here, then width before
        // height.
        EXPECT_EQ(camera.device()->requests(), expected);
    }
}

TEST(CameraObjectTest, UnsupportedRawSizeIsRefusedAndKeepsOldSize)
{
    ExposedCamera camera(0);
    ASSERT_TRUE(camera.setRawFrameSize(cv::Size(1856, 800)));
    // 1920 x 1080 and 0 x 0 match neither size, and 928 x 800 pairs the small width with the large
    // height, so each is refused on its own.
    for (cv::Size size : {cv::Size(1920, 1080), cv::Size(928, 800), cv::Size(0, 0)}) {
        OutputCapture capture;
        EXPECT_FALSE(camera.setRawFrameSize(size));
        capture.finish();
        EXPECT_EQ(capture.out(), kSizeError);
        EXPECT_EQ(camera.getRawFrameSize(), cv::Size(1856, 800));
        EXPECT_EQ(camera.m_fisheyeRadius, 464);
    }
}

TEST(CameraObjectTest, WithoutDeviceSettersStoreButReportFalse)
{
    OutputCapture capture;
    ExposedCamera camera(std::string("/nonexistent/config.yaml"));
    capture.finish();
    ASSERT_FALSE(camera.hasDevice());

    EXPECT_FALSE(camera.setRawFrameRate(10));
    EXPECT_EQ(camera.getRawFrameRate(), 10.0f);
    EXPECT_FALSE(camera.setRawFrameSize(cv::Size(928, 400)));
    EXPECT_EQ(camera.getRawFrameSize(), cv::Size(928, 400));
    EXPECT_EQ(camera.m_fisheyeRadius, 232);
}

TEST(CameraObjectTest, NegativeLogLevelIsStoredButLoggerKeepsItsLevel)
{
    ExposedCamera camera(0);
    EXPECT_FALSE(camera.setLogLevel(-1));
    EXPECT_EQ(camera.getLogLevel(), -1);
    OutputCapture capture;
    // Setting -1 returned false but the stored level reads -1; the size error still prints, so the
    // logger was not silenced by it.
    camera.setRawFrameSize(cv::Size(1, 1));
    capture.finish();
    EXPECT_EQ(capture.out(), kSizeError);
    EXPECT_TRUE(camera.setLogLevel(2));
}
