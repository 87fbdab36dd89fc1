// A live window on the test server: set-up as the server sees it, and the events users cause,
// sent through the server, as the handlers receive them.
#include "x_window_test_base.h"
#include "recording_handler.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

using glwindow::GLWindow;

namespace {

// Each test gets a fresh 320x240 window, its X id found by title through the sender's connection,
// and a recording handler attached to it.
class XEvents : public XWindowTest {
protected:
    void SetUp() override
    {
        XWindowTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so this stops here
        // before a window is made without a server.
        if (HasFatalFailure()) return;
        title = unique_title();
        window = std::make_unique<GLWindow>(320, 240, title.c_str());
        ASSERT_TRUE(window->alive());
        x_window = x_window_of(title.c_str());
        ASSERT_NE(x_window, 0u);
        window->add_handler(&handler);
    }

    // Sends a motion to an unused spot and handles events until it arrives, so everything sent
    // before it has been delivered; returns the calls before that mark.
    std::vector<std::string> calls_until_mark()
    {
        // The mark goes to 299,199 with no modifiers, inside the 320x240 window and apart from the
        // 30,40 the tests use, so it cannot be mistaken for a tested event.
        sender->motion(x_window, 0, 299, 199);
        const std::string mark = "move 0x0 299,199";
        // pump_until keeps calling handle_events until the last recorded call is the mark's move,
        // which arrives after every event sent before it.
        const bool arrived = pump_until([&] { window->handle_events(); },
                                        [&] { return !handler.calls.empty() && handler.calls.back() == mark; });
        EXPECT_TRUE(arrived);
        std::vector<std::string> calls = handler.calls;
        // The mark is dropped only when it arrived; otherwise every call is returned so the failed
        // expectation shows what did come.
        if (arrived) calls.pop_back();
        // Clearing lets each case in a loop start from an empty record.
        handler.calls.clear();
        return calls;
    }

    std::string title;
    std::unique_ptr<GLWindow> window;
    Window x_window = 0;
    // Tests set handler.consume to true to make the handler report the events it gets as consumed.
    RecordingHandler handler{"H", false};
};

TEST_F(XEvents, WindowIsSetUpAsAskedForOnTheServer)
{
    EXPECT_TRUE(window->visible());
    EXPECT_EQ(window->width(), 320);
    EXPECT_EQ(window->height(), 240);

    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(sender->display(), x_window, &attributes));
    EXPECT_EQ(attributes.width, 320);
    EXPECT_EQ(attributes.height, 240);
    // The window sits at the origin with no border.
    EXPECT_EQ(attributes.x, 0);
    EXPECT_EQ(attributes.y, 0);
    EXPECT_EQ(attributes.border_width, 0);
    EXPECT_EQ(attributes.map_state, IsViewable);
    EXPECT_EQ(attributes.your_event_mask, 0);  // the sender's own selection
    // all_event_masks joins the selections of every client; since the sender selects nothing, the
    // value is the toolkit window's own selection.
    EXPECT_EQ(attributes.all_event_masks, 0x3804F);

    XClassHint hint;
    ASSERT_TRUE(XGetClassHint(sender->display(), x_window, &hint));
    EXPECT_EQ(std::string(hint.res_name), title);
    // The class hint carries the window title as its name and the fixed class glwindow.
    EXPECT_EQ(std::string(hint.res_class), "glwindow");
    XFree(hint.res_name);
    XFree(hint.res_class);

    Atom* protocols = nullptr;
    int count = 0;
    ASSERT_TRUE(XGetWMProtocols(sender->display(), x_window, &protocols, &count));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(protocols[0], sender->atom("WM_DELETE_WINDOW", true));
    // A zero atom would let the comparison above pass with both lookups failing, so it is ruled
    // out here.
    EXPECT_NE(protocols[0], 0u);
    XFree(protocols);
}

TEST_F(XEvents, KeysGiveToolkitCodesAndTextWhenTheyMakeSome)
{
    struct Case {
        const char* what;
        int type;
        unsigned long keysym;
        unsigned state;
        std::vector<std::string> expected;
    };
    // Text follows key_down only when the key makes characters: Shift with a gives 0x41 and A,
    // Return and Escape give their control characters, while Shift, the arrow, Control and every
    // release give no text.
    const Case cases[] = {
        {"letter", KeyPress, XK_a, 0, {"key_down 0x61", "text a 1"}},
        {"letter with Shift held", KeyPress, XK_a, ShiftMask, {"key_down 0x41", "text A 1"}},
        {"Shift alone makes no text", KeyPress, XK_Shift_L, 0, {"key_down 0xFF00"}},
        {"Return", KeyPress, XK_Return, 0, {"key_down 0xD", "text \r 1"}},
        {"Escape", KeyPress, XK_Escape, 0, {"key_down 0x1B", "text \x1b 1"}},
        {"arrow", KeyPress, XK_Left, 0, {"key_down 0xFF05"}},
        {"Control", KeyPress, XK_Control_R, 0, {"key_down 0xFF01"}},
        {"release", KeyRelease, XK_a, 0, {"key_up 0x61"}},
        {"release of Shift", KeyRelease, XK_Shift_L, ShiftMask, {"key_up 0xFF00"}},
    };
    for (const Case& c : cases) {
        // calls_until_mark after each key keeps the cases apart, so one case's calls never leak
        // into the next.
        sender->key(x_window, c.type, c.keysym, c.state);
        EXPECT_EQ(calls_until_mark(), c.expected) << c.what;
    }
}

TEST_F(XEvents, TextFollowsEvenWhenTheKeyPressWasConsumed)
{
    // The handler consumes key_down, yet the text call for b still follows it.
    handler.consume = true;
    sender->key(x_window, KeyPress, XK_b, 0);
    EXPECT_EQ(calls_until_mark(), (std::vector<std::string>{"key_down 0x62", "text b 1"}));
}

TEST_F(XEvents, ButtonsWheelAndMotion)
{
    struct Case {
        const char* what;
        int type;  // MotionNotify for a motion
        unsigned button;
        unsigned state;
        std::vector<std::string> expected;
    };
    // Buttons 4 and 5 become wheel calls of 0,1 and 0,-1 whose releases give nothing; held state
    // is traced from the cases, as Button1Mask gives 0x1, Button2Mask 0x2, Button3Mask 0x4,
    // ControlMask 0x10 and ShiftMask 0x20, and X buttons 1, 2, 3 and 8 give 0x1, 0x2, 0x4 and 0x0.
    const Case cases[] = {
        {"wheel up", ButtonPress, 4, 0, {"wheel 0x0 30,40 0,1"}},
        {"wheel up released", ButtonRelease, 4, Button4Mask, {}},
        {"wheel down with Shift", ButtonPress, 5, ShiftMask, {"wheel 0x20 30,40 0,-1"}},
        {"wheel down released", ButtonRelease, 5, Button5Mask, {}},
        {"left with Ctrl", ButtonPress, 1, ControlMask, {"button_down 0x1 0x10 30,40"}},
        {"Ctrl and left held in a motion", MotionNotify, 0, ControlMask | Button1Mask, {"move 0x11 30,40"}},
        {"left released", ButtonRelease, 1, ControlMask | Button1Mask, {"button_up 0x1 0x11 30,40"}},
        {"middle", ButtonPress, 2, 0, {"button_down 0x2 0x0 30,40"}},
        {"right", ButtonPress, 3, Button2Mask, {"button_down 0x4 0x2 30,40"}},
        {"right released", ButtonRelease, 3, Button3Mask | Button2Mask, {"button_up 0x4 0x6 30,40"}},
        {"side button", ButtonPress, 8, 0, {"button_down 0x0 0x0 30,40"}},
    };
    for (const Case& c : cases) {
        // A motion case uses only its state; its button field is ignored.
        if (c.type == MotionNotify) {
            sender->motion(x_window, c.state, 30, 40);
        } else {
            sender->button(x_window, c.type, c.button, c.state, 30, 40);
        }
        EXPECT_EQ(calls_until_mark(), c.expected) << c.what;
    }
}

TEST_F(XEvents, ResizeIsKeptWhenTheServerReportsIt)
{
    window->set_size(200, 150);
    // width changes only once the server's answer is handled, so events are pumped until it reads
    // 200.
    ASSERT_TRUE(pump_until([&] { window->handle_events(); }, [&] { return window->width() == 200; }));
    EXPECT_EQ(window->height(), 150);
    EXPECT_EQ(calls_until_mark(), std::vector<std::string>{"resize 200x150"});

    // Moving keeps the size.
    window->set_position(12, 34);
    // A move alone is reported as a resize with the unchanged 200x150.
    ASSERT_TRUE(pump_until([&] { window->handle_events(); }, [&] { return !handler.calls.empty(); }));
    EXPECT_EQ(handler.calls, std::vector<std::string>{"resize 200x150"});
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(sender->display(), x_window, &attributes));
    EXPECT_EQ(attributes.x, 12);
    EXPECT_EQ(attributes.y, 34);
    EXPECT_EQ(attributes.width, 200);

    window->set_title("renamed window");
    window->handle_events();  // sends what the window's connection holds back
    ASSERT_TRUE(sender->await_windows_named("renamed window", 1));
    // The rename applies to the same X window rather than making a new one.
    EXPECT_EQ(sender->windows_named("renamed window"), std::vector<Window>{x_window});
}

TEST_F(XEvents, VisibilityFollowsWhatCoversTheWindow)
{
    Display* d = sender->display();
    // The cover spans 1024x768 from the root's origin, over the whole 320x240 window.
    const Window cover = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1024, 768, 0, 0, 0);
    XMapRaised(d, cover);
    // sync makes sure the server has mapped the cover before visibility is awaited.
    sender->sync();
    ASSERT_TRUE(pump_until([&] { window->handle_events(); }, [&] { return !window->visible(); }));
    XUnmapWindow(d, cover);
    sender->sync();
    EXPECT_TRUE(pump_until([&] { window->handle_events(); }, [&] { return window->visible(); }));
    // The cover is destroyed so it does not stay on the shared server for later tests.
    XDestroyWindow(d, cover);
}

TEST_F(XEvents, ConsumedCloseRequestKeepsTheWindow)
{
    handler.consume = true;
    sender->client_message(x_window, static_cast<long>(sender->atom("WM_DELETE_WINDOW")));
    // The consumed close request yields only the close call and leaves the window and its server
    // window in place.
    EXPECT_EQ(calls_until_mark(), std::vector<std::string>{"close"});
    EXPECT_TRUE(window->alive());
    EXPECT_EQ(sender->windows_named(title).size(), 1u);
}

TEST_F(XEvents, UnconsumedCloseRequestDestroysTheWindowAfterTheEventsAlreadyQueued)
{
    // With no sync after each send, the close request and the key are both queued before the
    // window handles either of them.
    sender->sync_each = false;
    sender->client_message(x_window, static_cast<long>(sender->atom("WM_DELETE_WINDOW")));
    sender->key(x_window, KeyPress, XK_c, 0);
    sender->sync();
    // close comes before key_down and text, so the window is destroyed only after handling the
    // events already queued.
    ASSERT_TRUE(pump_until([&] { window->handle_events(); }, [&] { return handler.calls.size() >= 3; }));
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"close", "key_down 0x63", "text c 1"}));
    EXPECT_FALSE(window->alive());
    EXPECT_FALSE(window->make_current());
    EXPECT_TRUE(sender->await_windows_named(title, 0));

    // A dead window handles nothing more.
    handler.calls.clear();
    window->handle_events();
    window->set_title("ignored");
    // A dead window neither handles events nor sends the new title.
    window->handle_events();
    // sync gives a rename time to reach the server before its absence is checked.
    sender->sync();
    EXPECT_TRUE(handler.calls.empty());
    EXPECT_TRUE(sender->windows_named("ignored").empty());
}

TEST_F(XEvents, ClientMessagesOtherThanTheCloseRequestAreDropped)
{
    // A message with data 0 and one naming WM_TAKE_FOCUS give no calls and leave the window alive.
    sender->client_message(x_window, 0);
    sender->client_message(x_window, static_cast<long>(sender->atom("WM_TAKE_FOCUS")));
    EXPECT_TRUE(calls_until_mark().empty());
    EXPECT_TRUE(window->alive());
}

}  // namespace
