// Delivery of events to a window's handlers, most recently added first, and the handler list.
// None of this needs an X server: the window is made without one.
#include "glwindow_x11.h"
#include "recording_handler.h"
#include "virtual_display.h"

#include <gtest/gtest.h>

#include <functional>

using glwindow::EventDispatcher;
using glwindow::EventHandler;
using glwindow::GLWindow;

namespace {

// Members are built in declaration order, so no_display exists before window is made and is
// destroyed after it.
class EventDispatch : public ::testing::Test {
protected:
    DisplayVariable no_display{nullptr};
    GLWindow window{64, 48, "dispatch"};
};

// With the list {A, B}, B, the later entry, is called first. Delivery stops at the first handler
// that consumes, and the result is true only if one did.
TEST_F(EventDispatch, ConsumedEventStopsAndDeclinedEventGoesOnToEarlierHandlers)
{
    struct Case {
        const char* what;
        bool a_consumes, b_consumes;
        std::vector<std::string> journal;
        bool result;
    };
    const Case cases[] = {
        {"B consumes", false, true, {"B: key_down 0x61"}, true},
        {"B declines, A consumes", true, false, {"B: key_down 0x61", "A: key_down 0x61"}, true},
        {"nobody consumes", false, false, {"B: key_down 0x61", "A: key_down 0x61"}, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> journal;
        // Both handlers write to one journal, so the order of calls across handlers is recorded.
        RecordingHandler a("A", c.a_consumes), b("B", c.b_consumes);
        a.journal = b.journal = &journal;
        std::vector<EventHandler*> handlers = {&a, &b};
        EventDispatcher dispatcher(handlers);
        EXPECT_EQ(dispatcher.on_key_down(window, 0x61), c.result) << c.what;
        EXPECT_EQ(journal, c.journal) << c.what;
    }
}

// The expected strings also fix the recorded format: keys in uppercase hex, so 27 becomes "0x1B",
// and on_resize keeps only the size 300x200, not the position 10,20.
TEST_F(EventDispatch, EveryCallbackIsForwardedWithItsArguments)
{
    struct Case {
        std::function<bool(EventHandler&, GLWindow&)> call;
        std::string expected;
    };
    const Case cases[] = {
        {[](EventHandler& h, GLWindow& w) { return h.on_key_down(w, 0xFF00); }, "key_down 0xFF00"},
        {[](EventHandler& h, GLWindow& w) { return h.on_key_up(w, 27); }, "key_up 0x1B"},
        {[](EventHandler& h, GLWindow& w) { return h.on_text(w, "xy", 2); }, "text xy 2"},
        {[](EventHandler& h, GLWindow& w) { return h.on_button_down(w, 4, 0x14, 3, 5); }, "button_down 0x4 0x14 3,5"},
        {[](EventHandler& h, GLWindow& w) { return h.on_button_up(w, 1, 0x21, 7, 9); }, "button_up 0x1 0x21 7,9"},
        {[](EventHandler& h, GLWindow& w) { return h.on_mouse_move(w, 0x11, -2, 8); }, "move 0x11 -2,8"},
        {[](EventHandler& h, GLWindow& w) { return h.on_mouse_wheel(w, 0x20, 1, 2, 0, -1); }, "wheel 0x20 1,2 0,-1"},
        {[](EventHandler& h, GLWindow& w) { return h.on_resize(w, 10, 20, 300, 200); }, "resize 300x200"},
        {[](EventHandler& h, GLWindow& w) { return h.on_close(w); }, "close"},
    };
    for (const Case& c : cases) {
        RecordingHandler declines("A", false), consumes("B", true);
        std::vector<EventHandler*> handlers = {&declines, &consumes};
        EventDispatcher dispatcher(handlers);
        EXPECT_TRUE(c.call(dispatcher, window)) << c.expected;
        EXPECT_EQ(consumes.calls, std::vector<std::string>{c.expected});
        EXPECT_TRUE(declines.calls.empty()) << c.expected;

        // The same handlers are reused: once B declines, both are called, B first, and the
        // dispatcher returns false.
        consumes.consume = false;
        consumes.calls.clear();
        EXPECT_FALSE(c.call(dispatcher, window)) << c.expected;
        EXPECT_EQ(declines.calls, std::vector<std::string>{c.expected});
        EXPECT_EQ(consumes.calls, std::vector<std::string>{c.expected});
    }
    // The interface's own versions consume nothing.
    EventHandler plain;
    std::vector<EventHandler*> handlers = {&plain};
    EventDispatcher dispatcher(handlers);
    // The interface's own versions return false for every callback, so a dispatcher holding only
    // them consumes nothing.
    for (const Case& c : cases) EXPECT_FALSE(c.call(dispatcher, window)) << c.expected;
}

TEST_F(EventDispatch, RemovingAHandlerAddedTwiceRemovesTheLaterEntry)
{
    RecordingHandler a("A"), b("B"), unknown("U");
    // The list becomes {A, B, A}. Removing A drops the later A, a handler not in the list gives
    // false and leaves the list alone, and removing from an empty list gives false.
    window.add_handler(&a);
    window.add_handler(&b);
    window.add_handler(&a);
    EXPECT_TRUE(window.remove_handler(&a));
    EXPECT_EQ(window.handlers, (std::vector<EventHandler*>{&a, &b}));
    EXPECT_FALSE(window.remove_handler(&unknown));
    EXPECT_EQ(window.handlers, (std::vector<EventHandler*>{&a, &b}));
    EXPECT_TRUE(window.remove_handler(&b));  // the last entry
    EXPECT_EQ(window.handlers, (std::vector<EventHandler*>{&a}));
    EXPECT_TRUE(window.remove_handler(&a));
    EXPECT_TRUE(window.handlers.empty());
    EXPECT_FALSE(window.remove_handler(&a));
}

// A handler that changes the list it is being called from, then declines.
class ListChanger : public RecordingHandler {
public:
    // Records the key, then runs the change and declines, so delivery would go on to earlier
    // handlers afterwards.
    ListChanger(std::vector<EventHandler*>& list, std::function<void()> change)
        : RecordingHandler("C"), list(list), change(std::move(change)) {}
    bool on_key_down(GLWindow& w, int key) override
    {
        RecordingHandler::on_key_down(w, key);
        change();
        return false;
    }
    std::vector<EventHandler*>& list;
    std::function<void()> change;
};

TEST_F(EventDispatch, HandlersMayChangeTheListWhileAnEventIsDelivered)
{
    std::vector<std::string> journal;
    RecordingHandler a("A"), b("B"), d("D");
    a.journal = b.journal = d.journal = &journal;
    // list names window.handlers itself, so the assignments below replace the window's handler
    // list, and remove_handler changes the same vector.
    std::vector<EventHandler*>& list = window.handlers;

    // Removing every earlier handler: none of them is called, and the walk stays in the list.
    {
        // After C runs, the list is {C}; A and B are not called, and with nobody consuming the
        // result is false.
        ListChanger c(list, [&] {
            window.remove_handler(&a);
            window.remove_handler(&b);
        });
        c.journal = &journal;
        list = {&a, &b, &c};
        EventDispatcher dispatcher(list);
        EXPECT_FALSE(dispatcher.on_key_down(window, 0x61));
        EXPECT_EQ(journal, std::vector<std::string>{"C: key_down 0x61"});
    }
    // Removing itself: the earlier handlers still get the event.
    journal.clear();
    {
        // At the time of the call, list.back() is C itself, so the list ends as {A, B}, and B then
        // A still receive 0x62.
        ListChanger c(list, [&] { window.remove_handler(list.back()); });
        c.journal = &journal;
        list = {&a, &b, &c};
        EventDispatcher dispatcher(list);
        dispatcher.on_key_down(window, 0x62);
        EXPECT_EQ(journal, (std::vector<std::string>{"C: key_down 0x62", "B: key_down 0x62", "A: key_down 0x62"}));
        EXPECT_EQ(list, (std::vector<EventHandler*>{&a, &b}));
    }
    // Clearing the list and adding a new one: the new handler waits for the next event.
    journal.clear();
    {
        // After the change the list is {D}. D does not see 0x63 but gets 0x64, while the cleared C
        // gets nothing further.
        ListChanger c(list, [&] {
            list.clear();
            window.add_handler(&d);
        });
        c.journal = &journal;
        list = {&a, &b, &c};
        EventDispatcher dispatcher(list);
        dispatcher.on_key_down(window, 0x63);
        EXPECT_EQ(journal, std::vector<std::string>{"C: key_down 0x63"});
        dispatcher.on_key_down(window, 0x64);
        EXPECT_EQ(journal, (std::vector<std::string>{"C: key_down 0x63", "D: key_down 0x64"}));
    }
    // Emptying the list keeps the fixture's window from holding pointers to handlers that go out
    // of scope when the test body ends.
    list.clear();
}

}  // namespace
