// Points drawn in the scene window, read back from the frame and found where a pinhole camera
// at the viewpoint puts them.
#include "x_window_test_base.h"
#include "draw_scene.h"
#include "scenewindow.h"

#include <GL/gl.h>

#include <cmath>

using glwindow::SceneWindow;

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 720;

struct Pixel {
    int x, y;  // GL window coordinates: origin at the bottom left
    unsigned char r, g, b;
};

// Where the scene puts a camera point: mirrored in x and y, moved to the orbit centre, turned
// by yaw about Y then pitch about X, pushed `distance` along the view axis and seen through a
// pinhole whose near plane 0.01 away is 0.012 high.
struct Projected {
    double x, y;  // window coordinates, bottom-left origin
};

Projected project(const cv::Vec3f& p, const SceneWindow::Viewpoint& v)
{
    double x = -p[0] - v.x, y = -p[1] - v.y, z = p[2] - v.z;
    const double cy = std::cos(v.yaw), sy = std::sin(v.yaw);
    double x1 = cy * x + sy * z, z1 = -sy * x + cy * z;
    const double cp = std::cos(v.pitch), sp = std::sin(v.pitch);
    double y2 = cp * y - sp * z1, z2 = sp * y + cp * z1;
    z2 += v.distance;
    // The flip of y and z makes the view look along +z with y up on screen going down.
    const double ex = x1, ey = -y2, depth = z2;
    const double focal = (kHeight / 2.0) * 0.01 / 0.006;
    return {kWidth / 2.0 + focal * ex / depth, kHeight / 2.0 + focal * ey / depth};
}

class SceneRendering : public XWindowTest {
protected:
    void SetUp() override
    {
        XWindowTest::SetUp();
        if (HasFatalFailure()) return;
        scene = std::make_unique<SceneWindow>(kWidth, kHeight, unique_title().c_str());
        ASSERT_TRUE(scene->gl_window.alive());
    }

    // Draws one frame and returns every pixel that is not the black background.
    template <typename Points>
    std::vector<Pixel> draw(const Points& points)
    {
        std::vector<Pixel> lit;
        EXPECT_TRUE(scene->start_draw());
        DrawScene(points);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        glFinish();
        std::vector<unsigned char> rgb(kWidth * kHeight * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        scene->finish_draw();
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const unsigned char* p = &rgb[(y * kWidth + x) * 3];
                if (p[0] || p[1] || p[2]) lit.push_back({x, y, p[0], p[1], p[2]});
            }
        }
        return lit;
    }

    // One lit pixel within a pixel of where the point projects, in the expected colour.
    static void expect_point(const std::vector<Pixel>& lit, const Projected& at, const cv::Vec3b& rgb,
                             const std::string& what)
    {
        int matches = 0;
        for (const Pixel& p : lit) {
            if (std::fabs(p.x + 0.5 - at.x) <= 1.0 && std::fabs(p.y + 0.5 - at.y) <= 1.0) {
                ++matches;
                EXPECT_EQ(cv::Vec3b(p.r, p.g, p.b), rgb) << what << " at " << p.x << "," << p.y;
            }
        }
        EXPECT_EQ(matches, 1) << what << " expected near " << at.x << "," << at.y;
    }

    static PCL record(float x, float y, float z, unsigned char b, unsigned char g, unsigned char r)
    {
        PCL p;
        p.point = cv::Vec3f(x, y, z);
        p.color = cv::Vec3b(b, g, r);
        return p;
    }

    std::unique_ptr<SceneWindow> scene;
};

TEST_F(SceneRendering, ColouredPointsLandWhereTheViewpointProjectsThem)
{
    const std::vector<PCL> cloud = {
        record(0.05f, 0.75f, 2.0f, 0, 0, 255),     // on the view axis: red
        record(0.6f, 0.75f, 2.0f, 0, 255, 0),      // green, to one side
        record(0.05f, 1.4f, 1.0f, 255, 0, 0),      // blue, above or below
        record(-0.7f, 0.2f, 4.0f, 10, 120, 230),   // mixed colour, farther away
    };
    struct Case {
        const char* what;
        double x, y, z, yaw, pitch, distance;
    };
    const Case views[] = {
        {"fresh viewpoint", -0.05, -0.75, 0, 0, 0, 8.0},
        {"turned and nearer", -0.05, -0.75, 0, 0.3, -0.2, 5.0},
        {"moved centre, looking down", 0.2, -0.5, 1.0, -0.25, 0.35, 9.0},
    };
    for (const Case& c : views) {
        scene->viewpoint.x = c.x;
        scene->viewpoint.y = c.y;
        scene->viewpoint.z = c.z;
        scene->viewpoint.yaw = c.yaw;
        scene->viewpoint.pitch = c.pitch;
        scene->viewpoint.distance = c.distance;
        const std::vector<Pixel> lit = draw(cloud);
        EXPECT_EQ(lit.size(), cloud.size()) << c.what;
        for (const PCL& p : cloud) {
            // The record holds blue, green, red; the screen shows red, green, blue.
            expect_point(lit, project(p.point, scene->viewpoint), cv::Vec3b(p.color[2], p.color[1], p.color[0]),
                         c.what);
        }
    }
}

TEST_F(SceneRendering, BarePointsAreYellow)
{
    const std::vector<cv::Vec3f> points = {{0.05f, 0.75f, 2.0f}, {-0.3f, 0.5f, 3.0f}, {0.4f, 1.1f, 0.5f}};
    const std::vector<Pixel> lit = draw(points);
    EXPECT_EQ(lit.size(), points.size());
    for (const cv::Vec3f& p : points) expect_point(lit, project(p, scene->viewpoint), cv::Vec3b(255, 255, 0), "bare");
}

TEST_F(SceneRendering, NearerPointHidesAFartherOneOnTheSameRay)
{
    // Both on the view axis; the nearer one wins whichever is drawn first.
    const PCL near_green = record(0.05f, 0.75f, 1.0f, 0, 255, 0);
    const PCL far_red = record(0.05f, 0.75f, 5.0f, 0, 0, 255);
    for (const std::vector<PCL>& cloud : {std::vector<PCL>{far_red, near_green}, std::vector<PCL>{near_green, far_red}}) {
        const std::vector<Pixel> lit = draw(cloud);
        ASSERT_EQ(lit.size(), 1u);
        EXPECT_EQ(cv::Vec3b(lit[0].r, lit[0].g, lit[0].b), cv::Vec3b(0, 255, 0));
    }
}

TEST_F(SceneRendering, EmptyCloudDrawsNothing)
{
    EXPECT_TRUE(draw(std::vector<PCL>{}).empty());
    EXPECT_TRUE(draw(std::vector<cv::Vec3f>{}).empty());
}

TEST_F(SceneRendering, PointsBehindTheViewOrBeyondTheFarPlaneAreNotDrawn)
{
    // Eye depth is z + 8 with the fresh viewpoint: -9 lies behind, 93 beyond the far plane at 100.
    const std::vector<PCL> cloud = {record(0.05f, 0.75f, -9.0f, 0, 0, 255), record(0.05f, 0.75f, 93.0f, 0, 0, 255),
                                    record(0.05f, 0.75f, 91.0f, 0, 255, 0)};
    const std::vector<Pixel> lit = draw(cloud);
    ASSERT_EQ(lit.size(), 1u);
    EXPECT_EQ(cv::Vec3b(lit[0].r, lit[0].g, lit[0].b), cv::Vec3b(0, 255, 0));
}

}  // namespace
