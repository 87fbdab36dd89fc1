// The toolkit's codes for X keys, buttons and modifier masks, and the delivery of an event to a
// window's handlers.
#include "glwindow_x11.h"

#include <X11/X.h>
#include <X11/keysym.h>

#include <algorithm>

namespace glwindow {

int convert_keycode(int keysym)
{
    switch (keysym) {
    case XK_BackSpace: return KEY_BACKSPACE;
    case XK_Tab: return KEY_TAB;
    case XK_Return: return KEY_RETURN;
    case XK_Escape: return KEY_ESCAPE;
    case XK_Delete: return KEY_DELETE;
    case XK_Shift_L:
    case XK_Shift_R: return KEY_SHIFT;
    case XK_Control_L:
    case XK_Control_R: return KEY_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R: return KEY_ALT;
    case XK_Super_L:
    case XK_Super_R: return KEY_SUPER;
    case XK_Caps_Lock: return KEY_CAPS_LOCK;
    case XK_Left: return KEY_LEFT;
    case XK_Up: return KEY_UP;
    case XK_Right: return KEY_RIGHT;
    case XK_Down: return KEY_DOWN;
    default: return keysym;
    }
}

int convert_button(int button)
{
    switch (button) {
    case Button1: return BUTTON_LEFT;
    case Button2: return BUTTON_MIDDLE;
    case Button3: return BUTTON_RIGHT;
    default: return 0;
    }
}

int convert_button_state(unsigned mask)
{
    int state = 0;
    if (mask & Button1Mask) state |= BUTTON_LEFT;
    if (mask & Button2Mask) state |= BUTTON_MIDDLE;
    if (mask & Button3Mask) state |= BUTTON_RIGHT;
    if (mask & ControlMask) state |= MOD_CONTROL;
    if (mask & ShiftMask) state |= MOD_SHIFT;
    return state;
}

// Walks a copy of the list taken when the event arrives, so a handler that changes the list
// cannot move the walk past its end; each entry is looked up in the live list before it is
// called, so a handler removed (and perhaps deleted) meanwhile is never reached.
template <typename Call>
bool EventDispatcher::deliver(Call call)
{
    const std::vector<EventHandler*> order(handlers);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (std::find(handlers.begin(), handlers.end(), *it) == handlers.end()) continue;
        if (call(**it)) return true;
    }
    return false;
}

bool EventDispatcher::on_key_down(GLWindow& window, int key)
{
    return deliver([&](EventHandler& h) { return h.on_key_down(window, key); });
}

bool EventDispatcher::on_key_up(GLWindow& window, int key)
{
    return deliver([&](EventHandler& h) { return h.on_key_up(window, key); });
}

bool EventDispatcher::on_text(GLWindow& window, const char* text, int length)
{
    return deliver([&](EventHandler& h) { return h.on_text(window, text, length); });
}

bool EventDispatcher::on_button_down(GLWindow& window, int button, int state, int x, int y)
{
    return deliver([&](EventHandler& h) { return h.on_button_down(window, button, state, x, y); });
}

bool EventDispatcher::on_button_up(GLWindow& window, int button, int state, int x, int y)
{
    return deliver([&](EventHandler& h) { return h.on_button_up(window, button, state, x, y); });
}

bool EventDispatcher::on_mouse_move(GLWindow& window, int state, int x, int y)
{
    return deliver([&](EventHandler& h) { return h.on_mouse_move(window, state, x, y); });
}

bool EventDispatcher::on_mouse_wheel(GLWindow& window, int state, int x, int y, int dx, int dy)
{
    return deliver([&](EventHandler& h) { return h.on_mouse_wheel(window, state, x, y, dx, dy); });
}

bool EventDispatcher::on_resize(GLWindow& window, int x, int y, int width, int height)
{
    return deliver([&](EventHandler& h) { return h.on_resize(window, x, y, width, height); });
}

bool EventDispatcher::on_close(GLWindow& window)
{
    return deliver([&](EventHandler& h) { return h.on_close(window); });
}

}  // namespace glwindow
