// A second client on a test's X server that finds a window by its title and sends it the
// events a user would cause (keys, buttons, wheel, motion, close requests). The events go
// through the server like any other, to the client that made the window.
#ifndef KIT_EVENT_SENDER_H
#define KIT_EVENT_SENDER_H

#include <X11/Xlib.h>

#include <functional>
#include <string>
#include <vector>

class EventSender {
public:
    explicit EventSender(const std::string& display_name);
    ~EventSender();
    EventSender(const EventSender&) = delete;
    EventSender& operator=(const EventSender&) = delete;

    bool connected() const { return display_ != nullptr; }
    Display* display() const { return display_; }

    // The top-level windows of the screen whose name is `title`.
    std::vector<Window> windows_named(const std::string& title) const;
    // Waits until `count` windows have that name: another client's requests reach the server
    // on a connection of their own, so they show only once the server has handled them.
    bool await_windows_named(const std::string& title, size_t count) const;

    void key(Window w, int type, unsigned long keysym, unsigned state);
    void button(Window w, int type, unsigned button, unsigned state, int x, int y);
    void motion(Window w, unsigned state, int x, int y);
    // A WM_PROTOCOLS message whose first word is `first_word`.
    void client_message(Window w, long first_word);
    Atom atom(const char* name, bool only_if_exists = false) const;
    // Waits until the server has handled everything sent so far.
    void sync() const { XSync(display_, False); }

    // Each event is synced on its own unless a test batches several into one go.
    bool sync_each = true;

private:
    void send(Window w, XEvent& event);

    Display* display_ = nullptr;
};

// Runs `handle` until `done` holds or a generous bound passes; true when `done` held.
bool pump_until(const std::function<void()>& handle, const std::function<bool()>& done);

#endif
