// The kit's end-to-end check until the camera programs exist: a camera object is
// built from a configuration file, asks its device for the configured mode, and
// writes a configuration that a second object reads back to the same settings.
#include <gtest/gtest.h>

#include "exposed_camera.h"
#include "temp_dir.h"

TEST(EndToEndTest, ConfigurationFileDrivesCameraObject)
{
    TempDir dir;
    ExposedCamera first(1);
    ASSERT_TRUE(first.setRawFrameSize(cv::Size(928, 400)));
    ASSERT_TRUE(first.setRawFrameRate(20));
    ASSERT_TRUE(first.setRectFrameSize(cv::Size(232, 200)));
    const std::string path = dir.file("stereo_camera_config.yaml");
    ASSERT_TRUE(first.saveConfig(path));

    ExposedCamera second(path);
    ASSERT_TRUE(second.isOpened());
    EXPECT_EQ(second.getDeviceNode(), 1);
    EXPECT_EQ(second.getRawFrameSize(), cv::Size(928, 400));
    EXPECT_EQ(second.m_rectFrameSize, cv::Size(232, 200));
    EXPECT_EQ(second.m_fisheyeRadius, 232);
    const std::vector<std::pair<int, double>> expected = {
        {cv::CAP_PROP_FRAME_WIDTH, 928}, {cv::CAP_PROP_FRAME_HEIGHT, 400}, {cv::CAP_PROP_FPS, 20}};
    EXPECT_EQ(second.device()->requests(), expected);
}
