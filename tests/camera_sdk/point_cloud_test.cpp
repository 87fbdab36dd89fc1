/*
 * Tests how the camera's point-cloud getter turns a published first image and float disparity into
 * 3-D points. It yields bare cv::Vec3f points and PCL entries that also carry the first image's
 * colour. The fixture sets calibration fields and identity tables on an ExposedCamera, and each
 * call publishes the test's frame through whilePublishing while the getter runs. The cases fix
 * which disparity cells become points, the threshold on coloured perspective clouds, the result on
 * zero disparity, appending to a held vector and long-lat geometry. The last case checks that an
 * overridden depth getter cannot alter the published disparity.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "exposed_camera.h"
#include "rig_truth.h"
#include "stereo_rig.h"

namespace {

// An 8 x 8 perspective image with its principal point in the middle, f = 232 and a 5 cm
// baseline: a disparity d gives 11.6 / d metres.
class PointCloudTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Its length is sqrt(30² + 40²) = 50, the 0.05 m baseline expectedPoint assumes; since
        // neither component alone is 50, the points only match if the getter takes the vector's
        // length.
        camera.m_translation = (cv::Mat_<double>(3, 1) << 30.0, 40.0, 0.0);
        camera.m_rectCameraMatrix = (cv::Mat_<double>(3, 3) << 232, 0, 3.5, 0, 232, 3.5, 0, 0, 1);
        // Depth mode 2 gives the perspective form of the cloud; the long-lat test below uses 1.
        camera.m_depthmode = 2;
        // Every candidate here lies within about 5 pixels of the principal point, so a threshold
        // of 120 removes no point until a test lowers it.
        camera.m_threshold = 120;
        camera.installIdentityTables(cv::Size(8, 8));
        first.create(8, 8, CV_8UC3);
        for (int i = 0; i < 8; ++i) {
            // Each pixel's colour is (row, column, 7), so a coloured point tells which pixel it
            // came from.
            for (int j = 0; j < 8; ++j) first.at<cv::Vec3b>(i, j) = cv::Vec3b(i, j, 7);
        }
        disparity = cv::Mat::zeros(8, 8, CV_32FC1);
    }

    // Runs the getter while the test publishes the frame until the getter has taken one.
    template <typename Point>
    bool cloud(std::vector<Point>& points)
    {
        // Starts at 0 so the check below proves the getter wrote the published 42.
        std::chrono::microseconds timestamp(0);
        const bool ok = camera.whilePublishing(first, disparity, std::chrono::microseconds(42),
                                               [&] { return camera.getPointCloud(points, timestamp); });
        EXPECT_EQ(timestamp.count(), 42);
        return ok;
    }

    // Back-projects pixel (i, j) at disparity d as z = 0.05 * 232 / d, x = (j - 3.5) / 232 * z, y
    // = (i - 3.5) / 232 * z; for (1, 3) at d = 16 that is z = 0.725, x = -0.0015625, y =
    // -0.0078125.
    static cv::Vec3f expectedPoint(int i, int j, float d)
    {
        const double z = 0.05 * 232 / d;
        return cv::Vec3f(static_cast<float>((j - 3.5) / 232 * z), static_cast<float>((i - 3.5) / 232 * z),
                         static_cast<float>(z));
    }

    ExposedCamera camera{0};
    cv::Mat first, disparity;
};

}  // namespace

// The four odd cells form one block whose largest and smallest disparities are dropped: 20, 16,
// 14, 12.5 keeps 16 at (1, 3) and 14 at (3, 1); 20, 16, 14 keeps only 16; with two non-zero cells
// both go.
TEST_F(PointCloudTest, BlockDropsItsNearestAndFarthestCandidates)
{
    const struct {
        const char* proves;
        float d11, d13, d31, d33;
        size_t points;
    } cases[] = {
        {"four survivors give two points", 20, 16, 14, 12.5f, 2},
        {"three survivors give one", 20, 16, 14, 0, 1},
        {"two survivors give none", 20, 16, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Reset so no value from the previous case is still a candidate.
        disparity.setTo(0);
        disparity.at<float>(1, 1) = c.d11;
        disparity.at<float>(1, 3) = c.d13;
        disparity.at<float>(3, 1) = c.d31;
        disparity.at<float>(3, 3) = c.d33;
        // Even rows and columns are never candidates.
        disparity.at<float>(2, 2) = 15;
        std::vector<cv::Vec3f> bare;
        std::vector<PCL> coloured;
        // Both vectors start empty, so the getter returns true exactly when points came out.
        EXPECT_EQ(cloud(bare), c.points > 0) << c.proves;
        EXPECT_EQ(cloud(coloured), c.points > 0) << c.proves;
        // ASSERT stops the case before indexing a vector that is too short.
        ASSERT_EQ(bare.size(), c.points) << c.proves;
        ASSERT_EQ(coloured.size(), c.points) << c.proves;
        if (c.points >= 1) {
            // The first point is the 16 at (1, 3) and the second the 14 at (3, 1), so points come
            // in row order.
            EXPECT_LT(cv::norm(bare[0] - expectedPoint(1, 3, 16)), 1e-6) << c.proves;
            EXPECT_LT(cv::norm(coloured[0].point - expectedPoint(1, 3, 16)), 1e-6) << c.proves;
            EXPECT_EQ(coloured[0].color, cv::Vec3b(1, 3, 7)) << "the colour is the first image's pixel";
        }
        if (c.points == 2) {
            EXPECT_LT(cv::norm(bare[1] - expectedPoint(3, 1, 14)), 1e-6);
            EXPECT_EQ(coloured[1].color, cv::Vec3b(3, 1, 7));
        }
    }
}

// Lowering the threshold to 1 pixel removes every coloured point yet leaves the bare cloud at its
// two points.
TEST_F(PointCloudTest, ThresholdLimitsOnlyTheColouredPerspectiveCloud)
{
    disparity.at<float>(1, 1) = 20;
    disparity.at<float>(1, 3) = 16;
    disparity.at<float>(3, 1) = 14;
    disparity.at<float>(3, 3) = 12.5f;
    camera.m_threshold = 1;  // every candidate lies at least 3.5 pixels from the principal point
    std::vector<cv::Vec3f> bare;
    std::vector<PCL> coloured;
    cloud(bare);
    cloud(coloured);
    EXPECT_EQ(bare.size(), 2u);
    EXPECT_TRUE(coloured.empty());
}

// The fixture leaves every disparity at zero; in both depth modes neither point form gets a point
// and the getter returns false.
TEST_F(PointCloudTest, ZeroDisparityGivesNoPointsInAnyForm)
{
    for (int depthmode : {1, 2}) {
        SCOPED_TRACE(depthmode);
        camera.m_depthmode = depthmode;
        std::vector<cv::Vec3f> bare;
        std::vector<PCL> coloured;
        EXPECT_FALSE(cloud(bare)) << "no infinite points from a zero disparity";
        EXPECT_FALSE(cloud(coloured));
        EXPECT_TRUE(bare.empty());
        EXPECT_TRUE(coloured.empty());
    }
}

// The held point stays first and the two block survivors follow it; with zero disparity nothing is
// added yet the call returns true, so the result follows whether the vector ends non-empty.
TEST_F(PointCloudTest, PointsAreAppendedAfterThoseAlreadyHeld)
{
    disparity.at<float>(1, 1) = 20;
    disparity.at<float>(1, 3) = 16;
    disparity.at<float>(3, 1) = 14;
    disparity.at<float>(3, 3) = 12.5f;
    std::vector<cv::Vec3f> bare = {cv::Vec3f(9, 9, 9)};
    EXPECT_TRUE(cloud(bare));
    ASSERT_EQ(bare.size(), 3u);
    EXPECT_EQ(bare[0], cv::Vec3f(9, 9, 9));

    disparity.setTo(0);
    std::vector<cv::Vec3f> kept = {cv::Vec3f(1, 2, 3)};
    EXPECT_TRUE(cloud(kept)) << "a vector that already held points gives true";
    EXPECT_EQ(kept.size(), 1u);
}

// Long-lat clouds from the rig's true long-lat disparity, sampled through a perspective first
// image of f = 232 and xi = 0: every point must lie at the rig's distance along its own ray.
TEST(LonglatPointCloudTest, PointsLieOnTheRigsSurfaces)
{
    ExposedCamera camera(0);
    // The rig's baseline in metres times 1000, along x only, in the same units as the fixture's 50
    // for 5 cm.
    camera.m_translation = (cv::Mat_<double>(3, 1) << StereoRig::instance().baselineMetres() * 1000, 0.0, 0.0);
    camera.m_rectCameraMatrix = (cv::Mat_<double>(3, 3) << 232, 0, 231.5, 0, 232, 199.5, 0, 0, 1);
    // With xi = 0 the first image projects as plain perspective, matching the f = 232 used below
    // to reproject points.
    camera.m_leftXi = (cv::Mat_<double>(1, 1) << 0.0);
    camera.m_depthmode = 1;
    camera.m_threshold = 120;
    camera.installIdentityTables(kRigRectifiedSize);
    const cv::Mat first(kRigRectifiedSize, CV_8UC3, cv::Scalar(10, 20, 30));
    const cv::Mat disparity = rigLonglatDisparity();

    std::vector<cv::Vec3f> bare;
    std::vector<PCL> coloured;
    std::chrono::microseconds timestamp(0);
    ASSERT_TRUE(camera.whilePublishing(first, disparity, std::chrono::microseconds(7),
                                       [&] { return camera.getPointCloud(bare, timestamp); }));
    ASSERT_TRUE(camera.whilePublishing(first, disparity, std::chrono::microseconds(7),
                                       [&] { return camera.getPointCloud(coloured, timestamp); }));
    EXPECT_LT(cloudMedianError(bare), 0.01);
    EXPECT_LT(cloudMedianError(coloured), 0.01);
    EXPECT_GT(bare.size(), 500u);
    EXPECT_GT(coloured.size(), 500u);
    for (const PCL& point : coloured) {
        const cv::Vec3d p = point.point;
        // Reprojecting with f = 232 gives each point's pixel distance from the principal point;
        // coloured points must lie within m_threshold = 120 of it, with 1e-3 for rounding.
        ASSERT_LE(std::hypot(p[0] / p[2] * 232, p[1] / p[2] * 232), 120.0 + 1e-3) << "sampled inside the circle";
    }
}

// A derived class whose float-map getter writes into the disparity it is handed, as a filter
// working in place would.
class ScribblingCamera : public ExposedCamera {
public:
    ScribblingCamera() : ExposedCamera(0) {}
    using StereoCamera::getDepthFrame;
    bool getDepthFrame(cv::Mat& disparity, cv::Mat& depth) override
    {
        const bool made = StereoCamera::getDepthFrame(disparity, depth);
        // Runs after the base has computed depth, so the depth is right but the disparity handed
        // in is overwritten.
        disparity.setTo(cv::Scalar::all(10));
        return made;
    }
};

TEST(PointCloudSharingTest, AnOverriddenFloatMapGetterNeverWritesIntoThePublishedDisparity)
{
    ScribblingCamera camera;
    camera.m_translation = (cv::Mat_<double>(3, 1) << 50.0, 0.0, 0.0);
    camera.m_rectCameraMatrix = (cv::Mat_<double>(3, 3) << 232, 0, 3.5, 0, 232, 3.5, 0, 0, 1);
    camera.m_depthmode = 2;
    camera.m_threshold = 120;
    camera.installIdentityTables(cv::Size(8, 8));
    const cv::Mat first(8, 8, CV_8UC3, cv::Scalar(1, 2, 3));
    const cv::Mat disparity(8, 8, CV_32FC1, cv::Scalar(20.0f));

    // One publication, announced again and again without a new copy, so the getter takes the
    // very images that stay published.
    camera.m_computing = true;
    // Published once; republishComputeFrame then announces the same Mats, so a getter writing into
    // what it took would change the published disparity.
    camera.publishComputeFrame(first, disparity, std::chrono::microseconds(3));
    std::vector<cv::Vec3f> points;
    std::chrono::microseconds timestamp(0);
    std::future<bool> cloud = std::async(std::launch::async, [&] { return camera.getPointCloud(points, timestamp); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Republishes every millisecond until the getter is done, with a 20 s deadline so a getter
    // that never takes a frame cannot hang the test.
    while (cloud.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready &&
           std::chrono::steady_clock::now() < deadline) {
        camera.republishComputeFrame();
    }
    camera.m_computing = false;
    ASSERT_TRUE(boundedGet(cloud, "the point-cloud getter"));
    EXPECT_FALSE(points.empty());
    // A NORM_INF of 0 means every cell still holds 20, not the 10 the override wrote into the
    // disparity it was given.
    EXPECT_EQ(cv::norm(camera.m_computeFrame.second, disparity, cv::NORM_INF), 0)
        << "the published disparity stays as published for every other reader";
}
