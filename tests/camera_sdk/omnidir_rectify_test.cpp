// The rectification's own fixed points: row products, target camera matrices, the identity
// and the sphere of xi2 = 0, and the refusal of matrices the model cannot use.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "omnidir_rectify.h"
#include "random_calibration.h"

namespace {

const double kPi = 3.141592653589793;

TEST(MatRowMulTest, MultipliesTheChosenRowWithTheThreeValues)
{
    // The fourth column, 99, must not affect the result, since only the first three entries of the
    // row are used.
    const cv::Mat m = (cv::Mat_<double>(2, 4) << 1, 2, 3, 99, -4, 0.5, 8, 99);
    // Row 0 gives 1*10 + 2*100 + 3*1000 = 3210, and row 1 gives -4*2 + 0.5*4 + 8*0.25 = -4.
    EXPECT_EQ(MatRowMul(m, 10, 100, 1000, 0), 10 + 200 + 3000);
    EXPECT_EQ(MatRowMul(m, 2, 4, 0.25, 1), -8 + 2 + 2);
}

TEST(TargetCameraMatrixTest, PerspectiveOf90DegreesOn464x400)
{
    const cv::Mat P = perspectiveCameraMatrix(cv::Size(464, 400), 90.0);
    // For 90 degrees the focal length is half the width over tan 45°, 464/2 = 232, on both axes.
    // The centre is ((W-1)/2, (H-1)/2) = (231.5, 199.5).
    const cv::Mat expected = (cv::Mat_<double>(3, 3) << 232, 0, 231.5, 0, 232, 199.5, 0, 0, 1);
    ASSERT_EQ(P.type(), CV_64FC1);
    EXPECT_LE(cv::norm(P, expected, cv::NORM_INF), 1e-9);
}

TEST(TargetCameraMatrixTest, PerspectiveFocalLengthFollowsTheFieldOfView)
{
    const cv::Mat P = perspectiveCameraMatrix(cv::Size(232, 200), 120.0);
    // At 120 degrees the half width 116 is divided by tan 60°, and the vertical focal length
    // copies the horizontal one.
    EXPECT_NEAR(P.at<double>(0, 0), 116.0 / std::tan(kPi / 3), 1e-9);
    EXPECT_EQ(P.at<double>(1, 1), P.at<double>(0, 0));
    EXPECT_EQ(P.at<double>(0, 2), 115.5);
    EXPECT_EQ(P.at<double>(1, 2), 99.5);
}

TEST(TargetCameraMatrixTest, LonglatSpansTheAngleAroundTheAxisOnBothAxes)
{
    const cv::Size size(464, 400);
    // a is the angle span in radians, 180/222 of pi.
    const double a = 180.0 / 222.0 * kPi;
    const cv::Mat K = longlatCameraMatrix(size, 180.0, 222.0);
    // fx = W/a and fy = H/a. The negative centre offsets place the span symmetrically around pi/2,
    // as the inverse checks below show.
    const cv::Mat expected = (cv::Mat_<double>(3, 3) << 464 / a, 0, -464 * (kPi - a) / (2 * a), 0, 400 / a,
                              -400 * (kPi - a) / (2 * a), 0, 0, 1);
    EXPECT_LE(cv::norm(K, expected, cv::NORM_INF), 1e-9);

    // Through its inverse, column 0 and column W give the ends of the angle range, rows likewise.
    const cv::Mat inverse = K.inv();
    const cv::Mat first = inverse * (cv::Mat_<double>(3, 1) << 0, 0, 1);
    const cv::Mat last = inverse * (cv::Mat_<double>(3, 1) << size.width, size.height, 1);
    EXPECT_NEAR(first.at<double>(0), (kPi - a) / 2, 1e-12);
    EXPECT_NEAR(first.at<double>(1), (kPi - a) / 2, 1e-12);
    EXPECT_NEAR(last.at<double>(0), (kPi + a) / 2, 1e-12);
    EXPECT_NEAR(last.at<double>(1), (kPi + a) / 2, 1e-12);
}

TEST(InitRectifyMapTest, PerspectiveWithItsOwnCameraMatrixIsTheIdentity)
{
    // The skew of 1.5 makes the identity also cover the off-diagonal term of the matrix.
    const cv::Mat K = (cv::Mat_<double>(3, 3) << 300, 1.5, 230, 0, 310, 201, 0, 0, 1);
    const cv::Mat D = cv::Mat::zeros(1, 4, CV_64F);
    const cv::Mat R = cv::Mat::eye(3, 3, CV_64F);
    cv::Mat mapX, mapY;
    // In mode 2, with zero distortion, xi 0, R identity and the target equal to K, every entry
    // maps onto its own pixel; 1 means the tables were built.
    ASSERT_EQ(initRectifyMap(K, D, R, K, 0.0, 0.0, cv::Size(464, 400), 2, mapX, mapY), 1);
    ASSERT_EQ(mapX.size(), cv::Size(464, 400));
    ASSERT_EQ(mapX.type(), CV_32FC1);
    ASSERT_EQ(mapY.type(), CV_32FC1);
    cv::Mat columns(mapX.size(), CV_32FC1), rows(mapX.size(), CV_32FC1);
    for (int i = 0; i < mapX.rows; ++i) {
        for (int j = 0; j < mapX.cols; ++j) {
            columns.at<float>(i, j) = static_cast<float>(j);
            rows.at<float>(i, j) = static_cast<float>(i);
        }
    }
    EXPECT_LE(cv::norm(mapX, columns, cv::NORM_INF), 1e-3);
    EXPECT_LE(cv::norm(mapY, rows, cv::NORM_INF), 1e-3);
}

TEST(InitRectifyMapTest, SphericalWithXi2ZeroEqualsPerspective)
{
    cv::RNG rng(0x5fe);
    for (int draw = 0; draw < 3; ++draw) {
        const FisheyeCalibration camera = randomCalibration(rng);
        const cv::Size size(464, 400);
        const cv::Mat P = perspectiveCameraMatrix(size, 100.0);
        cv::Mat sphereX, sphereY, perspX, perspY;
        // Mode 0 with xi2 = 0 must give the same tables as mode 2, for three random calibrations.
        ASSERT_EQ(initRectifyMap(camera.K, camera.D, camera.R, P, camera.xi, 0.0, size, 0, sphereX, sphereY), 1);
        ASSERT_EQ(initRectifyMap(camera.K, camera.D, camera.R, P, camera.xi, 0.0, size, 2, perspX, perspY), 1);
        EXPECT_LE(cv::norm(sphereX, perspX, cv::NORM_INF), 1e-3);
        EXPECT_LE(cv::norm(sphereY, perspY, cv::NORM_INF), 1e-3);
    }
}

TEST(InitRectifyMapTest, RebuildsTablesOfAnotherSizeAndType)
{
    cv::RNG rng(0x512e);
    const FisheyeCalibration camera = randomCalibration(rng);
    // Outputs of the wrong size and type must be replaced by CV_32FC1 tables of the requested
    // size.
    cv::Mat mapX(7, 3, CV_8UC3), mapY(2, 2, CV_64FC1);
    ASSERT_EQ(initRectifyMap(camera.K, camera.D, camera.R, perspectiveCameraMatrix(cv::Size(232, 200), 90.0),
                             camera.xi, 0.0, cv::Size(232, 200), 2, mapX, mapY),
              1);
    EXPECT_EQ(mapX.size(), cv::Size(232, 200));
    EXPECT_EQ(mapX.type(), CV_32FC1);
    EXPECT_EQ(mapY.size(), cv::Size(232, 200));
    EXPECT_EQ(mapY.type(), CV_32FC1);
}

struct RefusedInput {
    const char* name;
    cv::Mat K, D, R, P;
    cv::Size size;
    int mode;
};

void PrintTo(const RefusedInput& input, std::ostream* os) { *os << input.name; }

// Builds valid inputs for a 64x48 image and puts `bad` in one slot (0 K, 1 D, 2 R, 3 P). With
// which = -1 all four stay valid, so only the size or the mode is wrong.
RefusedInput refused(const char* name, int which, const cv::Mat& bad, cv::Size size = cv::Size(64, 48), int mode = 2)
{
    RefusedInput input = {name,
                          (cv::Mat_<double>(3, 3) << 300, 0, 32, 0, 300, 24, 0, 0, 1),
                          cv::Mat::zeros(1, 4, CV_64F),
                          cv::Mat::eye(3, 3, CV_64F),
                          (cv::Mat_<double>(3, 3) << 30, 0, 32, 0, 30, 24, 0, 0, 1),
                          size,
                          mode};
    cv::Mat* slots[] = {&input.K, &input.D, &input.R, &input.P};
    if (which >= 0) *slots[which] = bad;
    return input;
}

class InitRectifyMapRefusalTest : public ::testing::TestWithParam<RefusedInput> {};

TEST_P(InitRectifyMapRefusalTest, ReturnsZeroAndLeavesNoTables)
{
    const RefusedInput& input = GetParam();
    // The tables are filled beforehand, so a refusal has to empty them rather than just not write
    // them.
    cv::Mat mapX(4, 4, CV_32FC1, cv::Scalar(1)), mapY(4, 4, CV_32FC1, cv::Scalar(1));
    EXPECT_EQ(initRectifyMap(input.K, input.D, input.R, input.P, 1.0, 0.0, input.size, input.mode, mapX, mapY), 0);
    EXPECT_TRUE(mapX.empty());
    EXPECT_TRUE(mapY.empty());
}

// Modes 0, 1 and 2 are accepted by the tests above, while 3 and -1 are refused here. Other
// refusals: K not a 3x3 double matrix, D not 1x4, R empty or two-channel, P 2x2, zero width,
// negative height. The lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    BadInputs, InitRectifyMapRefusalTest,
    ::testing::Values(refused("EmptyK", 0, cv::Mat()), refused("KTwoByThree", 0, cv::Mat::eye(2, 3, CV_64F)),
                      refused("KOfFloats", 0, cv::Mat::eye(3, 3, CV_32F)),
                      refused("DThreeTerms", 1, cv::Mat::zeros(1, 3, CV_64F)),
                      refused("DAsColumn", 1, cv::Mat::zeros(4, 1, CV_64F)), refused("EmptyR", 2, cv::Mat()),
                      refused("RTwoChannels", 2, cv::Mat::eye(3, 3, CV_64FC2)),
                      refused("PTwoByTwo", 3, cv::Mat::eye(2, 2, CV_64F)),
                      refused("EmptySize", -1, cv::Mat(), cv::Size(0, 48)),
                      refused("NegativeHeight", -1, cv::Mat(), cv::Size(64, -1)),
                      refused("UnknownMode", -1, cv::Mat(), cv::Size(64, 48), 3),
                      refused("NegativeMode", -1, cv::Mat(), cv::Size(64, 48), -1)),
    [](const ::testing::TestParamInfo<RefusedInput>& info) { return info.param.name; });

}  // namespace
