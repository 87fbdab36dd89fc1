// What the tests of live windows share: the test program's X server, DISPLAY pointing at it,
// and a second client to send events and look at the server's side.
#ifndef KIT_X_WINDOW_TEST_BASE_H
#define KIT_X_WINDOW_TEST_BASE_H

// gtest before Xlib: Xlib defines macros (None, Bool) that clash with gtest's names.
#include <gtest/gtest.h>

#include "event_sender.h"
#include "glwindow_x11.h"
#include "virtual_display.h"

#include <memory>

class XWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // No server means the tests cannot run: that is a failure, never a skip.
        ASSERT_TRUE(shared_display().running()) << shared_display().error();
        display_variable = std::make_unique<DisplayVariable>(shared_display().name().c_str());
        sender = std::make_unique<EventSender>(shared_display().name());
        ASSERT_TRUE(sender->connected());
    }

    // The X window of a toolkit window, found by its title as a user's tools would.
    Window x_window_of(const char* title)
    {
        const std::vector<Window> found = sender->windows_named(title);
        EXPECT_EQ(found.size(), 1u) << title;
        return found.empty() ? 0 : found.front();
    }

    static std::string unique_title()
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        return std::string(info->test_suite_name()) + "." + info->name();
    }

    std::unique_ptr<DisplayVariable> display_variable;
    std::unique_ptr<EventSender> sender;
};

#endif
