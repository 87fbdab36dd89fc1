// The X and GLX state behind one GLWindow. Kept out of the public header so that callers of the
// toolkit do not inherit Xlib's macros.
#ifndef GLWINDOW_SYSTEM_STATE_H
#define GLWINDOW_SYSTEM_STATE_H

#include "glwindow_x11.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

namespace glwindow {

struct GLWindow::SystemState {
    // Every handle starts empty so that the destructor releases exactly what a set-up that
    // stopped half way made.
    SystemState() = default;
    ~SystemState();
    SystemState(const SystemState&) = delete;
    SystemState& operator=(const SystemState&) = delete;

    bool init(int width, int height, const char* title);
    void destroy();
    void swap_buffers();
    void set_title(const char* title);
    bool make_current();

    Display* display = nullptr;
    Window window = 0;
    GLXContext context = nullptr;
    Atom delete_window_atom = 0;
    Cursor cursor = 0;
    int width = 0;
    int height = 0;
    bool visible = false;
    // Made during set-up and owned until the state goes.
    XVisualInfo* visual_info = nullptr;
    Colormap colormap = 0;
};

}  // namespace glwindow

#endif
