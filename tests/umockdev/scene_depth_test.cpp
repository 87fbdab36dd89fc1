// The stereo core on the real capture path: the camera class films the synthetic rig through
// OpenCV's V4L2 backend on the emulated /dev/video0 and its depth matches the rig's truth.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <vector>

#include "chip_profile.h"
#include "frame_source_registry.h"
#include "rig_truth.h"
#include "stereo_rig.h"
#include "umockdev_camera.h"
#include "watched_camera.h"

namespace {

class SceneDepth : public ::testing::Test {
protected:
    SceneDepth() : chip(basicChipProfile(4, {}))
    {
        UmockdevCameraSetup setup;
        setup.nodeNumber = 0;
        setup.chip = &chip;
        setup.frames = frameSourceNamed("scene");
        camera = std::make_unique<UmockdevCamera>(std::vector<UmockdevCameraSetup>{setup});
    }

    ChipModel chip;
    std::unique_ptr<UmockdevCamera> camera;
};

// Opened on /dev/video0 as a robot program opens it, calibrated with the rig's calibration,
// the camera computes depth maps, coloured depth images and point clouds from the frames the
// emulated camera sends, as accurate as from frames handed over in memory; both loops stop.
TEST_F(SceneDepth, CameraClassComputesTheRigsDepthFromTheEmulatedNode)
{
    ASSERT_TRUE(frameSourceNamed("scene")) << "the launcher's scene frames are registered";
    const StereoRig& rig = StereoRig::instance();
    WatchedCamera stereo(0);
    ASSERT_TRUE(stereo.isOpened());
    ASSERT_TRUE(stereo.setRawFrameSize(cv::Size(1856, 800)));
    ASSERT_TRUE(stereo.setRectFrameSize(kRigRectifiedSize));
    ASSERT_TRUE(stereo.setCalibParams(rig.calibration(false), false));
    ASSERT_TRUE(stereo.setCalibParams(rig.calibration(true), true));
    ASSERT_TRUE(stereo.startCapture(false, false));
    ASSERT_TRUE(stereo.startStereoCompute());

    std::chrono::microseconds timestamp(0);
    cv::Mat image;
    ASSERT_TRUE(stereo.getDepthFrame(image, true, timestamp));
    EXPECT_EQ(image.size(), kRigRectifiedSize);
    EXPECT_EQ(image.type(), CV_8UC3);
    EXPECT_GT(cv::countNonZero(image.reshape(1)), 0) << "the coloured depth image shows something";

    cv::Mat first, disparity, depth;
    ASSERT_TRUE(stereo.nextComputeFrame(first, disparity, timestamp));
    ASSERT_TRUE(stereo.getDepthFrame(disparity, depth));
    ASSERT_EQ(depth.size(), kRigRectifiedSize);
    const DepthMapAccuracy accuracy = depthMapAccuracy(depth, 1);

    std::vector<cv::Vec3f> bare;
    std::vector<PCL> coloured;
    ASSERT_TRUE(stereo.getPointCloud(bare, timestamp));
    ASSERT_TRUE(stereo.getPointCloud(coloured, timestamp));
    const double bareError = cloudMedianError(bare), colouredError = cloudMedianError(coloured);
    std::cout << "[ scene    ] depth map coverage " << accuracy.coverage * 100 << " %, median relative error "
              << accuracy.medianError * 100 << " %; " << bare.size() << " bare points, median error "
              << bareError * 100 << " %; " << coloured.size() << " coloured points, median error "
              << colouredError * 100 << " %" << std::endl;
    EXPECT_LT(accuracy.medianError, 0.03);
    EXPECT_GT(accuracy.coverage, 0.2) << "too few pixels with a depth to judge";
    EXPECT_LT(bareError, 0.03);
    EXPECT_LT(colouredError, 0.03);
    EXPECT_GT(bare.size(), 500u);
    EXPECT_GT(coloured.size(), 500u);

    EXPECT_TRUE(stereo.stopStereoCompute());
    EXPECT_TRUE(stereo.stopCapture());
    EXPECT_FALSE(stereo.getDepthFrame(image, true, timestamp)) << "no depth once compute has stopped";
    EXPECT_GT(camera->framesDelivered(0), 0u);
}

}  // namespace
