// Frames whose size is not the one the camera was started for: a device that delivers another
// size than configured, and one that another program switches to another mode mid-capture.
// The rectified images are compared with the synthetic rig's frames rectified independently
// (the plain table build, OpenCV's remap); the calibration is loaded and set by the test's
// thread while the capture thread makes tables.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "exposed_camera.h"
#include "frame_patterns.h"
#include "output_capture.h"
#include "plain_rectify_map.h"
#include "stereo_rig.h"
#include "temp_dir.h"

namespace {

const cv::Size kFullSize(1856, 800);
const cv::Size kHalfSize(928, 400);

std::string errorLine(const std::string& text) { return "\033[1m\033[31m[StereoCamera][ERROR] " + text + "\033[0m"; }
std::string warningLine(const std::string& text)
{
    return "\033[1m\033[33m[StereoCamera][WARNING] " + text + "\033[0m";
}

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Both halves of a raw frame as the camera should hand them out: masked by the circle of
// radius width / 4, rectified into the perspective view of a 90-degree field through tables
// built by the plain build from the rig's calibration at that frame's scale. `perspective` is
// the target camera matrix of the rectified size.
struct RectifiedPair {
    cv::Mat left, right;
};

RectifiedPair rectifiedByReference(const cv::Mat& raw, double scale, int radius, cv::Size rectSize,
                                   const cv::Mat& perspective)
{
    const StereoRig& rig = StereoRig::instance();
    const int half = raw.cols / 2;
    cv::Mat out[2];
    for (int camera = 0; camera < 2; ++camera) {
        const std::vector<cv::Mat> calibration = rig.calibration(camera == 1);
        cv::Mat K = calibration[0].clone();
        K.rowRange(0, 2) *= scale;
        cv::Mat mapX, mapY;
        const double xi = calibration[2].at<double>(0, 0);
        plainRectifyMap(K, calibration[1], calibration[3], perspective, xi, xi, rectSize, 2, mapX, mapY);
        const cv::Mat masked = maskedByDefinition(raw.colRange(camera * half, (camera + 1) * half).clone(), radius);
        cv::remap(masked, out[camera], mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar());
    }
    return {out[0], out[1]};
}

// Mean absolute difference per channel value, in grey levels.
double meanDifference(const cv::Mat& a, const cv::Mat& b)
{
    if (a.size() != b.size() || a.type() != b.type()) return 255.0;
    return cv::norm(a, b, cv::NORM_L1) / static_cast<double>(a.total() * a.channels());
}

bool sameImages(const cv::Mat& left, const cv::Mat& right, const RectifiedPair& expected)
{
    return meanDifference(left, expected.left) < 0.5 && meanDifference(right, expected.right) < 0.5;
}

// A calibration file as the kit writes one, from the rig's calibration, without the named keys.
std::string writeCalibrationWithout(const TempDir& dir, const std::vector<std::string>& missing)
{
    const StereoRig& rig = StereoRig::instance();
    const std::vector<cv::Mat> left = rig.calibration(false), right = rig.calibration(true);
    const std::string path = dir.file("calibration.yaml");
    cv::FileStorage fs(path, cv::FileStorage::WRITE);
    const std::pair<const char*, cv::Mat> values[] = {
        {"SerialNumber", (cv::Mat_<double>(1, 1) << 7)},
        {"PositonNumber", (cv::Mat_<double>(1, 1) << 0)},
        {"LeftXi", left[2]},
        {"LeftIntrinsicMatrix", left[0]},
        {"LeftDistortionCoefficients", left[1]},
        {"LeftRotation", left[3]},
        {"RightXi", right[2]},
        {"RightIntrinsicMatrix", right[0]},
        {"RightDistortionCoefficients", right[1]},
        {"RightRotation", right[3]},
        {"Translation", left[4]},
    };
    for (const auto& value : values) {
        bool skip = false;
        for (const std::string& key : missing) skip = skip || key == value.first;
        if (!skip) fs << value.first << value.second;
    }
    fs.release();
    return path;
}

// Waits (20 s at most) until the condition holds.
bool eventually(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace

// Another program switches the device from 1856 x 800 to 928 x 400 and back while the camera
// captures. Every rectified pair is that of one delivered frame with the tables of its own
// size, the new size's pairs come, and each change is told in one line.
TEST(FrameSizeChangeTest, RectifiedPairsFollowEachSwitchOfTheDevicesMode)
{
    const StereoRig& rig = StereoRig::instance();
    // 90 degrees over 464 x 400 pixels: f = 232, principal point (231.5, 199.5).
    const cv::Mat perspective = (cv::Mat_<double>(3, 3) << 232, 0, 231.5, 0, 232, 199.5, 0, 0, 1);
    const cv::Size rectSize(464, 400);
    // The two modes film different things, so a pair always tells which mode it came from.
    const cv::Mat full = rig.frame(kFullSize).sideBySide;
    const cv::Mat half = cv::Scalar::all(255) - rig.frame(kHalfSize).sideBySide;
    const RectifiedPair expectedFull = rectifiedByReference(full, 1.0, 464, rectSize, perspective);
    const RectifiedPair expectedHalf = rectifiedByReference(half, 0.5, 232, rectSize, perspective);
    ASSERT_GT(meanDifference(expectedFull.left, expectedHalf.left), 20.0) << "the modes are told apart";

    ExposedCamera camera(0);
    prepareRigCamera(camera, kFullSize, 60);
    std::atomic<bool> switched(false);
    camera.device()->setFrameGenerator([&](int) { return switched ? half : full; });
    OutputCapture output;
    ASSERT_TRUE(camera.startCapture(false, false));

    struct Phase {
        bool switched;  // the device films in 928 x 400
        const RectifiedPair* expected;
        const RectifiedPair* before;  // right for pairs taken before the switch
        cv::Size raw;
    };
    const Phase phases[] = {
        {false, &expectedFull, &expectedFull, kFullSize},
        {true, &expectedHalf, &expectedFull, kHalfSize},
        {false, &expectedFull, &expectedHalf, kFullSize},
    };
    // Checked once the output is no longer captured, so the failures show.
    std::vector<std::string> problems;
    for (const Phase& phase : phases) {
        switched = phase.switched;
        bool reached = false;
        for (int k = 0; k < 200 && !reached && problems.empty(); ++k) {
            cv::Mat left, right;
            if (!camera.getRectStereoFrame(left, right)) {
                problems.push_back("no rectified pair");
                break;
            }
            reached = sameImages(left, right, *phase.expected);
            // Pairs taken before the switch reached the camera are still rectified rightly.
            if (!reached && !sameImages(left, right, *phase.before)) {
                problems.push_back("a pair rectified with the tables of another size, " +
                                   std::to_string(meanDifference(left, phase.expected->left)) +
                                   " grey levels from the right image");
            }
        }
        if (!problems.empty()) break;
        if (!reached) problems.push_back("no pair of the new size came");
        if (camera.getRawFrameSize() != phase.raw) problems.push_back("the raw size is not the delivered one");
        if (!problems.empty()) break;
    }
    camera.stopCapture();
    output.finish();
    for (const std::string& problem : problems) ADD_FAILURE() << problem;

    const std::string toHalf = warningLine("The device delivers 928x400 frames, not 1856x800: they are split, masked "
                                           "and rectified as 928x400 frames.\n");
    const std::string toFull = warningLine("The device delivers 1856x800 frames, not 928x400: they are split, masked "
                                           "and rectified as 1856x800 frames.\n");
    EXPECT_EQ(occurrences(output.out(), toHalf), 1u) << output.out();
    EXPECT_EQ(occurrences(output.out(), toFull), 1u) << output.out();
    EXPECT_EQ(occurrences(output.out(), "[WARNING]"), 2u) << output.out();
}

// Configured for 1856 x 800, the device delivers 928 x 400; a calibration file lacking LeftXi
// is loaded while the warm-up reads run. The capture thread must not make tables from it:
// one line says so, pairs keep coming, and the rectified getters refuse.
TEST(FrameSizeChangeTest, IncompleteCalibrationLoadedDuringTheWarmUpMakesNoTables)
{
    TempDir dir;
    const std::string file = writeCalibrationWithout(dir, {"LeftXi"});
    ExposedCamera camera(0);
    prepareRigCamera(camera, kFullSize, 0);
    const cv::Mat half = StereoRig::instance().frame(kHalfSize).sideBySide;
    camera.device()->setFrameGenerator([half](int) { return half; });
    // The first warm-up read waits until the calibration is loaded.
    camera.device()->stall();

    OutputCapture output;
    ASSERT_TRUE(camera.startCapture(false, false));
    ASSERT_TRUE(eventually([&] { return camera.device()->readHeld(); }));
    EXPECT_FALSE(camera.loadCalibParams(file));
    camera.device()->endStall();

    cv::Mat left, right, first;
    std::chrono::microseconds timestamp(0);
    ASSERT_TRUE(camera.getStereoFrame(left, right, timestamp)) << "the pairs still come";
    EXPECT_EQ(left.size(), cv::Size(464, 400));
    EXPECT_FALSE(camera.getRectStereoFrame(left, right, first, timestamp));
    EXPECT_TRUE(left.empty() && right.empty() && first.empty());
    EXPECT_FALSE(camera.getRectStereoFrame(left, right));
    camera.stopCapture();
    output.finish();

    EXPECT_EQ(occurrences(output.out(),
                          errorLine("The calibration is incomplete: no rectification tables for 928x400 frames!\n")),
              1u)
        << output.out();
    EXPECT_EQ(occurrences(output.out(), "No rectification tables"), 0u) << "the getters name no other cause";
}

// The caller sets the calibration again and again while the device switches its mode every few
// frames, so the capture thread makes tables all the while: each set is copied whole (the
// thread sanitizer sees no unguarded access), and every rectified pair is right for its size.
TEST(FrameSizeChangeTest, CalibrationSetWhileTablesAreMadeForNewSizes)
{
    const StereoRig& rig = StereoRig::instance();
    // Small tables, so the capture thread makes many while the calibration is set.
    const cv::Size rectSize(116, 100);
    // 90 degrees over 116 x 100 pixels: f = 58, principal point (57.5, 49.5).
    const cv::Mat perspective = (cv::Mat_<double>(3, 3) << 58, 0, 57.5, 0, 58, 49.5, 0, 0, 1);
    const cv::Mat full = rig.frame(kFullSize).sideBySide;
    const cv::Mat half = cv::Scalar::all(255) - rig.frame(kHalfSize).sideBySide;
    const RectifiedPair expected[2] = {rectifiedByReference(full, 1.0, 464, rectSize, perspective),
                                       rectifiedByReference(half, 0.5, 232, rectSize, perspective)};

    ExposedCamera camera(0);
    prepareRigCamera(camera, kFullSize, 0);
    camera.setRectFrameSize(rectSize);
    camera.device()->setFrameGenerator([&](int index) { return (index / 3) % 2 == 0 ? full : half; });
    OutputCapture output;
    ASSERT_TRUE(camera.startCapture(false, false));

    std::atomic<bool> setting(true);
    std::future<int> setter = std::async(std::launch::async, [&] {
        int sets = 0;
        while (setting) {
            sets += camera.setCalibParams(rig.calibration(false), false);
            sets += camera.setCalibParams(rig.calibration(true), true);
        }
        return sets;
    });
    int rectified = 0;
    for (int k = 0; k < 60; ++k) {
        cv::Mat left, right;
        if (!camera.getRectStereoFrame(left, right)) continue;
        ++rectified;
        EXPECT_TRUE(sameImages(left, right, expected[0]) || sameImages(left, right, expected[1]))
            << "a pair rectified with the tables of another size";
    }
    const int readsBefore = camera.device()->readCount();
    EXPECT_TRUE(eventually([&] { return camera.device()->readCount() >= readsBefore + 30; }));
    setting = false;
    EXPECT_GT(boundedGet(setter, "setting the calibration"), 0);
    camera.stopCapture();
    output.finish();
    EXPECT_GT(rectified, 0);
    EXPECT_GE(occurrences(output.out(), "[WARNING] The device delivers"), 10u) << "sizes changed under the setter";
}
