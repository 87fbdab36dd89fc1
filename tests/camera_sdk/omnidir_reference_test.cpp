// The rectification tables against OpenCV contrib's own implementation of the unified
// camera model (cv::omnidir), on random calibrations of both supported frame sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <opencv2/ccalib/omnidir.hpp>
#include <ostream>
#include <string>

#include "omnidir_rectify.h"
#include "random_calibration.h"

namespace {

struct FrameGeometry {
    const char* name;
    double scale;         // raw width / 1856
    cv::Size halfImage;   // the source image of one camera
    cv::Size rectified;   // the tables' size
};

// The half geometry halves both the source half image and the table size of the full one.
const FrameGeometry kGeometries[] = {
    {"1856x800", 1.0, cv::Size(928, 800), cv::Size(464, 400)},
    {"928x400", 0.5, cv::Size(464, 400), cv::Size(232, 200)},
};

struct TableComparison {
    double worst;      // largest difference in pixels where both tables are usable
    double compared;   // share of the entries that were compared
};

// An entry counts only if both coordinates are finite and lie within [0, size-1] of the source
// half image. Entries pointing outside the source are not compared.
bool usable(float x, float y, cv::Size image)
{
    return std::isfinite(x) && std::isfinite(y) && x >= 0 && y >= 0 && x <= image.width - 1 &&
           y <= image.height - 1;
}

// worst is the largest x or y difference over entries usable in both tables. compared is their
// share of all entries, e.g. 0.95 if one entry in twenty was skipped.
TableComparison compareTables(const cv::Mat& ourX, const cv::Mat& ourY, const cv::Mat& refX, const cv::Mat& refY,
                              cv::Size image)
{
    TableComparison result = {0.0, 0.0};
    double compared = 0;
    for (int i = 0; i < ourX.rows; ++i) {
        for (int j = 0; j < ourX.cols; ++j) {
            const float ox = ourX.at<float>(i, j), oy = ourY.at<float>(i, j);
            const float rx = refX.at<float>(i, j), ry = refY.at<float>(i, j);
            if (!usable(ox, oy, image) || !usable(rx, ry, image)) continue;
            const double dx = std::fabs(static_cast<double>(ox) - rx), dy = std::fabs(static_cast<double>(oy) - ry);
            result.worst = std::max(result.worst, std::max(dx, dy));
            ++compared;
        }
    }
    result.compared = compared / static_cast<double>(ourX.total());
    return result;
}

struct ReferenceCase {
    const char* name;
    int mode;           // initRectifyMap mode
    int omnidirFlags;   // the same geometry in cv::omnidir
};

void PrintTo(const ReferenceCase& mode, std::ostream* os) { *os << mode.name; }

class OmnidirReferenceTest : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(OmnidirReferenceTest, TablesAgreeWithOmnidirWithinAThousandthPixel)
{
    const ReferenceCase& mode = GetParam();
    // The seed depends on the mode, so each mode draws its own six calibrations, the same ones on
    // every run.
    cv::RNG rng(0x5eed0 + mode.mode);
    for (int draw = 0; draw < 6; ++draw) {
        const FisheyeCalibration full = randomCalibration(rng);
        for (const FrameGeometry& geometry : kGeometries) {
            SCOPED_TRACE(std::string(geometry.name) + " calibration " + std::to_string(draw) + " xi " +
                         std::to_string(full.xi));
            // Each draw is a full-frame calibration scaled by geometry.scale, so both sizes test
            // the same camera.
            const FisheyeCalibration camera = scaledCalibration(full, geometry.scale);
            // Mode 2 uses a 90-degree perspective target; the other mode uses the longlat span of
            // 180 in 222 degrees.
            const cv::Mat target = mode.mode == 2 ? perspectiveCameraMatrix(geometry.rectified, 90.0)
                                                  : longlatCameraMatrix(geometry.rectified, 180.0, 222.0);

            cv::Mat ourX, ourY;
            ASSERT_EQ(initRectifyMap(camera.K, camera.D, camera.R, target, camera.xi, 0.0, geometry.rectified,
                                     mode.mode, ourX, ourY),
                      1);
            cv::Mat refX, refY;
            // cv::omnidir takes xi as a matrix, so it is wrapped in a 1x1 Mat. Our call passes 0
            // for xi2, and the reference has no second parameter.
            const cv::Mat xi = (cv::Mat_<double>(1, 1) << camera.xi);
            cv::omnidir::initUndistortRectifyMap(camera.K, camera.D, xi, camera.R, target, geometry.rectified,
                                                 CV_32FC1, refX, refY, mode.omnidirFlags);

            ASSERT_EQ(ourX.size(), geometry.rectified);
            ASSERT_EQ(ourX.type(), CV_32FC1);
            ASSERT_EQ(ourY.size(), geometry.rectified);
            // Bounds come from the source half image the tables sample, not from the tables' own
            // size.
            const TableComparison comparison = compareTables(ourX, ourY, refX, refY, geometry.halfImage);
            EXPECT_LE(comparison.worst, 1e-3);
            // The view lies inside the fisheye circle, so nearly every entry is compared.
            EXPECT_GE(comparison.compared, 0.9);
        }
    }
}

// Pairs each initRectifyMap mode number with the cv::omnidir flag of the same projection.
INSTANTIATE_TEST_SUITE_P(Geometries, OmnidirReferenceTest,
                         ::testing::Values(ReferenceCase{"Perspective", 2, cv::omnidir::RECTIFY_PERSPECTIVE},
                                           ReferenceCase{"Longlat", 1, cv::omnidir::RECTIFY_LONGLATI}),
                         [](const ::testing::TestParamInfo<ReferenceCase>& info) { return info.param.name; });

}  // namespace
