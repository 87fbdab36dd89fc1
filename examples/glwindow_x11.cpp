// The window object: its place among all windows, its GL context stack and its event loop.
#include "glwindow_system_state.h"

#include <X11/Xutil.h>

#include <algorithm>

namespace glwindow {

// Every constructed window; order is not kept, since remove_window moves the last entry into the
// freed place.
std::vector<GLWindow*> GLWindow::all_windows;
// The window whose context make_current last set; null when none is set or that window was
// destroyed.
GLWindow* GLWindow::active_context = nullptr;

GLWindow::GLWindow(int width, int height, const char* title)
    : system_state(new SystemState), previous_context(nullptr)
{
    // A window that could not be set up simply never becomes alive.
    system_state->init(width, height, title);
    // Registered even when init failed, so the destructor's remove_window always finds it.
    add_window(this);
}

GLWindow::~GLWindow()
{
    remove_window(this);
    // No pointer to this window may outlive it: the context stack would make it current again.
    if (active_context == this) active_context = nullptr;
    for (GLWindow* other : all_windows) {
        if (other->previous_context == this) other->previous_context = nullptr;
    }
    delete system_state;
}

int GLWindow::width() const { return system_state->width; }
int GLWindow::height() const { return system_state->height; }
bool GLWindow::visible() const { return system_state->visible; }
// Alive means the X window handle is non-zero: false when init stopped before the window was made,
// or after destroy.
bool GLWindow::alive() const { return system_state->window != 0; }

bool GLWindow::make_current()
{
    if (!system_state->make_current()) return false;
    active_context = this;
    return true;
}

bool GLWindow::push_context()
{
    // Only one level is remembered. Example: A is current, B.push_context records A, and
    // B.pop_context makes A current again; pushing B twice records B itself.
    previous_context = active_context;
    return make_current();
}

void GLWindow::pop_context()
{
    // Does nothing unless this window is the current one, so a context another window has since
    // taken is left alone.
    if (active_context != this) return;
    if (previous_context) {
        // If that window is no longer alive its make_current returns false and active_context is
        // left pointing at this window.
        previous_context->make_current();
    } else {
        active_context = nullptr;
    }
}

void GLWindow::swap_buffers() { system_state->swap_buffers(); }

void GLWindow::set_size(int width, int height)
{
    // The stored width and height change only when the ConfigureNotify for this request is
    // handled.
    if (!alive()) return;
    XWindowChanges changes{};
    changes.width = width;
    changes.height = height;
    XConfigureWindow(system_state->display, system_state->window, CWWidth | CWHeight, &changes);
}

void GLWindow::set_position(int x, int y)
{
    if (!alive()) return;
    XWindowChanges changes{};
    changes.x = x;
    changes.y = y;
    XConfigureWindow(system_state->display, system_state->window, CWX | CWY, &changes);
}

void GLWindow::set_title(const char* title)
{
    if (!alive()) return;
    XStoreName(system_state->display, system_state->window, title);
}

// Only the X window goes; the context and registration stay until the object is deleted, and
// handle_events stops reading events.
void GLWindow::destroy() { system_state->destroy(); }

void GLWindow::add_handler(EventHandler* handler) { handlers.push_back(handler); }

bool GLWindow::remove_handler(EventHandler* handler)
{
    // Searched from the back so the most recent duplicate goes: for example, [A, B, A] less A
    // becomes [A, B]; std::next(found).base() turns the reverse iterator into one at that element.
    auto found = std::find(handlers.rbegin(), handlers.rend(), handler);
    if (found == handlers.rend()) return false;
    handlers.erase(std::next(found).base());
    return true;
}

void GLWindow::add_window(GLWindow* window) { all_windows.push_back(window); }

bool GLWindow::remove_window(GLWindow* window)
{
    auto found = std::find(all_windows.begin(), all_windows.end(), window);
    if (found == all_windows.end()) return false;
    *found = all_windows.back();
    all_windows.pop_back();
    return true;
}

void GLWindow::handle_all_events()
{
    for (GLWindow* window : all_windows) window->handle_events();
}

namespace {

void dispatch(GLWindow& window, GLWindow::SystemState& state, EventDispatcher& dispatcher, XEvent& event)
{
    switch (event.type) {
    case KeyPress: {
        // One byte is kept back so the terminator always fits after up to 63 characters.
        char text[64];
        KeySym symbol = 0;
        const int count = XLookupString(&event.xkey, text, sizeof(text) - 1, &symbol, nullptr);
        // Key down is sent before any text, and is sent even when the key produces none.
        dispatcher.on_key_down(window, convert_keycode(static_cast<int>(symbol)));
        if (count > 0) {
            text[count] = '\0';
            dispatcher.on_text(window, text, count);
        }
        break;
    }
    case KeyRelease: {
        KeySym symbol = 0;
        // An empty buffer of length 0 asks only for the key symbol.
        XLookupString(&event.xkey, nullptr, 0, &symbol, nullptr);
        dispatcher.on_key_up(window, convert_keycode(static_cast<int>(symbol)));
        break;
    }
    case ButtonPress: {
        const XButtonEvent& b = event.xbutton;
        const int state = convert_button_state(b.state);
        // Buttons 4 and 5 are wheel steps: dy is 1 for button 4 and -1 for button 5, and dx is
        // always 0.
        if (b.button == Button4) {
            dispatcher.on_mouse_wheel(window, state, b.x, b.y, 0, 1);
        } else if (b.button == Button5) {
            dispatcher.on_mouse_wheel(window, state, b.x, b.y, 0, -1);
        } else {
            // Buttons other than the first three arrive as 0 from convert_button.
            dispatcher.on_button_down(window, convert_button(static_cast<int>(b.button)), state, b.x, b.y);
        }
        break;
    }
    case ButtonRelease: {
        const XButtonEvent& b = event.xbutton;
        // The wheel's steps arrive whole with the press.
        if (b.button == Button4 || b.button == Button5) break;
        dispatcher.on_button_up(window, convert_button(static_cast<int>(b.button)),
                                convert_button_state(b.state), b.x, b.y);
        break;
    }
    case MotionNotify:
        dispatcher.on_mouse_move(window, convert_button_state(event.xmotion.state), event.xmotion.x,
                                 event.xmotion.y);
        break;
    case VisibilityNotify:
        // A partly covered window still counts as visible.
        state.visible = event.xvisibility.state != VisibilityFullyObscured;
        break;
    case ConfigureNotify: {
        const XConfigureEvent& c = event.xconfigure;
        // Stored before the handlers run, so width() and height() already give the new size inside
        // on_resize.
        state.width = c.width;
        state.height = c.height;
        dispatcher.on_resize(window, c.x, c.y, c.width, c.height);
        break;
    }
    case ClientMessage:
        if (static_cast<Atom>(event.xclient.data.l[0]) == state.delete_window_atom) {
            // A handler that returns true from on_close keeps the window open.
            if (!dispatcher.on_close(window)) window.destroy();
        }
        break;
    default:
        break;
    }
}

}  // namespace

void GLWindow::handle_events()
{
    if (!alive()) return;
    // The dispatcher holds a reference to the live handler list, so changes made while one event
    // is delivered apply to the next.
    EventDispatcher dispatcher(handlers);
    // Events already queued when a close request destroys the window are still delivered; the
    // next call finds the window gone.
    while (XPending(system_state->display)) {
        XEvent event;
        XNextEvent(system_state->display, &event);
        dispatch(*this, *system_state, dispatcher, event);
    }
}

}  // namespace glwindow
