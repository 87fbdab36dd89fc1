// Set-up and release of a window's X resources, on servers of the test's own.
#include <gtest/gtest.h>

#include "event_sender.h"
#include "glwindow_x11.h"
#include "recording_handler.h"
#include "virtual_display.h"

#include <dirent.h>

using glwindow::GLWindow;

namespace {

// Every X connection is a socket of this process: counting descriptors shows one left open.
int open_descriptors()
{
    int count = 0;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return -1;
    while (readdir(dir)) ++count;
    closedir(dir);
    return count;
}

TEST(WindowSetup, CloseRequestAtomIsMadeEvenWhereNoClientHasMadeItYet)
{
    // A fresh server: nobody has named WM_DELETE_WINDOW on it yet.
    VirtualDisplay server;
    ASSERT_TRUE(server.running()) << server.error();
    DisplayVariable display(server.name().c_str());
    EventSender sender(server.name());
    ASSERT_TRUE(sender.connected());
    ASSERT_EQ(sender.atom("WM_DELETE_WINDOW", true), 0u);

    GLWindow window(64, 48, "first window");
    ASSERT_TRUE(window.alive());
    RecordingHandler handler("H", false);
    window.add_handler(&handler);
    const std::vector<Window> found = sender.windows_named("first window");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(sender.atom("WM_DELETE_WINDOW", true), 0u);

    // A message whose first word is 0 is no close request.
    sender.client_message(found[0], 0);
    sender.key(found[0], KeyPress, 'q', 0);
    ASSERT_TRUE(pump_until([&] { window.handle_events(); }, [&] { return !handler.calls.empty(); }));
    EXPECT_EQ(handler.calls.front(), "key_down 0x71");
    ASSERT_TRUE(window.alive());

    handler.calls.clear();
    sender.client_message(found[0], static_cast<long>(sender.atom("WM_DELETE_WINDOW")));
    ASSERT_TRUE(pump_until([&] { window.handle_events(); }, [&] { return !handler.calls.empty(); }));
    EXPECT_EQ(handler.calls, std::vector<std::string>{"close"});
    EXPECT_FALSE(window.alive());
}

TEST(WindowSetup, SetUpThatStopsHalfWayReleasesWhatItMade)
{
    // The connection opens, then no GL visual is found.
    VirtualDisplay server("640x480x24", {"-extension", "GLX"});
    ASSERT_TRUE(server.running()) << server.error();
    DisplayVariable display(server.name().c_str());
    EventSender sender(server.name());
    ASSERT_TRUE(sender.connected());

    const int before = open_descriptors();
    {
        GLWindow window(64, 48, "half made");
        EXPECT_FALSE(window.alive());
        EXPECT_FALSE(window.make_current());
        window.handle_events();
    }
    EXPECT_EQ(open_descriptors(), before);
    EXPECT_TRUE(sender.windows_named("half made").empty());
}

TEST(WindowSetup, DeletedWindowLeavesNothingBehind)
{
    VirtualDisplay server;
    ASSERT_TRUE(server.running()) << server.error();
    DisplayVariable display(server.name().c_str());
    EventSender sender(server.name());
    ASSERT_TRUE(sender.connected());

    // The GL library keeps what it loads for the first window for the life of the process.
    { GLWindow warm_up(16, 16, "warm up"); }
    const int before = open_descriptors();
    for (const char* title : {"drawn and deleted", "destroyed and deleted"}) {
        {
            GLWindow window(64, 48, title);
            ASSERT_TRUE(window.alive()) << title;
            ASSERT_TRUE(window.make_current()) << title;
            window.swap_buffers();
            if (std::string(title) == "destroyed and deleted") window.destroy();
            EXPECT_EQ(open_descriptors(), before + 1) << title;  // its connection
        }
        EXPECT_EQ(open_descriptors(), before) << title;
        EXPECT_TRUE(sender.await_windows_named(title, 0)) << title;
    }
}

}  // namespace
