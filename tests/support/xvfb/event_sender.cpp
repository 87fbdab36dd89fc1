/*
 * Drives another client's windows through an Xlib connection of its own. Windows are found by
 * scanning the root's children for a matching name. Synthetic key, button, motion and WM_PROTOCOLS
 * events are built with the root, time and same_screen fields filled, then posted with XSendEvent.
 * Each send is followed by XSync unless sync_each is cleared.
 */
#include "event_sender.h"

#include <X11/Xutil.h>

#include <unistd.h>

// XOpenDisplay gives null when the server cannot be reached; connected() reports this and the
// destructor skips the close.
EventSender::EventSender(const std::string& display_name) : display_(XOpenDisplay(display_name.c_str())) {}

EventSender::~EventSender()
{
    if (display_) XCloseDisplay(display_);
}

std::vector<Window> EventSender::windows_named(const std::string& title) const
{
    std::vector<Window> found;
    Window root_return = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // The tree and the names are read under a grab: the toolkit's client could otherwise destroy
    // a listed window before its name is asked for, and Xlib ends the program on the error.
    XGrabServer(display_);
    // XQueryTree returns zero on failure, and then no child list is allocated to free.
    if (XQueryTree(display_, DefaultRootWindow(display_), &root_return, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            char* name = nullptr;
            // A window without a name makes XFetchName return zero, so it is skipped.
            if (XFetchName(display_, children[i], &name) && name) {
                if (title == name) found.push_back(children[i]);
                XFree(name);
            }
        }
        if (children) XFree(children);
    }
    // The sync sends the ungrab to the server before returning; otherwise the grab would keep
    // stalling the other client's requests.
    XUngrabServer(display_);
    XSync(display_, False);
    return found;
}

void EventSender::send(Window w, XEvent& event)
{
    // An empty event mask sends the event to the client that created the window.
    XSendEvent(display_, w, False, 0, &event);
    if (sync_each) sync();
}

void EventSender::key(Window w, int type, unsigned long keysym, unsigned state)
{
    XEvent event{};
    XKeyEvent& k = event.xkey;
    k.type = type;
    k.display = display_;
    k.window = w;
    k.root = DefaultRootWindow(display_);
    k.time = CurrentTime;
    // Every key event is placed at (10, 10) within the window.
    k.x = k.y = 10;
    k.state = state;
    // Translated through the server's current keyboard mapping; a keysym that no key produces
    // gives keycode 0.
    k.keycode = XKeysymToKeycode(display_, keysym);
    k.same_screen = True;
    send(w, event);
}

void EventSender::button(Window w, int type, unsigned button, unsigned state, int x, int y)
{
    XEvent event{};
    XButtonEvent& b = event.xbutton;
    b.type = type;
    b.display = display_;
    b.window = w;
    b.root = DefaultRootWindow(display_);
    b.time = CurrentTime;
    b.x = x;
    b.y = y;
    b.state = state;
    b.button = button;
    b.same_screen = True;
    send(w, event);
}

void EventSender::motion(Window w, unsigned state, int x, int y)
{
    XEvent event{};
    XMotionEvent& m = event.xmotion;
    m.type = MotionNotify;
    m.display = display_;
    m.window = w;
    m.root = DefaultRootWindow(display_);
    m.time = CurrentTime;
    m.x = x;
    m.y = y;
    m.state = state;
    m.same_screen = True;
    send(w, event);
}

void EventSender::client_message(Window w, long first_word)
{
    XEvent event{};
    XClientMessageEvent& c = event.xclient;
    c.type = ClientMessage;
    c.display = display_;
    c.window = w;
    // With only_if_exists false, the atom is created if the server does not have it yet.
    c.message_type = atom("WM_PROTOCOLS");
    // Format 32 makes the receiver read data.l as longs.
    c.format = 32;
    c.data.l[0] = first_word;
    c.data.l[1] = CurrentTime;
    send(w, event);
}

Atom EventSender::atom(const char* name, bool only_if_exists) const
{
    return XInternAtom(display_, name, only_if_exists ? True : False);
}

bool pump_until(const std::function<void()>& handle, const std::function<bool()>& done)
{
    // 5000 turns with 2 ms sleeps bound the wait at about ten seconds, plus the time spent in the
    // callbacks.
    for (int turn = 0; turn < 5000; ++turn) {
        handle();
        if (done()) return true;
        usleep(2000);
    }
    return false;
}

bool EventSender::await_windows_named(const std::string& title, size_t count) const
{
    // The handler is empty because the condition queries the server itself.
    return pump_until([] {}, [&] { return windows_named(title).size() == count; });
}
