#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "chip_profile.h"
#include "stereo_camera.h"
#include "umockdev_camera.h"
#include "v4l2_capture_model.h"

namespace {

// The camera class with its capture device in reach, to look at what OpenCV delivers.
class CameraOnNode : public StereoCamera {
public:
    using StereoCamera::StereoCamera;
    cv::VideoCapture& capture() { return *m_capture; }
};

class StereoCapture : public ::testing::Test {
protected:
    StereoCapture() : chip(basicChipProfile(4, {})), pattern(sideBySideTestPattern())
    {
        UmockdevCameraSetup setup;
        setup.nodeNumber = 0;
        setup.chip = &chip;
        setup.frames = pattern;
        camera = std::make_unique<UmockdevCamera>(std::vector<UmockdevCameraSetup>{setup});
    }

    ChipModel chip;
    FrameSource pattern;
    std::unique_ptr<UmockdevCamera> camera;
};

// What the camera sent for a frame, decoded as OpenCV decodes YUYV.
cv::Mat sentFrame(const FrameSource& pattern, uint64_t sequence)
{
    cv::Mat rendered(800, 1856, CV_8UC3);
    pattern(sequence, rendered);
    std::vector<uint8_t> wire;
    bgrToYuyv(rendered, wire);
    cv::Mat decoded;
    cv::cvtColor(cv::Mat(800, 1856, CV_8UC2, wire.data()), decoded, cv::COLOR_YUV2BGR_YUYV);
    return decoded;
}

bool sameImage(const cv::Mat& a, const cv::Mat& b)
{
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0.0;
}

// The camera class opens /dev/video0 through OpenCV's V4L2 backend, maps the node's
// buffers and receives the side-by-side frames the camera sends, whole and in order (opening
// and sizing the device may take frames of their own before the first read).
TEST_F(StereoCapture, CameraClassCapturesSideBySideFramesThroughV4L2)
{
    CameraOnNode stereo(0);
    ASSERT_TRUE(stereo.isOpened());
    ASSERT_TRUE(stereo.setRawFrameSize(cv::Size(1856, 800)));
    cv::Mat first;
    ASSERT_TRUE(stereo.capture().read(first));
    ASSERT_EQ(first.size(), cv::Size(1856, 800));
    ASSERT_EQ(first.type(), CV_8UC3);
    uint64_t sequence = 0;
    while (sequence < 8 && !sameImage(first, sentFrame(pattern, sequence)))
        ++sequence;
    ASSERT_LT(sequence, 8u) << "the first frame read is none of the frames sent";
    for (int next = 0; next < 3; ++next) {
        cv::Mat frame;
        ASSERT_TRUE(stereo.capture().read(frame));
        ++sequence;
        EXPECT_TRUE(sameImage(frame, sentFrame(pattern, sequence))) << "frame " << sequence;
    }
    EXPECT_GE(camera->framesDelivered(0), sequence + 1);
}

}  // namespace
