// Depth maps and point clouds of the whole pipeline against the rig's true distances.
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "depth_color.h"
#include "exposed_camera.h"
#include "frame_patterns.h"
#include "output_capture.h"
#include "rig_truth.h"
#include "stereo_rig.h"
#include "temp_dir.h"

namespace {

// One parameter of the accuracy suite: the raw frame size the rig renders and the depth mode,
// where 1 is printed as long-lat and any other value as perspective.
struct Case {
    cv::Size raw;
    int depthmode;
};

// Builds the label used in the printed lines, e.g. Case{1856x800, 2} gives "1856x800 perspective".
std::string nameOf(const Case& c)
{
    return std::to_string(c.raw.width) + "x" + std::to_string(c.raw.height) +
           (c.depthmode == 1 ? " long-lat" : " perspective");
}

// Every test gets a camera fed by the rig at the parameter's raw size, with capture and stereo
// compute running; TearDown stops them in the reverse order of SetUp.
class DepthAccuracyTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        prepareRigCamera(camera, GetParam().raw, 0);
        // The depth mode is set before capture and compute start, so the compute runs in the
        // parameter's mode from its first frame.
        camera.m_depthmode = GetParam().depthmode;
        // A fatal assertion in SetUp skips the test body, but gtest still runs TearDown, so the
        // stop calls there also run after a failed start.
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
    // The depth map must have the rig's rectified size, or it cannot line up pixel for pixel with
    // the true distances.
    ASSERT_EQ(depth.size(), kRigRectifiedSize);

    const DepthMapAccuracy accuracy = depthMapAccuracy(depth, GetParam().depthmode);
    // Coverage is a fraction printed as a percentage, so 0.25 prints as 25 %.
    const double coverage = accuracy.coverage, error = accuracy.medianError;
    std::cout << "[ rig      ] " << nameOf(GetParam()) << ": depth map coverage " << coverage * 100
              << " %, median relative error " << error * 100 << " %" << std::endl;
    // RecordProperty puts the coverage into the test's XML or JSON report, so it can be followed
    // from run to run.
    RecordProperty("coverage_percent", std::to_string(coverage * 100));
    EXPECT_LT(error, 0.03);
    // Both bounds are needed: a map with only a few depth pixels could show a small error without
    // showing much.
    EXPECT_GT(coverage, 0.2) << "too few pixels with a depth to judge";
}

TEST_P(DepthAccuracyTest, PointCloudsMatchTheTruth)
{
    std::vector<cv::Vec3f> bare;
    std::vector<PCL> coloured;
    std::chrono::microseconds timestamp(0);
    // Both getPointCloud overloads are checked against the same 3 % bound, each with more than 500
    // points.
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
    // A compute frame is fetched first, so a disparity exists before the coloured and float depth
    // maps are asked for.
    ASSERT_TRUE(camera.nextComputeFrame(first, disparity, timestamp));
    ASSERT_TRUE(camera.getDepthFrame(image, true, timestamp));
    ASSERT_TRUE(camera.getDepthFrame(disparity, depth));
    ASSERT_EQ(image.size(), depth.size());
    // A flip code of -1 flips both axes, and the comparison below holds only after the coloured
    // image is turned by 180 degrees this way.
    cv::flip(image, image, -1);

    // The colour range is the range of the distances clamped to [0.05, 1.0].
    double low, high;
    // The mask depth > 0 keeps pixels without depth from pulling the low end down to 0.
    cv::minMaxLoc(depth, &low, &high, nullptr, nullptr, depth > 0);
    // True when some pixel has a disparity above 0.05 but no depth in the float map.
    const bool anyTooFar = cv::countNonZero((depth == 0) & (disparity > 0.05f)) > 0;
    bool matchedSomeRange = false;
    // Four candidate colour ranges are tried: the lower end is 0.05 or the measured minimum, and
    // the upper end is 1.0 or the measured maximum.
    for (float smallest : {0.05f, static_cast<float>(low)}) {
        for (float largest : {1.0f, static_cast<float>(high)}) {
            // The fixed upper end 1.0 is tried only when some pixel was dropped or the measured
            // maximum is itself 1.0. For example, with a maximum of 0.8 and nothing dropped, only
            // 0.8 is tried as the upper end.
            if (!anyTooFar && largest == 1.0f && high != 1.0) continue;
            int mismatches = 0;
            for (int i = 0; i < depth.rows; ++i) {
                for (int j = 0; j < depth.cols; ++j) {
                    const float z = depth.at<float>(i, j);
                    // Pixels with no depth must be black; every other pixel must be exactly
                    // getclolor's colour for its distance in the tried range.
                    const cv::Vec3b expected = z > 0 ? cv::Vec3b(getclolor(smallest, largest, z)) : cv::Vec3b(0, 0, 0);
                    if (image.at<cv::Vec3b>(i, j) != expected) ++mismatches;
                }
            }
            // One range that reproduces every pixel exactly is enough to pass.
            matchedSomeRange = matchedSomeRange || mismatches == 0;
        }
    }
    EXPECT_TRUE(matchedSomeRange);
}

// This runs the two raw sizes times the two depth modes. gtest allows only letters, digits and
// underscores in parameter names, so the names are like "1856Longlat" rather than nameOf's spaced
// form.
INSTANTIATE_TEST_SUITE_P(BothShapesBothModes, DepthAccuracyTest,
                         ::testing::Values(Case{cv::Size(1856, 800), 1}, Case{cv::Size(1856, 800), 2},
                                           Case{cv::Size(928, 400), 1}, Case{cv::Size(928, 400), 2}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::to_string(info.param.raw.width) +
                                    (info.param.depthmode == 1 ? "Longlat" : "Perspective");
                         });

namespace {

// A configuration that asks for one raw size, as a user writes it.
std::string configAsking(cv::Size raw)
{
    // OpenCV FileStorage YAML with DeviceNode 0, the asked FrameSize and RectifyFrameSize 464 x
    // 400. The appended "." makes each integer, e.g. "928.", a real number, as dt: d declares.
    return "%YAML:1.0\n---\nDeviceNode: !!opencv-matrix\n   rows: 1\n   cols: 1\n   dt: d\n   data: [ 0. ]\n"
           "FrameSize: !!opencv-matrix\n   rows: 1\n   cols: 2\n   dt: d\n   data: [ " +
           std::to_string(raw.width) + ".,  " + std::to_string(raw.height) +
           ". ]\nRectifyFrameSize: !!opencv-matrix\n   rows: 1\n   cols: 2\n   dt: d\n   data: [ 464., 400. ]\n";
}

struct SizeCase {
    // The asked size is what the configuration requests; the delivered size is what the device's
    // frame generator actually returns.
    cv::Size asked, delivered;
};

// gtest finds this overload by argument-dependent lookup and prints a failing parameter as, for
// example, "[928 x 400] asked, [1856 x 800] delivered".
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.asked << " asked, " << c.delivered << " delivered"; }

class DeliveredSizeTest : public ::testing::TestWithParam<SizeCase> {};

}  // namespace

// A configured raw size the device does not deliver (a typo, or a mode the device lacks): the
// camera works at the size that comes, so the depth is the rig's, and one line says so.
TEST_P(DeliveredSizeTest, DepthIsRightAtTheSizeTheDeviceDelivers)
{
    const SizeCase& sizes = GetParam();
    TempDir dir;
    ExposedCamera camera(dir.write("config.yaml", configAsking(sizes.asked)));
    ASSERT_TRUE(camera.isOpened());
    // Before any frame arrives, the camera reports the configured size, not the delivered one.
    ASSERT_EQ(camera.getRawFrameSize(), sizes.asked);
    const StereoRig& rig = StereoRig::instance();
    camera.installCalibration(rig.calibration(false), rig.calibration(true));
    const cv::Mat frame = rig.frame(sizes.delivered).sideBySide;
    // The generator ignores its argument and returns the same rendered frame on every call.
    camera.device()->setFrameGenerator([frame](int) { return frame; });

    // Capturing starts before capture does, so the size warning printed at the first frame is
    // caught.
    OutputCapture output;
    ASSERT_TRUE(camera.startCapture(false, false));
    ASSERT_TRUE(camera.startStereoCompute());
    cv::Mat first, disparity, depth;
    std::chrono::microseconds timestamp(0);
    // The result is kept and checked only after compute, capture and output capture are stopped,
    // because the ASSERT would otherwise return with threads still running.
    const bool computed = camera.nextComputeFrame(first, disparity, timestamp);
    camera.stopStereoCompute();
    camera.stopCapture();
    output.finish();
    ASSERT_TRUE(computed);
    EXPECT_EQ(camera.getRawFrameSize(), sizes.delivered);

    const std::string d = std::to_string(sizes.delivered.width) + "x" + std::to_string(sizes.delivered.height);
    const std::string a = std::to_string(sizes.asked.width) + "x" + std::to_string(sizes.asked.height);
    // The expected line is matched exactly, including its bold-yellow terminal escapes and the
    // reset code at the end.
    const std::string line = "\033[1m\033[33m[StereoCamera][WARNING] The device delivers " + d + " frames, not " + a +
                             ": they are split, masked and rectified as " + d + " frames.\n\033[0m";
    EXPECT_NE(output.out().find(line), std::string::npos) << output.out();

    ASSERT_TRUE(camera.getDepthFrame(disparity, depth));
    const DepthMapAccuracy accuracy = depthMapAccuracy(depth, 1);
    EXPECT_LT(accuracy.medianError, 0.03);
    EXPECT_GT(accuracy.coverage, 0.2);
}

// Three cases: asked twice the delivered width, asked half of it, and asked the larger shape while
// the device delivers the smaller one. The names read like "Asked3712Got1856".
INSTANTIATE_TEST_SUITE_P(AskedAndDelivered, DeliveredSizeTest,
                         ::testing::Values(SizeCase{cv::Size(3712, 800), cv::Size(1856, 800)},
                                           SizeCase{cv::Size(928, 400), cv::Size(1856, 800)},
                                           SizeCase{cv::Size(1856, 800), cv::Size(928, 400)}),
                         [](const ::testing::TestParamInfo<SizeCase>& info) {
                             return "Asked" + std::to_string(info.param.asked.width) + "Got" +
                                    std::to_string(info.param.delivered.width);
                         });
