// A small toolkit for OpenGL windows on the X Window System: the window with its Xlib and GLX
// state, the event-handler interface and the conversions from X codes to the toolkit's own.
// Everything runs on the thread that created the windows.
#ifndef GLWINDOW_X11_H
#define GLWINDOW_X11_H

#include <vector>

namespace glwindow {

// Key codes handed to the handlers; any key not listed arrives as its X key symbol.
constexpr int KEY_BACKSPACE = 8;
constexpr int KEY_TAB = 9;
constexpr int KEY_RETURN = 13;
constexpr int KEY_ESCAPE = 27;
constexpr int KEY_DELETE = 127;
constexpr int KEY_SHIFT = 0xFF00;
constexpr int KEY_CONTROL = 0xFF01;
constexpr int KEY_ALT = 0xFF02;
constexpr int KEY_SUPER = 0xFF03;
constexpr int KEY_CAPS_LOCK = 0xFF04;
constexpr int KEY_LEFT = 0xFF05;
constexpr int KEY_UP = 0xFF06;
constexpr int KEY_RIGHT = 0xFF07;
constexpr int KEY_DOWN = 0xFF08;

// Buttons and modifiers share one bit set: a button is one bit, a state is the set of
// buttons held and modifiers pressed.
constexpr int BUTTON_LEFT = 0x01;
constexpr int BUTTON_MIDDLE = 0x02;
constexpr int BUTTON_RIGHT = 0x04;
constexpr int MOD_CONTROL = 0x10;
constexpr int MOD_SHIFT = 0x20;

int convert_keycode(int keysym);
int convert_button(int button);
int convert_button_state(unsigned mask);

class GLWindow;

// Receives a window's events; each callback returns true when it consumed the event.
class EventHandler {
public:
    virtual ~EventHandler() {}
    virtual bool on_key_down(GLWindow&, int /*key*/) { return false; }
    virtual bool on_key_up(GLWindow&, int /*key*/) { return false; }
    virtual bool on_text(GLWindow&, const char* /*text*/, int /*length*/) { return false; }
    virtual bool on_button_down(GLWindow&, int /*button*/, int /*state*/, int /*x*/, int /*y*/) { return false; }
    virtual bool on_button_up(GLWindow&, int /*button*/, int /*state*/, int /*x*/, int /*y*/) { return false; }
    virtual bool on_mouse_move(GLWindow&, int /*state*/, int /*x*/, int /*y*/) { return false; }
    virtual bool on_mouse_wheel(GLWindow&, int /*state*/, int /*x*/, int /*y*/, int /*dx*/, int /*dy*/) { return false; }
    virtual bool on_resize(GLWindow&, int /*x*/, int /*y*/, int /*width*/, int /*height*/) { return false; }
    virtual bool on_close(GLWindow&) { return false; }
};

// Hands each event to the handlers of a list from the most recently added backwards until one
// consumes it. Handlers may add or remove handlers of the same list while an event is being
// delivered: a handler removed meanwhile is not called, one added meanwhile waits for the next event.
class EventDispatcher : public EventHandler {
public:
    explicit EventDispatcher(const std::vector<EventHandler*>& handlers) : handlers(handlers) {}

    bool on_key_down(GLWindow& window, int key) override;
    bool on_key_up(GLWindow& window, int key) override;
    bool on_text(GLWindow& window, const char* text, int length) override;
    bool on_button_down(GLWindow& window, int button, int state, int x, int y) override;
    bool on_button_up(GLWindow& window, int button, int state, int x, int y) override;
    bool on_mouse_move(GLWindow& window, int state, int x, int y) override;
    bool on_mouse_wheel(GLWindow& window, int state, int x, int y, int dx, int dy) override;
    bool on_resize(GLWindow& window, int x, int y, int width, int height) override;
    bool on_close(GLWindow& window) override;

private:
    template <typename Call>
    bool deliver(Call call);

    const std::vector<EventHandler*>& handlers;
};

// One top-level X window with a double-buffered GLX context. A window whose set-up failed (no
// display, no suitable visual) exists as an object but is never alive.
class GLWindow {
public:
    struct SystemState;

    GLWindow(int width, int height, const char* title);
    virtual ~GLWindow();
    // The window owns X resources; a copy would release them twice.
    GLWindow(const GLWindow&) = delete;
    GLWindow& operator=(const GLWindow&) = delete;

    int width() const;
    int height() const;
    bool visible() const;
    bool alive() const;

    bool make_current();
    bool push_context();
    void pop_context();
    void swap_buffers();

    void set_size(int width, int height);
    void set_position(int x, int y);
    void set_title(const char* title);

    void handle_events();
    void destroy();

    void add_handler(EventHandler* handler);
    bool remove_handler(EventHandler* handler);

    static void add_window(GLWindow* window);
    static bool remove_window(GLWindow* window);
    static void handle_all_events();

    SystemState* system_state;
    std::vector<EventHandler*> handlers;  // borrowed, never deleted by the window
    GLWindow* previous_context;           // current before the last push_context

    static std::vector<GLWindow*> all_windows;
    static GLWindow* active_context;
};

}  // namespace glwindow

#endif
