// The demos with a window, on a virtual X display: what each window shows, checked against
// what the test computes from the same frames, and Escape (or a signal) ending each cleanly.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "emulated_machine.h"
#include "frame_source.h"
#include "frame_source_registry.h"
#include "korvell_camera.h"
#include "program_fixture.h"
#include "program_run.h"
#include "temp_dir.h"
#include "xvfb_display.h"

namespace {

const std::chrono::seconds kEnd(60);

// Two still fisheye discs that differ everywhere (a gradient each way), black outside the
// circle the camera keeps, so the raw frame is exactly what the source draws.
FrameSource stillDistinctHalves()
{
    return [](uint64_t, cv::Mat& frame) {
        frame.setTo(cv::Scalar(0, 0, 0));
        const int half = frame.cols / 2;
        for (int y = 0; y < frame.rows; ++y) {
            for (int x = 0; x < half; ++x) {
                const int dx = x - half / 2, dy = y - frame.rows / 2;
                if (dx * dx + dy * dy > 360 * 360) continue;
                const int u = x * 255 / half, v = y * 255 / frame.rows;
                frame.at<cv::Vec3b>(y, x) = cv::Vec3b(u, v, 60);
                frame.at<cv::Vec3b>(y, half + x) = cv::Vec3b(200, 255 - u, v);
            }
        }
    };
}

// The best normalised squared difference of the image anywhere in the shot (0: identical).
double matchScore(const cv::Mat& shot, const cv::Mat& image)
{
    if (shot.empty() || shot.cols < image.cols || shot.rows < image.rows) return 1.0;
    cv::Mat scores;
    cv::matchTemplate(shot, image, scores, cv::TM_SQDIFF_NORMED);
    double best = 1.0;
    cv::minMaxLoc(scores, &best);
    return best;
}

class WindowDemo : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(display.started()) << "Xvfb runs";
        writeConfig(work.file("stereo_camera_config.yaml"), demoConfig());
    }
    std::map<std::string, std::string> Env() const { return {{"DISPLAY", display.display()}}; }
    ProgramResult Tool(const std::vector<std::string>& args)
    {
        return runProgram(X_WINDOW, args, work.path(), kEnd, Env());
    }
    // Shots of the window until one shows what the test expects (or time is up); the last one.
    cv::Mat ShotUntil(const std::string& title, const std::function<bool(const cv::Mat&)>& shows)
    {
        cv::Mat shot;
        const std::string file = work.file("shot.png");
        waitUntil(
            [&] {
                if (Tool({"shot", title, file, "30"}).status != 0) return false;
                shot = cv::imread(file);
                return shows(shot);
            },
            std::chrono::seconds(40));
        return shot;
    }
    ProgramResult EndWithEscape(ProgramRun& demo, const std::string& title)
    {
        EXPECT_EQ(Tool({"key", title, "Escape"}).status, 0);
        return demo.wait(kEnd);
    }

    XvfbDisplay display;
    TempDir work;
};

// What the camera class hands out on the emulated camera, computed in this process after the
// demo has ended: the same frames, the same calibration from the flash.
struct Reference {
    cv::Mat left, right, depth;
};

Reference referenceFrames(const std::string& configFile, bool depth)
{
    Reference reference;
    KorvellCamera camera(configFile);
    EXPECT_TRUE(camera.isOpened());
    camera.startCapture(false, false);
    if (depth) {
        camera.startStereoCompute();
        std::chrono::microseconds timestamp(0);
        EXPECT_TRUE(camera.getDepthFrame(reference.depth, true, timestamp));
        camera.stopStereoCompute();
    } else {
        EXPECT_TRUE(camera.getRectStereoFrame(reference.left, reference.right));
    }
    camera.stopCapture();
    return reference;
}

}  // namespace

// The raw frame is shown with its right half first; Escape ends the demo with status 0 after
// capture has stopped.
TEST_F(WindowDemo, RawFrameShowsTheRightHalfFirst)
{
    const FrameSource still = stillDistinctHalves();
    EmulatedMachine machine(0, still);
    cv::Mat frame(800, 1856, CV_8UC3);
    still(0, frame);
    cv::Mat swapped, asSent = frame;
    cv::hconcat(frame.colRange(928, 1856), frame.colRange(0, 928), swapped);

    ProgramRun demo(programPath("demo_raw_frame"), {}, work.path(), Env());
    const cv::Mat shot =
        ShotUntil("KorvellCamera_Left-Right", [&](const cv::Mat& s) { return matchScore(s, swapped) < 0.01; });
    EXPECT_LT(matchScore(shot, swapped), 0.01) << "the window shows right half, then left half";
    EXPECT_GT(matchScore(shot, asSent), 0.1) << "not the frame as sent";

    const ProgramResult result = EndWithEscape(demo, "KorvellCamera_Left-Right");
    expectStoppedThenReleased(result, false);
    EXPECT_EQ(plainLines(result.out), "Device Position Number:0\n");
}

// The rectified pair, left then right, turned by 180 degrees; the node argument is read but the
// configuration's node is used (there is no camera on node 5).
TEST_F(WindowDemo, RectifiedPairTurnedHalfway)
{
    EmulatedMachine machine(0, frameSourceNamed("scene"));
    ProgramRun demo(programPath("demo_rect_frame"), {"5"}, work.path(), Env());
    ASSERT_NO_FATAL_FAILURE(Tool({"wait", "Longlat_Rect", "40"}));
    const cv::Mat first = ShotUntil("Longlat_Rect", [](const cv::Mat& s) { return s.cols >= 928; });
    const ProgramResult result = EndWithEscape(demo, "Longlat_Rect");
    expectStoppedThenReleased(result, false);
    const cv::Mat shot = cv::imread(work.file("shot.png"));

    const Reference reference = referenceFrames(work.file("stereo_camera_config.yaml"), false);
    ASSERT_FALSE(reference.left.empty());
    cv::Mat pair, turned;
    cv::hconcat(reference.left, reference.right, pair);
    cv::flip(pair, turned, -1);
    EXPECT_LT(matchScore(shot, turned), 0.01);
    EXPECT_GT(matchScore(shot, pair), 0.05) << "not the pair as computed, unturned";
}

// The coloured depth image as the camera class computes it from the scene; Escape ends the demo
// after compute and capture have stopped.
TEST_F(WindowDemo, DepthImageShown)
{
    EmulatedMachine machine(0, frameSourceNamed("scene"));
    ProgramRun demo(programPath("demo_depth_frame"), {}, work.path(), Env());
    ASSERT_EQ(Tool({"wait", "KorvellCamera-Depth", "40"}).status, 0) << demo.outSoFar();
    ShotUntil("KorvellCamera-Depth", [](const cv::Mat& s) { return s.cols >= 464 && s.rows >= 400; });
    const ProgramResult result = EndWithEscape(demo, "KorvellCamera-Depth");
    expectStoppedThenReleased(result, true);
    const cv::Mat shot = cv::imread(work.file("shot.png"));

    const Reference reference = referenceFrames(work.file("stereo_camera_config.yaml"), true);
    ASSERT_FALSE(reference.depth.empty());
    EXPECT_LT(matchScore(shot, reference.depth), 0.02);
    cv::Mat unturned;
    cv::flip(reference.depth, unturned, -1);
    EXPECT_GT(matchScore(shot, unturned), 0.05);

}

// The point cloud is drawn in the scene window; SIGINT ends the demo cleanly.
TEST_F(WindowDemo, PointCloudDrawnUntilSigint)
{
    EmulatedMachine machine(0, frameSourceNamed("scene"));
    ProgramRun demo(programPath("demo_point_cloud"), {}, work.path(), displayEnvironment(display.display(), true));
    const auto drawnPoints = [](const cv::Mat& s) {
        if (s.empty()) return 0;
        cv::Mat grey;
        cv::cvtColor(s, grey, cv::COLOR_BGR2GRAY);
        return cv::countNonZero(grey);
    };
    const cv::Mat shot = ShotUntil("Panorama 3D Scene", [&](const cv::Mat& s) { return drawnPoints(s) > 500; });
    EXPECT_EQ(shot.size(), cv::Size(960, 720));
    EXPECT_GT(drawnPoints(shot), 500) << "coloured points on the black background";
    demo.sendSignal(SIGINT);
    const ProgramResult result = demo.wait(kEnd);
    expectStoppedThenReleased(result, true);
    EXPECT_EQ(plainLines(result.out), "0 0\n") << "serial and position of the rig's calibration";
}

// The scene window takes every key, Escape included: the point-cloud demo goes on drawing, and
// SIGTERM ends it cleanly.
TEST_F(WindowDemo, PointCloudGoesOnAfterEscapeUntilSigterm)
{
    EmulatedMachine machine(0, frameSourceNamed("scene"));
    ProgramRun demo(programPath("demo_point_cloud"), {}, work.path(), displayEnvironment(display.display(), true));
    ASSERT_EQ(Tool({"wait", "Panorama 3D Scene", "40"}).status, 0) << demo.outSoFar();
    EXPECT_EQ(Tool({"key", "Panorama 3D Scene", "Escape"}).status, 0);
    const uint64_t framesAtEscape = machine.camera().framesDelivered(0);
    EXPECT_TRUE(waitUntil([&] { return machine.camera().framesDelivered(0) >= framesAtEscape + 30; },
                          std::chrono::seconds(40)))
        << "capture goes on after Escape";
    EXPECT_TRUE(demo.running()) << demo.outSoFar();
    demo.sendSignal(SIGTERM);
    expectStoppedThenReleased(demo.wait(kEnd), true);
}

// Without its configuration file the camera does not open: status 1 and nothing of its own.
TEST_F(WindowDemo, MissingConfigurationEndsWithOne)
{
    EmulatedMachine machine(0, frameSourceNamed("scene"));
    TempDir empty;
    for (const char* program : {"demo_depth_frame", "demo_rect_frame", "demo_point_cloud", "demo_calib_export"}) {
        SCOPED_TRACE(program);
        const ProgramResult result = runProgram(programPath(program), {}, empty.path(), kEnd, Env());
        ASSERT_TRUE(result.exited);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out.find("Device Position Number:"), std::string::npos);
        EXPECT_EQ(result.out.find("Stop get frame done."), std::string::npos) << "capture never started";
    }
}
