// The table build runs on several threads and reuses sines and cosines along a row; none
// of that may change a single bit against the plain per-pixel algorithm.
#include <gtest/gtest.h>

#include <cstring>
#include <opencv2/core/utility.hpp>
#include <ostream>
#include <string>

#include "omnidir_rectify.h"
#include "plain_rectify_map.h"
#include "random_calibration.h"

namespace {

// Compares with memcmp row by row, so values count as equal only when every byte matches, and
// padding after each row of a non-continuous Mat is ignored.
bool bitIdentical(const cv::Mat& a, const cv::Mat& b)
{
    // A different size or element type can never be bit-identical.
    if (a.size() != b.size() || a.type() != b.type()) return false;
    for (int i = 0; i < a.rows; ++i) {
        if (std::memcmp(a.ptr(i), b.ptr(i), a.cols * a.elemSize()) != 0) return false;
    }
    return true;
}

// Restores OpenCV's thread count when a case ends, whatever it set.
class ThreadCount {
public:
    // Saves the current count before changing it so the destructor can put it back.
    explicit ThreadCount(int threads) : saved(cv::getNumThreads()) { cv::setNumThreads(threads); }
    ~ThreadCount() { cv::setNumThreads(saved); }

private:
    int saved;
};

struct BuildCase {
    const char* name;
    int mode;
    double xi2;
    int threads;  // OpenCV worker threads; 0 leaves OpenCV's default
    cv::Size size;
};

// Lets googletest print a case by its name in failure messages.
void PrintTo(const BuildCase& build, std::ostream* os) { *os << build.name; }

class RectifyParallelTest : public ::testing::TestWithParam<BuildCase> {};

TEST_P(RectifyParallelTest, TablesAreBitIdenticalToThePlainAlgorithm)
{
    const BuildCase& build = GetParam();
    // A 0 sets the current count again, so default cases still go through the same save and
    // restore.
    ThreadCount threads(build.threads == 0 ? cv::getNumThreads() : build.threads);
    // The seed depends only on the mode, so cases of one mode with different thread counts or
    // widths draw the same calibrations.
    cv::RNG rng(0xb17 + build.mode);
    for (int draw = 0; draw < 3; ++draw) {
        const FisheyeCalibration camera = randomCalibration(rng);
        SCOPED_TRACE("calibration " + std::to_string(draw));
        const cv::Size size = build.size;
        // Modes 2 and 0 get perspective targets built with different arguments, mode 1 a long-lat
        // target.
        const cv::Mat target = build.mode == 2 ? perspectiveCameraMatrix(size, 90.0)
                               : build.mode == 1 ? longlatCameraMatrix(size, 180.0, 222.0)
                                                 : perspectiveCameraMatrix(size, 120.0);
        cv::Mat fastX, fastY, plainX, plainY;
        // The fast build must report 1; only then is the comparison with the plain tables
        // meaningful.
        ASSERT_EQ(initRectifyMap(camera.K, camera.D, camera.R, target, camera.xi, build.xi2, size, build.mode, fastX,
                                 fastY),
                  1);
        // The plain per-pixel reference built from identical inputs; it returns nothing to check.
        plainRectifyMap(camera.K, camera.D, camera.R, target, camera.xi, build.xi2, size, build.mode, plainX, plainY);
        EXPECT_TRUE(bitIdentical(fastX, plainX));
        EXPECT_TRUE(bitIdentical(fastY, plainY));
    }
}

// The spherical cases pass xi2 of 0.8 and 1.6, one on each side of 1, and the name lambda gives
// each case a readable test name.
INSTANTIATE_TEST_SUITE_P(Modes, RectifyParallelTest,
                         ::testing::Values(BuildCase{"PerspectiveDefaultThreads", 2, 0.0, 0, cv::Size(464, 400)},
                                           BuildCase{"PerspectiveFourThreads", 2, 0.0, 4, cv::Size(464, 400)},
                                           BuildCase{"PerspectiveOneThread", 2, 0.0, 1, cv::Size(464, 400)},
                                           // An odd width leaves one pixel per row to the scalar path.
                                           BuildCase{"PerspectiveOddWidth", 2, 0.0, 0, cv::Size(231, 200)},
                                           BuildCase{"LonglatDefaultThreads", 1, 0.0, 0, cv::Size(464, 400)},
                                           BuildCase{"LonglatThreeThreads", 1, 0.0, 3, cv::Size(464, 400)},
                                           BuildCase{"LonglatOddWidth", 1, 0.0, 0, cv::Size(233, 200)},
                                           BuildCase{"SphericalDefaultThreads", 0, 0.8, 0, cv::Size(464, 400)},
                                           BuildCase{"SphericalOverOneDefaultThreads", 0, 1.6, 0, cv::Size(464, 400)}),
                         [](const ::testing::TestParamInfo<BuildCase>& info) { return info.param.name; });

TEST(RectifySkewedTargetTest, LonglatTablesStayBitIdentical)
{
    // With a skewed target both angles change along a row, so no sine or cosine can be reused.
    cv::RNG rng(0x5c3);
    const FisheyeCalibration camera = randomCalibration(rng);
    const cv::Size size(464, 400);
    cv::Mat target = longlatCameraMatrix(size, 180.0, 222.0);
    // Non-zero off-diagonal entries in the first two rows give the target its skew.
    target.at<double>(0, 1) = 3.5;
    target.at<double>(1, 0) = -0.25;
    cv::Mat fastX, fastY, plainX, plainY;
    ASSERT_EQ(initRectifyMap(camera.K, camera.D, camera.R, target, camera.xi, 0.0, size, 1, fastX, fastY), 1);
    plainRectifyMap(camera.K, camera.D, camera.R, target, camera.xi, 0.0, size, 1, plainX, plainY);
    EXPECT_TRUE(bitIdentical(fastX, plainX));
    EXPECT_TRUE(bitIdentical(fastY, plainY));
}

}  // namespace
