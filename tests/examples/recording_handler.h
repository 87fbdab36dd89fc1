// An event handler that writes every call it receives as one line of text and answers with a
// chosen result, so tests can compare what a window delivered, in order.
#ifndef KIT_RECORDING_HANDLER_H
#define KIT_RECORDING_HANDLER_H

#include "glwindow_x11.h"

#include <string>
#include <vector>

// Every override funnels into note, so calls keeps the events in the order they arrived, and each
// one returns the same answer, consume. Codes and states are printed in uppercase hex, so a 'q'
// key (113) becomes "key_down 0x71".
class RecordingHandler : public glwindow::EventHandler {
public:
    // name is used only to prefix lines in the shared journal, and consume is the fixed answer
    // every event method returns.
    explicit RecordingHandler(std::string name = "", bool consume = false)
        : name(std::move(name)), consume(consume) {}

    bool on_key_down(glwindow::GLWindow&, int key) override { return note("key_down " + hex(key)); }
    bool on_key_up(glwindow::GLWindow&, int key) override { return note("key_up " + hex(key)); }
    bool on_text(glwindow::GLWindow&, const char* text, int length) override
    {
        // The text is copied by its length, so it needs no terminating null; "a" with length 1
        // becomes "text a 1".
        return note("text " + std::string(text, length) + " " + std::to_string(length));
    }
    bool on_button_down(glwindow::GLWindow&, int button, int state, int x, int y) override
    {
        return note("button_down " + hex(button) + " " + hex(state) + " " + xy(x, y));
    }
    bool on_button_up(glwindow::GLWindow&, int button, int state, int x, int y) override
    {
        return note("button_up " + hex(button) + " " + hex(state) + " " + xy(x, y));
    }
    bool on_mouse_move(glwindow::GLWindow&, int state, int x, int y) override
    {
        return note("move " + hex(state) + " " + xy(x, y));
    }
    bool on_mouse_wheel(glwindow::GLWindow&, int state, int x, int y, int dx, int dy) override
    {
        return note("wheel " + hex(state) + " " + xy(x, y) + " " + xy(dx, dy));
    }
    bool on_resize(glwindow::GLWindow&, int, int, int width, int height) override
    {
        // The two leading ints are ignored and only the new size is kept, as in "resize 10x10".
        return note("resize " + std::to_string(width) + "x" + std::to_string(height));
    }
    bool on_close(glwindow::GLWindow&) override { return note("close"); }

    std::string name;
    bool consume;
    std::vector<std::string> calls;
    // Shared by several handlers to see the order of delivery across them.
    std::vector<std::string>* journal = nullptr;

private:
    // The call goes into this handler's own list first, then into the journal when one is set, as
    // in "H: close".
    bool note(const std::string& call)
    {
        calls.push_back(call);
        if (journal) journal->push_back(name + ": " + call);
        return consume;
    }
    static std::string hex(int v)
    {
        // Sixteen bytes hold "0x", up to eight hex digits of a 32-bit int, and the terminator.
        char buffer[16];
        snprintf(buffer, sizeof(buffer), "0x%X", v);
        return buffer;
    }
    // The two numbers are joined by a comma with no space, so xy(3, -4) gives "3,-4".
    static std::string xy(int a, int b) { return std::to_string(a) + "," + std::to_string(b); }
};

#endif
