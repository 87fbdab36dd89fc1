// Windows on a machine without an X display, and the list of all windows.
#include "glwindow_x11.h"
#include "recording_handler.h"
#include "virtual_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using glwindow::GLWindow;

namespace {

std::vector<GLWindow*> others_than(const std::vector<GLWindow*>& before)
{
    std::vector<GLWindow*> result;
    for (GLWindow* w : GLWindow::all_windows) {
        if (std::find(before.begin(), before.end(), w) == before.end()) result.push_back(w);
    }
    return result;
}

TEST(NoDisplay, WindowIsMadeButNeverAlive)
{
    DisplayVariable no_display(nullptr);
    GLWindow window(320, 240, "no display");
    RecordingHandler handler("H", true);
    window.add_handler(&handler);

    EXPECT_FALSE(window.alive());
    EXPECT_FALSE(window.visible());
    EXPECT_FALSE(window.make_current());
    EXPECT_FALSE(window.push_context());
    EXPECT_EQ(GLWindow::active_context, nullptr);
    window.pop_context();
    EXPECT_EQ(GLWindow::active_context, nullptr);

    // Everything that would talk to the server is left alone.
    window.set_size(100, 100);
    window.set_position(5, 5);
    window.set_title("other");
    window.swap_buffers();
    window.destroy();
    window.handle_events();
    GLWindow::handle_all_events();
    EXPECT_TRUE(handler.calls.empty());
    EXPECT_EQ(std::count(GLWindow::all_windows.begin(), GLWindow::all_windows.end(), &window), 1);
}

TEST(NoDisplay, AllWindowsHoldsExactlyTheLiveObjects)
{
    DisplayVariable no_display(nullptr);
    const std::vector<GLWindow*> before = GLWindow::all_windows;
    auto a = std::make_unique<GLWindow>(10, 10, "a");
    auto b = std::make_unique<GLWindow>(10, 10, "b");
    auto c = std::make_unique<GLWindow>(10, 10, "c");
    EXPECT_EQ(others_than(before), (std::vector<GLWindow*>{a.get(), b.get(), c.get()}));

    // The departing window's place is taken by the last one.
    a.reset();
    EXPECT_EQ(others_than(before), (std::vector<GLWindow*>{c.get(), b.get()}));
    b.reset();
    c.reset();
    EXPECT_EQ(GLWindow::all_windows, before);
}

TEST(NoDisplay, RemovingAWindowThatIsNotListedChangesNothing)
{
    DisplayVariable no_display(nullptr);
    const std::vector<GLWindow*> before = GLWindow::all_windows;
    GLWindow a(10, 10, "a"), b(10, 10, "b"), c(10, 10, "c");
    const std::vector<GLWindow*> listed = GLWindow::all_windows;

    // A pointer that was never a listed window.
    alignas(GLWindow) static unsigned char elsewhere[sizeof(GLWindow)];
    EXPECT_FALSE(GLWindow::remove_window(reinterpret_cast<GLWindow*>(elsewhere)));
    EXPECT_FALSE(GLWindow::remove_window(nullptr));
    EXPECT_EQ(GLWindow::all_windows, listed);

    // Removed once: found; the second time it is not there and the others stay.
    EXPECT_TRUE(GLWindow::remove_window(&b));
    EXPECT_EQ(others_than(before), (std::vector<GLWindow*>{&a, &c}));
    EXPECT_FALSE(GLWindow::remove_window(&b));
    EXPECT_EQ(others_than(before), (std::vector<GLWindow*>{&a, &c}));
    GLWindow::add_window(&b);
    EXPECT_EQ(others_than(before), (std::vector<GLWindow*>{&a, &c, &b}));
}

}  // namespace
