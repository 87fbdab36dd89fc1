// The toolkit's codes for X key symbols, buttons and modifier masks.
#include <gtest/gtest.h>

#include "glwindow_x11.h"

#include <X11/X.h>
#include <X11/keysym.h>

namespace {

// One code to convert, the code expected back, and a label printed when the two differ.
struct CodeCase {
    const char* what;
    int from;
    int expected;
};

// Control keys map to their ASCII codes (8, 9, 13, 27, 127), and left and right modifier keys
// share one code in 0xFF00 to 0xFF08. Letter keysyms come back as they are, since they equal
// ASCII, and unmapped keys such as F1 or keypad Enter pass through unchanged.
TEST(EventCodes, KeySymbolsMapToToolkitKeysAndOthersPassUnchanged)
{
    const CodeCase cases[] = {
        {"BackSpace", XK_BackSpace, 8},       {"Tab", XK_Tab, 9},
        {"Return", XK_Return, 13},            {"Escape", XK_Escape, 27},
        {"Delete", XK_Delete, 127},           {"Shift_L", XK_Shift_L, 0xFF00},
        {"Shift_R", XK_Shift_R, 0xFF00},      {"Control_L", XK_Control_L, 0xFF01},
        {"Control_R", XK_Control_R, 0xFF01},  {"Alt_L", XK_Alt_L, 0xFF02},
        {"Alt_R", XK_Alt_R, 0xFF02},          {"Super_L", XK_Super_L, 0xFF03},
        {"Super_R", XK_Super_R, 0xFF03},      {"Caps_Lock", XK_Caps_Lock, 0xFF04},
        {"Left", XK_Left, 0xFF05},            {"Up", XK_Up, 0xFF06},
        {"Right", XK_Right, 0xFF07},          {"Down", XK_Down, 0xFF08},
        {"letter a", XK_a, 0x61},             {"letter A", XK_A, 0x41},
        {"F1 passes", XK_F1, XK_F1},          {"Home passes", XK_Home, XK_Home},
        {"Meta_L passes", XK_Meta_L, XK_Meta_L}, {"keypad Enter passes", XK_KP_Enter, XK_KP_Enter},
    };
    for (const CodeCase& c : cases) EXPECT_EQ(glwindow::convert_keycode(c.from), c.expected) << c.what;
}

// Buttons 1 to 3 become separate bits, so right is 0x04 rather than 0x03; wheel, side and zero
// buttons all give 0.
TEST(EventCodes, ButtonsOneToThreeAreBitsAndAnyOtherIsZero)
{
    const CodeCase cases[] = {
        {"left", 1, 0x01}, {"middle", 2, 0x02}, {"right", 3, 0x04}, {"wheel up", 4, 0},
        {"wheel down", 5, 0}, {"none", 0, 0}, {"side button", 8, 0},
    };
    for (const CodeCase& c : cases) EXPECT_EQ(glwindow::convert_button(c.from), c.expected) << c.what;
}

// 0x1FFF sets every X modifier and button mask bit, from ShiftMask (0x1) through Button5Mask
// (0x1000). Of these, only buttons 1 to 3 (0x07), Control (0x10) and Shift (0x20) survive, which
// gives 0x37.
TEST(EventCodes, StateKeepsButtonsControlAndShiftOnly)
{
    const CodeCase cases[] = {
        {"nothing", 0, 0},
        {"Button1Mask", Button1Mask, 0x01},
        {"Button2Mask", Button2Mask, 0x02},
        {"Button3Mask", Button3Mask, 0x04},
        {"ControlMask", ControlMask, 0x10},
        {"ShiftMask", ShiftMask, 0x20},
        {"Lock dropped", LockMask, 0},
        {"Mod1 to Mod5 dropped", Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask, 0},
        {"wheel buttons dropped", Button4Mask | Button5Mask, 0},
        {"Ctrl and left", ControlMask | Button1Mask, 0x11},
        {"all kept and all dropped together", 0x1FFF, 0x37},
    };
    for (const CodeCase& c : cases) {
        EXPECT_EQ(glwindow::convert_button_state(static_cast<unsigned>(c.from)), c.expected) << c.what;
    }
}

}  // namespace
