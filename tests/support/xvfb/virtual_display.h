// An X server of the tests' own: Xvfb on the first free display number, local connections only,
// with Mesa's software GL behind its GLX. Stopped when the object goes.
#ifndef KIT_VIRTUAL_DISPLAY_H
#define KIT_VIRTUAL_DISPLAY_H

#include <string>
#include <sys/types.h>
#include <vector>

class VirtualDisplay {
public:
    // `screen` is Xvfb's screen description (width x height x depth); `extra` are further
    // server options, e.g. {"-extension", "GLX"} for a server without GL.
    explicit VirtualDisplay(const std::string& screen = "1024x768x24",
                            const std::vector<std::string>& extra = {});
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool running() const { return !name_.empty(); }
    // ":N", for XOpenDisplay and DISPLAY.
    const std::string& name() const { return name_; }
    // Why the server did not start.
    const std::string& error() const { return error_; }

private:
    pid_t pid_ = -1;
    std::string name_;
    std::string error_;
};

// The server one test program shares between its tests, started on first use.
VirtualDisplay& shared_display();

// Points DISPLAY at a server (or removes it with nullptr) for the life of the object.
class DisplayVariable {
public:
    explicit DisplayVariable(const char* name);
    ~DisplayVariable();
    DisplayVariable(const DisplayVariable&) = delete;
    DisplayVariable& operator=(const DisplayVariable&) = delete;

private:
    bool had_value_;
    std::string old_value_;
};

#endif
