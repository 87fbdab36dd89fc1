// The scene window's viewpoint rules: turning, moving nearer, panning and zooming, and the
// projection and GL state of a frame.
#include "x_window_test_base.h"
#include "recording_handler.h"
#include "scenewindow.h"

#include <GL/gl.h>
#include <X11/keysym.h>

#include <cmath>

using glwindow::SceneWindow;

namespace {

// The viewpoint values are compared within this tolerance, since exp and the angle and pan steps
// are computed in double precision.
constexpr double kTolerance = 1e-9;

// Every test gets a fresh 960x720 SceneWindow titled uniquely on the shared server.
class SceneWindowRules : public XWindowTest {
protected:
    void SetUp() override
    {
        XWindowTest::SetUp();
        // If the base set-up failed fatally, no window is made and the test stops here.
        if (HasFatalFailure()) return;
        scene = std::make_unique<SceneWindow>(960, 720, unique_title().c_str());
        ASSERT_TRUE(scene->gl_window.alive());
    }

    // A press, a motion and a release, delivered as the window would.
    void drag(int button, int from_x, int from_y, int to_x, int to_y)
    {
        // The press is left held here; callers call on_button_up themselves when the drag has to
        // end, and the wheel test keeps it held on purpose.
        EXPECT_TRUE(scene->on_button_down(scene->gl_window, button, 0, from_x, from_y));
        // The button code is passed as the motion state, so the drag sees the same button still
        // down.
        EXPECT_TRUE(scene->on_mouse_move(scene->gl_window, button, to_x, to_y));
    }

    std::unique_ptr<SceneWindow> scene;
};

TEST_F(SceneWindowRules, FreshWindowHasTheDefaultViewpointAndIsItsWindowsOnlyHandler)
{
    const SceneWindow::Viewpoint& v = scene->viewpoint;
    EXPECT_EQ(v.x, -0.05);
    EXPECT_EQ(v.y, -0.75);
    EXPECT_EQ(v.z, 0);
    EXPECT_EQ(v.yaw, 0);
    EXPECT_EQ(v.pitch, 0);
    EXPECT_EQ(v.distance, 8.0);
    EXPECT_FALSE(scene->dragging);
    EXPECT_FALSE(scene->drawing);
    // The scene itself is the only handler listed on its GL window, so it sees every event first.
    EXPECT_EQ(scene->gl_window.handlers, std::vector<glwindow::EventHandler*>{scene.get()});
}

TEST_F(SceneWindowRules, DragsMoveTheViewpointByThePointersOffset)
{
    struct Case {
        const char* what;
        int button;
        int dx, dy;
        double start_yaw;
        // expected viewpoint after the drag
        double x, y, z, yaw, pitch, distance;
    };
    // A right drag of 96 pixels down multiplies the distance by exp(0.4), giving 8 times about
    // 1.492, roughly 11.93.
    const double e04 = 8.0 * std::exp(0.4);
    const Case cases[] = {
        {"left +96 in x turns yaw by -0.4", 0x01, 96, 0, 0, -0.05, -0.75, 0, -0.4, 0, 8},
        {"left +96 in y turns pitch by 0.4", 0x01, 0, 96, 0, -0.05, -0.75, 0, 0, 0.4, 8},
        {"left -48 in x", 0x01, -48, 0, 0, -0.05, -0.75, 0, 0.2, 0, 8},
        {"right +96 in y moves away by exp(0.4)", 0x04, 0, 96, 0, -0.05, -0.75, 0, 0, 0, e04},
        {"right in x changes nothing", 0x04, 96, 0, 0, -0.05, -0.75, 0, 0, 0, 8},
        {"middle 100 right pans x by -2.4", 0x02, 100, 0, 0, -2.45, -0.75, 0, 0, 0, 8},
        {"middle 100 down pans y by -2.4", 0x02, 0, 100, 0, -0.05, -3.15, 0, 0, 0, 8},
        {"middle 100 right turned a quarter pans z", 0x02, 100, 0, M_PI / 2, -0.05, -0.75, -2.4, M_PI / 2, 0, 8},
    };
    // Each case starts from the default viewpoint with only yaw changed, pressing at the window
    // centre, 480,360. The cases show 96 pixels as 0.4 radians, and at distance 8, 100 pixels pan
    // 2.4; a quarter turn of yaw sends that pan into z.
    for (const Case& c : cases) {
        scene->viewpoint = SceneWindow::Viewpoint();
        scene->viewpoint.yaw = c.start_yaw;
        drag(c.button, 480, 360, 480 + c.dx, 360 + c.dy);
        const SceneWindow::Viewpoint& v = scene->viewpoint;
        EXPECT_NEAR(v.x, c.x, kTolerance) << c.what;
        EXPECT_NEAR(v.y, c.y, kTolerance) << c.what;
        EXPECT_NEAR(v.z, c.z, kTolerance) << c.what;
        EXPECT_NEAR(v.yaw, c.yaw, kTolerance) << c.what;
        EXPECT_NEAR(v.pitch, c.pitch, kTolerance) << c.what;
        EXPECT_NEAR(v.distance, c.distance, kTolerance) << c.what;
        // Releasing at any position ends the drag.
        EXPECT_TRUE(scene->on_button_up(scene->gl_window, c.button, 0, 0, 0));
        EXPECT_FALSE(scene->dragging);
    }
}

TEST_F(SceneWindowRules, DragIsMeasuredFromThePressNotFromTheLastMotion)
{
    EXPECT_TRUE(scene->on_button_down(scene->gl_window, 0x01, 0, 100, 100));
    // The offset is taken from the press each time, so the last motion at 148 gives 48 pixels and
    // -0.2. Adding each motion's own offset from the press would instead count 50 + 96 + 48 = 194
    // pixels.
    for (int x : {150, 196, 148}) EXPECT_TRUE(scene->on_mouse_move(scene->gl_window, 0x01, x, 100));
    EXPECT_NEAR(scene->viewpoint.yaw, -0.2, kTolerance);
}

TEST_F(SceneWindowRules, SecondButtonDuringADragNeitherRestartsNorTakesOver)
{
    EXPECT_TRUE(scene->on_button_down(scene->gl_window, 0x01, 0, 100, 100));
    // A second press during a drag is not consumed and leaves drag_button and drag_x as they were.
    EXPECT_FALSE(scene->on_button_down(scene->gl_window, 0x04, 0x01, 500, 500));
    EXPECT_EQ(scene->drag_button, 0x01);
    EXPECT_EQ(scene->drag_x, 100);
    // State 0x05 holds both buttons, but the left drag still rules: 96 pixels turn yaw by -0.4 and
    // the distance stays at 8.
    EXPECT_TRUE(scene->on_mouse_move(scene->gl_window, 0x05, 196, 100));
    EXPECT_NEAR(scene->viewpoint.yaw, -0.4, kTolerance);
    EXPECT_EQ(scene->viewpoint.distance, 8.0);

    // Releasing either button ends the drag; motion afterwards is not consumed.
    EXPECT_TRUE(scene->on_button_up(scene->gl_window, 0x04, 0x05, 196, 100));
    EXPECT_FALSE(scene->dragging);
    // Once dragging is false, motion passes on to later handlers and the viewpoint stays where it
    // is.
    EXPECT_FALSE(scene->on_mouse_move(scene->gl_window, 0x01, 400, 100));
    EXPECT_NEAR(scene->viewpoint.yaw, -0.4, kTolerance);
}

TEST_F(SceneWindowRules, MotionWithoutADragOrWithAnUnknownButtonIsNotConsumed)
{
    EXPECT_FALSE(scene->on_mouse_move(scene->gl_window, 0, 10, 10));
    // A press with code 0 is consumed, but it starts nothing that motion would act on.
    EXPECT_TRUE(scene->on_button_down(scene->gl_window, 0, 0, 0, 0));  // a button without a code
    EXPECT_FALSE(scene->on_mouse_move(scene->gl_window, 0, 300, 300));
    const SceneWindow::Viewpoint fresh;
    EXPECT_EQ(scene->viewpoint.yaw, fresh.yaw);
    EXPECT_EQ(scene->viewpoint.x, fresh.x);
    EXPECT_EQ(scene->viewpoint.distance, fresh.distance);
}

TEST_F(SceneWindowRules, WheelZoomsAndUndoesItself)
{
    // One notch with dy 1 multiplies the distance by exp(-0.08), so two notches in and two out
    // return it to 8.
    EXPECT_TRUE(scene->on_mouse_wheel(scene->gl_window, 0, 0, 0, 0, 1));
    EXPECT_NEAR(scene->viewpoint.distance, 8.0 * std::exp(-0.08), kTolerance);
    scene->on_mouse_wheel(scene->gl_window, 0, 0, 0, 0, 1);
    scene->on_mouse_wheel(scene->gl_window, 0, 0, 0, 0, -1);
    scene->on_mouse_wheel(scene->gl_window, 0, 0, 0, 0, -1);
    EXPECT_NEAR(scene->viewpoint.distance, 8.0, kTolerance);

    // During a drag the wheel works on the current viewpoint.
    drag(0x01, 0, 0, 96, 0);
    // The wheel scales the distance the drag left and keeps the yaw it turned.
    scene->on_mouse_wheel(scene->gl_window, 0x01, 96, 0, 0, -1);
    EXPECT_NEAR(scene->viewpoint.distance, 8.0 * std::exp(0.08), kTolerance);
    EXPECT_NEAR(scene->viewpoint.yaw, -0.4, kTolerance);
}

TEST_F(SceneWindowRules, KeysAreConsumedResizeAndCloseAreNot)
{
    // Only key presses are consumed; every other kind of call is passed on.
    EXPECT_TRUE(scene->on_key_down(scene->gl_window, 'a'));
    EXPECT_FALSE(scene->on_key_up(scene->gl_window, 'a'));
    EXPECT_FALSE(scene->on_text(scene->gl_window, "a", 1));
    EXPECT_FALSE(scene->on_resize(scene->gl_window, 0, 0, 10, 10));
    EXPECT_FALSE(scene->on_close(scene->gl_window));
}

TEST_F(SceneWindowRules, RealEventsDragTheSceneAndACloseRequestEndsTheDrawing)
{
    const Window w = x_window_of(unique_title().c_str());
    sender->button(w, ButtonPress, 1, 0, 100, 100);
    sender->motion(w, Button1Mask, 196, 100);
    sender->button(w, ButtonRelease, 1, Button1Mask, 196, 100);
    sender->button(w, ButtonPress, 4, 0, 196, 100);
    // Button 4 is a wheel step. Waiting until the distance changes also means the earlier press,
    // motion and release were handled, since they arrive in order on the one connection.
    ASSERT_TRUE(pump_until([&] { scene->update(); }, [&] { return scene->viewpoint.distance != 8.0; }));
    EXPECT_NEAR(scene->viewpoint.yaw, -0.4, kTolerance);
    EXPECT_NEAR(scene->viewpoint.distance, 8.0 * std::exp(-0.08), kTolerance);
    EXPECT_FALSE(scene->dragging);

    // A close request ends the GL window, and after that start_draw refuses to begin a frame.
    sender->client_message(w, static_cast<long>(sender->atom("WM_DELETE_WINDOW")));
    ASSERT_TRUE(pump_until([&] { scene->update(); }, [&] { return !scene->gl_window.alive(); }));
    EXPECT_FALSE(scene->start_draw());
    scene->finish_draw();
    EXPECT_FALSE(scene->drawing);
}

// The planes of the frustum read back from GL's projection matrix.
struct Frustum {
    double left, right, bottom, top, near_plane, far_plane;
};

// This undoes glFrustum's matrix: m[10] is -(f+n)/(f-n) and m[14] is -2fn/(f-n), so
// m[14]/(m[10]-1) gives n and m[14]/(m[10]+1) gives f. Likewise n(m[8]±1)/m[0] gives r and l.
// finite is false when any entry is infinite or NaN.
Frustum current_frustum(bool* finite)
{
    double m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    *finite = true;
    for (double v : m) *finite = *finite && std::isfinite(v);
    Frustum f;
    f.near_plane = m[14] / (m[10] - 1);
    f.far_plane = m[14] / (m[10] + 1);
    f.right = f.near_plane * (m[8] + 1) / m[0];
    f.left = f.near_plane * (m[8] - 1) / m[0];
    f.top = f.near_plane * (m[9] + 1) / m[5];
    f.bottom = f.near_plane * (m[9] - 1) / m[5];
    return f;
}

TEST_F(SceneWindowRules, FrameSetsProjectionViewportAndStateAndRestoresTheState)
{
    ASSERT_TRUE(scene->start_draw());
    EXPECT_TRUE(scene->drawing);
    // While a frame is open, a second start is refused.
    EXPECT_FALSE(scene->start_draw());  // one frame at a time
    EXPECT_EQ(glwindow::GLWindow::active_context, &scene->gl_window);

    bool finite = false;
    const Frustum f = current_frustum(&finite);
    EXPECT_TRUE(finite);
    // GL keeps the matrix in single precision; the far plane, found from the difference of
    // two nearly equal terms, is the least exact.
    EXPECT_NEAR(f.right, 0.008, 1e-8);
    EXPECT_NEAR(f.left, -0.008, 1e-8);
    EXPECT_NEAR(f.top, 0.006, 1e-8);
    EXPECT_NEAR(f.bottom, -0.006, 1e-8);
    EXPECT_NEAR(f.near_plane, 0.01, 1e-8);
    // With n = 0.01 and f = 100, m[10]+1 is only about -0.0002, so single-precision rounding shows
    // up here most.
    EXPECT_NEAR(f.far_plane, 100, 0.05);

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The viewport covers the whole 960x720 window.
    EXPECT_EQ(viewport[2], 960);
    EXPECT_EQ(viewport[3], 720);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    GLint value = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(value, GL_LEQUAL);
    glGetIntegerv(GL_BLEND_SRC, &value);
    EXPECT_EQ(value, GL_SRC_ALPHA);
    glGetIntegerv(GL_BLEND_DST, &value);
    EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA);

    // Finishing pops the context and turns depth test and blending off again.
    scene->finish_draw();
    EXPECT_FALSE(scene->drawing);
    EXPECT_EQ(glwindow::GLWindow::active_context, nullptr);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // A finish with no frame open changes nothing, and a new frame can still start afterwards.
    scene->finish_draw();  // a second finish does nothing
    EXPECT_TRUE(scene->start_draw());
    scene->finish_draw();
}

TEST_F(SceneWindowRules, WindowOfHeightZeroStillDraws)
{
    // With height 0, the aspect falls back to width over 1, so right becomes 960 times 0.006 =
    // 5.76 while top stays 0.006, and every entry stays finite.
    SceneWindow flat(960, 0, (unique_title() + " flat").c_str());
    ASSERT_TRUE(flat.gl_window.alive());
    EXPECT_EQ(flat.gl_window.height(), 0);
    ASSERT_TRUE(flat.start_draw());
    bool finite = false;
    const Frustum f = current_frustum(&finite);
    EXPECT_TRUE(finite);
    EXPECT_NEAR(f.right, 960 * 0.006, 1e-5);  // aspect 960 / 1
    EXPECT_NEAR(f.top, 0.006, 1e-8);
    flat.finish_draw();
}

TEST(SceneWindowWithoutDisplay, DrawsNothing)
{
    // With no display, every call is harmless: no frame starts, and finish and update simply
    // return.
    DisplayVariable no_display(nullptr);
    SceneWindow scene(960, 720, "no display");
    EXPECT_FALSE(scene.gl_window.alive());
    EXPECT_FALSE(scene.start_draw());
    EXPECT_FALSE(scene.drawing);
    scene.finish_draw();
    scene.update();
}

}  // namespace
