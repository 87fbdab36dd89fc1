// Set-up and release of one window's X connection, GLX context and X window.
#include "glwindow_system_state.h"

#include <X11/Xutil.h>

#include <algorithm>

namespace glwindow {
namespace {

// Eight bits per colour, a depth buffer for the scene and a stencil, double-buffered.
XVisualInfo* makeVisualInfo(Display* display)
{
    int attributes[] = {GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                        GLX_DEPTH_SIZE, 16, GLX_STENCIL_SIZE, 8,
                        GLX_RGBA, GLX_DOUBLEBUFFER, None};
    return glXChooseVisual(display, DefaultScreen(display), attributes);
}

constexpr unsigned long kWindowValueMask = CWBorderPixel | CWEventMask | CWColormap;
constexpr long kWindowEventMask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                                  PointerMotionMask | ExposureMask | VisibilityChangeMask |
                                  StructureNotifyMask;

Window makeWindow(Display* display, XVisualInfo* visual, Colormap colormap, int width, int height)
{
    XSetWindowAttributes attributes{};
    attributes.border_pixel = 0;
    attributes.colormap = colormap;
    attributes.event_mask = kWindowEventMask;
    // X refuses a side of 0 pixels with an error that ends the program; the smallest window it
    // takes stands in, and the size kept for drawing stays what the caller asked for.
    const unsigned w = static_cast<unsigned>(std::max(width, 1));
    const unsigned h = static_cast<unsigned>(std::max(height, 1));
    return XCreateWindow(display, RootWindow(display, visual->screen), 0, 0, w, h, 0, visual->depth,
                         InputOutput, visual->visual, kWindowValueMask, &attributes);
}

constexpr unsigned kCursorShape = 32;

}  // namespace

bool GLWindow::SystemState::init(int width, int height, const char* title)
{
    display = XOpenDisplay(nullptr);
    if (!display) return false;

    visual_info = makeVisualInfo(display);
    if (!visual_info) return false;

    context = glXCreateContext(display, visual_info, nullptr, True);
    if (!context) return false;

    this->width = width;
    this->height = height;
    colormap = XCreateColormap(display, RootWindow(display, visual_info->screen), visual_info->visual,
                               AllocNone);
    window = makeWindow(display, visual_info, colormap, width, height);
    if (!window) return false;

    XStoreName(display, window, title);
    XClassHint hint;
    hint.res_name = const_cast<char*>(title);
    hint.res_class = const_cast<char*>("glwindow");
    XSetClassHint(display, window, &hint);

    XMapWindow(display, window);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify) break;
    }

    visible = true;
    // Made for real: on a server where no client has interned the name yet, asking only for an
    // existing atom gives 0, and then any client message with a first word of 0 would close
    // the window.
    delete_window_atom = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &delete_window_atom, 1);

    cursor = XCreateFontCursor(display, kCursorShape);
    return true;
}

void GLWindow::SystemState::destroy()
{
    if (!window) return;
    XUnmapWindow(display, window);
    XDestroyWindow(display, window);
    XFlush(display);
    window = 0;
}

void GLWindow::SystemState::swap_buffers()
{
    if (window) glXSwapBuffers(display, window);
}

void GLWindow::SystemState::set_title(const char* title)
{
    if (window) XStoreName(display, window, title);
}

bool GLWindow::SystemState::make_current()
{
    if (!window) return false;
    glXMakeCurrent(display, window, context);
    return true;
}

// Releases what init made, whichever step it reached; the connection goes last since every
// other release travels over it.
GLWindow::SystemState::~SystemState()
{
    if (!display) return;
    if (context) {
        destroy();
        glXMakeCurrent(display, None, nullptr);
        glXDestroyContext(display, context);
    }
    if (cursor) XFreeCursor(display, cursor);
    if (colormap) XFreeColormap(display, colormap);
    if (visual_info) XFree(visual_info);
    XCloseDisplay(display);
}

}  // namespace glwindow
