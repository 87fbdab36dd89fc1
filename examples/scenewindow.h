// A 3D viewer on a GLWindow with a viewpoint that orbits a point: the left button turns the
// scene, the right one moves the viewpoint nearer or farther, the middle one pans and the wheel
// zooms. A frame is drawn between start_draw and finish_draw.
#ifndef GLWINDOW_SCENEWINDOW_H
#define GLWINDOW_SCENEWINDOW_H

#include "glwindow_x11.h"

namespace glwindow {

class SceneWindow : public EventHandler {
public:
    struct Viewpoint {
        Viewpoint() : x(-0.05), y(-0.75), z(0), yaw(0), pitch(0), distance(8.0) {}
        double x, y, z;   // the point the view orbits around
        double yaw;       // turn about the Y axis, radians
        double pitch;     // turn about the X axis, radians
        double distance;  // distance term of the viewing translation
    };

    SceneWindow(int width, int height, const char* title);
    ~SceneWindow() override;

    void update();
    // Sets up the projection, the model-view matrix of the viewpoint and the GL state; false
    // (and nothing done) when the window is gone or a frame is already being drawn.
    bool start_draw();
    // Presents the frame and handles the window's events.
    void finish_draw();

    bool on_key_down(GLWindow& window, int key) override;
    bool on_button_down(GLWindow& window, int button, int state, int x, int y) override;
    bool on_button_up(GLWindow& window, int button, int state, int x, int y) override;
    bool on_mouse_move(GLWindow& window, int state, int x, int y) override;
    bool on_mouse_wheel(GLWindow& window, int state, int x, int y, int dx, int dy) override;
    bool on_resize(GLWindow& window, int x, int y, int width, int height) override;

    GLWindow gl_window;
    Viewpoint viewpoint;
    bool dragging;
    int drag_button;        // toolkit button code that started the drag
    int drag_x, drag_y;     // pointer position at the press
    double drag_scale;      // 1 / window width at the press, for both drag axes
    double drag_scale_y;    // 1 / window height at the press
    Viewpoint drag_start;   // viewpoint at the press; every drag rule starts from it
    bool drawing;
};

}  // namespace glwindow

#endif
