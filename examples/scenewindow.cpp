// The scene window's projection, viewpoint and mouse rules.
#include "scenewindow.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace glwindow {
namespace {

constexpr double kNearPlane = 0.01;
constexpr double kFarPlane = 100;
// Half the height of the near plane is 0.006 and is the frustum's top; the sides follow the aspect
// ratio.
constexpr double kHalfHeight = 0.6 * kNearPlane;  // top of the near plane
// glRotated takes degrees, while the viewpoint keeps radians.
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kDragGain = 4.0;
constexpr double kPanGain = 0.003;    // per pixel
constexpr double kWheelGain = -0.08;  // per step: a step up brings the view nearer

void set_viewpoint(const SceneWindow::Viewpoint& v)
{
    // GL applies these in reverse order of the calls: the orbit point moves to the origin, turns
    // by yaw and then by pitch, and is then pushed distance along z.
    glTranslated(0, 0, v.distance);
    glRotated(v.pitch * kDegreesPerRadian, 1, 0, 0);
    glRotated(v.yaw * kDegreesPerRadian, 0, 1, 0);
    glTranslated(-v.x, -v.y, -v.z);
}

}  // namespace

SceneWindow::SceneWindow(int width, int height, const char* title)
    : gl_window(width, height, title),
      dragging(false),
      drag_button(0),
      drag_x(0),
      drag_y(0),
      drag_scale(0),
      drag_scale_y(0),
      drawing(false)
{
    gl_window.add_handler(this);
}

SceneWindow::~SceneWindow() {}

void SceneWindow::update() { gl_window.handle_events(); }

bool SceneWindow::start_draw()
{
    if (!gl_window.alive() || drawing) return false;
    drawing = true;
    gl_window.push_context();
    // These attributes are popped in finish_draw; the drawing flag keeps push and pop from
    // nesting.
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);

    const int width = gl_window.width();
    const int height = gl_window.height();
    glViewport(0, 0, width, height);
    // max keeps a zero height from dividing. A 1856x800 window gives aspect 2.32 and a near-plane
    // half width of about 0.0139.
    const double aspect = double(width) / std::max(height, 1);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-aspect * kHalfHeight, aspect * kHalfHeight, -kHalfHeight, kHalfHeight, kNearPlane, kFarPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Flips y and z, so a positive distance puts the orbit point at eye z -distance, in front of
    // the eye and within the 0.01 to 100 depth range at the default 8.
    glScaled(1, -1, -1);
    set_viewpoint(viewpoint);

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    return true;
}

void SceneWindow::finish_draw()
{
    if (!drawing) return;
    glPopAttrib();
    glFlush();
    gl_window.swap_buffers();
    // Events are handled after the frame is shown, so a loop that only draws still follows the
    // mouse.
    gl_window.handle_events();
    gl_window.pop_context();
    drawing = false;
}

bool SceneWindow::on_key_down(GLWindow&, int) { return true; }

bool SceneWindow::on_button_down(GLWindow& window, int button, int, int x, int y)
{
    // A second button during a drag neither restarts nor takes over the drag.
    if (dragging) return false;
    drag_button = button;
    drag_x = x;
    drag_y = y;
    drag_start = viewpoint;
    // The scales are fixed at the press, so resizing the window during a drag does not change the
    // gain.
    drag_scale = 1.0 / window.width();
    drag_scale_y = 1.0 / window.height();
    dragging = true;
    return true;
}

bool SceneWindow::on_button_up(GLWindow&, int, int, int, int)
{
    // The release of any button ends the drag, also a button that did not start it.
    dragging = false;
    return true;
}

bool SceneWindow::on_mouse_move(GLWindow&, int, int x, int y)
{
    // The deltas run from the press, not from the last move, and each rule rebuilds the viewpoint
    // from drag_start. In a 1000-pixel-wide window a 250-pixel drag gives sx 0.25 and turns yaw by
    // 1 radian.
    const int dx = x - drag_x;
    const int dy = y - drag_y;
    const double sx = dx * drag_scale;
    const double sy = dy * drag_scale;
    if (!dragging) return false;

    switch (drag_button) {
    case BUTTON_LEFT:
        viewpoint.yaw = drag_start.yaw - kDragGain * sx;
        viewpoint.pitch = drag_start.pitch + kDragGain * sy;
        return true;
    case BUTTON_RIGHT:
        // The exponential keeps distance's sign. A downward drag as long as the window is wide
        // multiplies it by e^4, about 55.
        viewpoint.distance = drag_start.distance * std::exp(kDragGain * sy);
        return true;
    case BUTTON_MIDDLE: {
        // Pans in the view's own plane by raw pixels, scaled by the distance so the scene
        // follows the pointer at any zoom.
        const double a = drag_start.yaw;
        const double p = drag_start.pitch;
        const double d = drag_start.distance;
        // At distance 8 and yaw 0, a 100-pixel move to the right gives mx -0.3 and shifts x by
        // -2.4.
        const double mx = -dx * kPanGain;
        const double my = -dy * kPanGain;
        viewpoint.x = drag_start.x + d * (std::cos(-a) * mx - std::sin(p) * std::sin(-a) * my);
        viewpoint.y = drag_start.y + d * std::cos(p) * my;
        viewpoint.z = drag_start.z + d * (-std::sin(-a) * mx - std::sin(p) * std::cos(-a) * my);
        return true;
    }
    default:
        return false;
    }
}

bool SceneWindow::on_mouse_wheel(GLWindow&, int, int, int, int, int dy)
{
    // The exponential never reaches zero: one step up multiplies by about 0.923, one step down by
    // about 1.083. During a right drag the next move sets distance from drag_start again, which
    // drops the wheel's change.
    viewpoint.distance *= std::exp(kWheelGain * dy);
    return true;
}

// The viewport and aspect are recomputed from the window size in each start_draw, so nothing is
// kept here.
bool SceneWindow::on_resize(GLWindow&, int, int, int, int) { return false; }

}  // namespace glwindow
