// The tests' second client itself: what it finds on the server while other clients change it.
#include "x_window_test_base.h"

#include <thread>

#include <unistd.h>

namespace {

class EventSenderLookup : public XWindowTest {};

// Windows go away on another connection while the sender looks them up by title, as when a
// test waits for a toolkit window to disappear. Each answer must be a moment of the server:
// never a window asked about after it was gone (Xlib ends the program on that error), and
// never more windows than the previous answer, since none are made meanwhile.
TEST_F(EventSenderLookup, FindsWindowsByTitleWhileAnotherClientDestroysThem)
{
    constexpr size_t kWindows = 200;
    const std::string title = unique_title();
    Display* other = XOpenDisplay(shared_display().name().c_str());
    ASSERT_NE(other, nullptr);
    std::vector<Window> made;
    for (size_t i = 0; i < kWindows; ++i) {
        made.push_back(XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 8, 8, 0, 0, 0));
        XStoreName(other, made.back(), title.c_str());
    }
    XSync(other, False);
    ASSERT_EQ(sender->windows_named(title).size(), kWindows);

    // Each destruction is handled on its own, spread over the lookups below.
    std::thread destroyer([&] {
        for (Window w : made) {
            XDestroyWindow(other, w);
            XSync(other, False);
            usleep(500);
        }
    });
    size_t previous = kWindows;
    bool shrinking = true;
    const bool all_gone = pump_until([] {}, [&] {
        const size_t now = sender->windows_named(title).size();
        shrinking = shrinking && now <= previous;
        previous = now;
        return now == 0;
    });
    destroyer.join();
    XCloseDisplay(other);
    EXPECT_TRUE(all_gone);
    EXPECT_TRUE(shrinking);
}

}  // namespace
