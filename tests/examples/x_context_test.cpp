// The current GL context across windows: make_current, push_context and pop_context.
#include "x_window_test_base.h"

using glwindow::GLWindow;

namespace {

class Contexts : public XWindowTest {};

TEST_F(Contexts, PushMakesCurrentAndPopReturnsToThePreviousWindow)
{
    GLWindow first(64, 48, (unique_title() + " 1").c_str());
    GLWindow second(64, 48, (unique_title() + " 2").c_str());
    ASSERT_TRUE(first.alive());
    ASSERT_TRUE(second.alive());

    ASSERT_TRUE(first.make_current());
    // active_context is a static shared by every GLWindow, so each make_current or push_context is
    // checked against it rather than against the window itself.
    EXPECT_EQ(GLWindow::active_context, &first);
    EXPECT_TRUE(second.push_context());
    // push_context stores the window that was active before it, and pop_context later falls back
    // to that pointer.
    EXPECT_EQ(second.previous_context, &first);
    EXPECT_EQ(GLWindow::active_context, &second);

    // Popping a window that is not the active one changes nothing.
    first.pop_context();
    EXPECT_EQ(GLWindow::active_context, &second);
    second.pop_context();
    EXPECT_EQ(GLWindow::active_context, &first);

    // With nothing current before the push, the pop leaves nothing active.
    GLWindow::active_context = nullptr;
    EXPECT_TRUE(first.push_context());
    first.pop_context();
    EXPECT_EQ(GLWindow::active_context, nullptr);
}

TEST_F(Contexts, ADeletedWindowIsNeverMadeCurrentAgain)
{
    GLWindow survivor(64, 48, (unique_title() + " survivor").c_str());
    auto departing = std::make_unique<GLWindow>(64, 48, (unique_title() + " departing").c_str());
    ASSERT_TRUE(departing->make_current());
    ASSERT_TRUE(survivor.push_context());
    EXPECT_EQ(survivor.previous_context, departing.get());

    // Makes the departing window current again, so its destruction must clear both active_context
    // and the survivor's previous_context.
    departing->make_current();
    departing.reset();
    EXPECT_EQ(GLWindow::active_context, nullptr);
    EXPECT_EQ(survivor.previous_context, nullptr);

    ASSERT_TRUE(survivor.make_current());
    // previous_context was cleared by the deletion, so the pop restores nothing instead of a
    // dangling window.
    survivor.pop_context();
    EXPECT_EQ(GLWindow::active_context, nullptr);
}

TEST_F(Contexts, ADestroyedWindowCannotBeMadeCurrent)
{
    GLWindow window(64, 48, unique_title().c_str());
    ASSERT_TRUE(window.make_current());
    window.destroy();
    EXPECT_FALSE(window.alive());
    EXPECT_FALSE(window.make_current());
    EXPECT_TRUE(sender->await_windows_named(unique_title(), 0));
    // Leaves no window current for whichever test runs next in the same program.
    GLWindow::active_context = nullptr;
}

}  // namespace
