#ifndef KIT_TESTS_PROGRAMS_XVFB_DISPLAY_H
#define KIT_TESTS_PROGRAMS_XVFB_DISPLAY_H

#include <sys/types.h>

#include <string>

// A virtual X server of its own (Xvfb with Mesa's software GL) on a display number the server
// picks free, so tests that run in parallel never share a screen. Stopped with the object.
class XvfbDisplay {
public:
    XvfbDisplay();
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool started() const { return !name.empty(); }
    // ":N", the value of DISPLAY for the programs shown on it.
    const std::string& display() const { return name; }

private:
    pid_t pid = -1;
    std::string name;
};

#endif
