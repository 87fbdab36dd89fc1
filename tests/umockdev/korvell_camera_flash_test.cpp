// The camera class on the emulated camera, through the real libudev and V4L2 path: its
// calibration comes from the camera's flash.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "camera_api.h"
#include "emulated_machine.h"
#include "frame_source_registry.h"
#include "korvell_camera.h"
#include "output_capture.h"
#include "rig_calibration_block.h"
#include "rig_truth.h"
#include "stereo_rig.h"
#include "temp_dir.h"

namespace {

const char kLoaded[] = "\033[32m[KorvellCameraSDK][INFO] Load camera flash parameters OK!\n\033[0m";

// A KorvellCamera whose compute loop's publications the test can wait for.
class WatchedKorvellCamera : public KorvellCamera {
public:
    explicit WatchedKorvellCamera(int node) : KorvellCamera(node) {}
    bool nextComputeFrame(cv::Mat& disparity)
    {
        std::unique_lock<std::mutex> lock(m_computeMutex);
        const uint64_t seen = m_computeSeq;
        m_computeCond.wait(lock, [&] { return m_computeSeq != seen || !m_computing; });
        if (m_computeSeq == seen)
            return false;
        m_computeFrame.second.copyTo(disparity);
        return true;
    }
};

// Runs in a folder of its own, so that any temporary calibration file left behind shows.
class FlashCalibration : public ::testing::Test {
protected:
    FlashCalibration() : previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder.path());
        Camera_UnInit();
    }
    ~FlashCalibration() override
    {
        std::filesystem::current_path(previous);
        Camera_UnInit();
    }
    bool folderIsEmpty() const { return std::filesystem::is_empty(folder.path()); }

    TempDir folder;
    std::filesystem::path previous;
    EmulatedMachine machine{0, frameSourceNamed("scene")};
};

void expectRigCalibration(KorvellCamera& camera, bool right)
{
    std::vector<cv::Mat> loaded;
    ASSERT_TRUE(camera.getCalibParams(loaded, right));
    const std::vector<cv::Mat> truth = StereoRig::instance().calibration(right);
    for (size_t k = 0; k < 5; ++k)
        EXPECT_LT(cv::norm(loaded[k], truth[k], cv::NORM_INF), 1e-9) << (right ? "right " : "left ") << k;
}

}  // namespace

// The robot program's whole road: construct from the node, capture, compute; the depth comes
// out right with the calibration the camera carries and no calibration file anywhere.
TEST_F(FlashCalibration, NodeConstructionLoadsTheFlashCalibrationAndDepthMatchesTheRig)
{
    OutputCapture output;
    auto camera = std::make_unique<WatchedKorvellCamera>(0);
    output.finish();
    EXPECT_NE(output.out().find(kLoaded), std::string::npos) << output.out();
    EXPECT_TRUE(folderIsEmpty()) << "the temporary calibration file is removed";
    ASSERT_TRUE(camera->isOpened());
    expectRigCalibration(*camera, false);
    expectRigCalibration(*camera, true);

    ASSERT_TRUE(camera->setRectFrameSize(kRigRectifiedSize));
    ASSERT_TRUE(camera->startCapture(false, false));
    ASSERT_TRUE(camera->startStereoCompute());
    cv::Mat disparity, depth;
    ASSERT_TRUE(camera->nextComputeFrame(disparity));
    ASSERT_TRUE(camera->getDepthFrame(disparity, depth));
    const DepthMapAccuracy accuracy = depthMapAccuracy(depth, 1);
    EXPECT_LT(accuracy.medianError, 0.03);
    EXPECT_GT(accuracy.coverage, 0.2) << "too few pixels with a depth to judge";
    camera.reset();  // the loops stop in the destructor
}
