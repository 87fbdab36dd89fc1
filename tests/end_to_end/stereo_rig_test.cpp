#include <gtest/gtest.h>

#include <opencv2/ccalib/omnidir.hpp>

#include "stereo_rig.h"

// The rig's rays are only as good as its inverse of the lens model; OpenCV's own
// projection of the unified model must send every ray back to the pixel it came from.
TEST(StereoRigTest, LiftedRaysProjectBackThroughOpenCvUnifiedModel)
{
    const StereoRig& rig = StereoRig::instance();
    for (int index = 0; index < 2; ++index) {
        SCOPED_TRACE(index);
        const UnifiedLens& lens = rig.camera(index).lens;
        std::vector<cv::Point2d> pixels;
        std::vector<cv::Vec3d> rays;
        for (int v = 0; v < 800; v += 37) {
            for (int u = 0; u < 928; u += 41) {
                cv::Vec3d ray;
                if (!lens.lift(u, v, ray)) continue;
                EXPECT_NEAR(cv::norm(ray), 1.0, 1e-9);
                pixels.emplace_back(u, v);
                rays.push_back(ray);
            }
        }
        ASSERT_GT(rays.size(), 300u) << "most of the fisheye circle lifts";
        std::vector<cv::Point2d> projected;
        cv::omnidir::projectPoints(rays, projected, cv::Vec3d(0, 0, 0), cv::Vec3d(0, 0, 0), cv::Mat(lens.K),
                                   lens.xi, cv::Mat(lens.D));
        double worst = 0;
        for (size_t k = 0; k < rays.size(); ++k) worst = std::max(worst, cv::norm(projected[k] - pixels[k]));
        EXPECT_LT(worst, 1e-6);
    }
}

TEST(StereoRigTest, LensSeesBeyondAHemisphere)
{
    // Rays more than 90 degrees off the axis land inside the 928 x 800 half image.
    const UnifiedLens& lens = StereoRig::instance().camera(0).lens;
    cv::Vec3d ray;
    ASSERT_TRUE(lens.lift(20, 401, ray));
    EXPECT_LT(ray[2], 0);
}

TEST(StereoRigTest, FrameHoldsBothHalvesAndTrueDistances)
{
    const StereoRig& rig = StereoRig::instance();
    for (const cv::Size size : {cv::Size(1856, 800), cv::Size(928, 400)}) {
        SCOPED_TRACE(size);
        const StereoRig::Frame& frame = rig.frame(size);
        ASSERT_EQ(frame.sideBySide.size(), size);
        ASSERT_EQ(frame.leftDistance.size(), cv::Size(size.width / 2, size.height));
        double low, high;
        cv::minMaxLoc(frame.leftDistance, &low, &high, nullptr, nullptr, frame.leftDistance > 0);
        EXPECT_GE(low, 0.2);
        EXPECT_LE(high, 1.2);
        // The optical axis of the first camera meets the small box about 0.3 m ahead.
        const float centre = frame.leftDistance.at<float>(size.height / 2, size.width / 4);
        EXPECT_GT(centre, 0.2f);
        EXPECT_LT(centre, 0.95f);
    }
}
