// X11 input as the headless back-end's events: buttons, wheel, modifiers, click counts and keys,
// checked without a display. The key records at the end go through the GUI layer's own
// translation, so the tables hold what the frame finally receives.

#include "EventTables.h"

#include "CocoaEvents.h"
#include "MouseEvents.h"

#include <xcb/xproto.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <gtest/gtest.h>

using namespace platform::x11;
using platform::headless::Event;
using platform::headless::EventType;

// X numbers the middle button 2 and the right one 3, so the cases list them out of order.
// buttonNumber's result, not the X number, picks the event type. The GUI layer must read the same
// button word from a press and from a drag, and none of these buttons may also be a wheel step.
TEST(X11EventTables, ButtonsGiveTheButtonWordsOfTheirNumbers)
{
    struct Case {
        std::uint8_t xButton;
        long buttons;   // what the GUI layer makes of the press
    };
    const Case cases[] = {{1, GUI::kButtonLeft}, {3, GUI::kButtonRight}, {2, GUI::kButtonMiddle},
                          {8, GUI::kButtonFourth}, {9, GUI::kButtonFifth}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "X button " << int(c.xButton));
        const std::optional<long> number = buttonNumber(c.xButton);
        ASSERT_TRUE(number.has_value());
        Event press;
        press.type = downType(*number);
        press.buttonNumber = *number;
        EXPECT_EQ(GUI::buttonsFromEvent(press), c.buttons);
        Event drag;
        drag.type = draggedType(*number);
        drag.buttonNumber = *number;
        EXPECT_EQ(GUI::buttonsFromEvent(drag), c.buttons) << "a drag carries its button";
        EXPECT_FALSE(wheelStep(c.xButton).has_value());
    }
    // Button number 0 gives the left types, 1 the right ones, and 3 the other-button types.
    EXPECT_EQ(downType(0), EventType::leftMouseDown);
    EXPECT_EQ(upType(1), EventType::rightMouseUp);
    EXPECT_EQ(draggedType(3), EventType::otherMouseDragged);
    // X buttons 4 to 7 belong to the wheel, and 0, 10 and 255 mean nothing here, so none of them
    // yields a button number.
    for (std::uint8_t other : {0, 4, 5, 6, 7, 10, 255})
        EXPECT_FALSE(buttonNumber(other).has_value()) << int(other);
}

// Exact EXPECT_EQ on doubles holds here because every step is a whole unit, with the other axis
// exactly zero.
TEST(X11EventTables, WheelButtonsStepOneLineOnTheirAxis)
{
    struct Case {
        std::uint8_t xButton;
        double deltaX;
        double deltaY;
    };
    const Case cases[] = {{4, 0, 1}, {5, 0, -1}, {6, 1, 0}, {7, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "X button " << int(c.xButton));
        const std::optional<WheelStep> step = wheelStep(c.xButton);
        ASSERT_TRUE(step.has_value());
        EXPECT_EQ(step->deltaX, c.deltaX);
        EXPECT_EQ(step->deltaY, c.deltaY);
    }
}

// X Control becomes the GUI layer's Command, Mod1 becomes Option and Mod4 (Super) becomes Control.
// Lock bits and button bits in the same state word must drop out. The last case sets all four at
// once to show that the bits combine without crossing.
TEST(X11EventTables, ControlIsCommandAndSuperIsControl)
{
    struct Case {
        std::uint16_t state;
        long modifiers;   // the GUI layer's modifier bits
    };
    const Case cases[] = {
        {0, 0},
        {XCB_MOD_MASK_SHIFT, GUI::kModifierShift},
        {XCB_MOD_MASK_CONTROL, GUI::kModifierCommand},
        {XCB_MOD_MASK_1, GUI::kModifierOption},
        {XCB_MOD_MASK_4, GUI::kModifierControl},
        {XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2 | XCB_BUTTON_MASK_1, 0},   // Caps Lock, NumLock, a held button
        {XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4,
         GUI::kModifierShift | GUI::kModifierCommand | GUI::kModifierOption | GUI::kModifierControl},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state);
        Event event;
        event.modifierFlags = modifierFlags(c.state);
        EXPECT_EQ(GUI::modifiersFromEvent(event), c.modifiers);
    }
}

// A press continues the count only when it uses the same button as the press before it, comes at
// most 400 ms later and lies at most 4 px away on each axis. A move of (4, 4) still counts, so the
// distance is not measured along the diagonal.
TEST(X11EventTables, ClicksCountWithin400MillisecondsAnd4Pixels)
{
    struct Press {
        long button;
        std::uint32_t timeMs;
        long x;
        long y;
        long count;
    };
    // Trace: 1000 ms gives 1, 1400 ms gives 2, 1700 ms gives 3, and 2101 ms, 401 ms after the last
    // press, gives 1 again. After button 1 at 2300 ms, button 0 at 2400 ms restarts at 1. From
    // 0xFFFFFF00 to 0x40 is 0x100 + 0x40 = 320 ms through the 32-bit wrap, so the count reaches 2.
    const Press presses[] = {
        {0, 1000, 10, 10, 1}, {0, 1400, 14, 6, 2},   {0, 1700, 14, 6, 3},    // 400 ms, 4 px: still counting
        {0, 2101, 14, 6, 1},                                               // 401 ms later
        {0, 2200, 19, 6, 1},                                               // 5 px away
        {1, 2300, 19, 6, 1},  {0, 2400, 19, 6, 1},                         // another button between
        {0, 0xFFFFFF00u, 0, 0, 1}, {0, 0x40, 0, 0, 2},                     // across the server clock's wrap
    };
    // A single counter serves every press, because each count depends on the press before it.
    ClickCounter counter;
    for (const Press& p : presses) {
        SCOPED_TRACE(testing::Message() << "button " << p.button << " at " << p.timeMs << " ms, " << p.x << ',' << p.y);
        EXPECT_EQ(counter.press(p.button, p.timeMs, p.x, p.y), p.count);
    }
}

// keyFromKeysym gives characters and a key code, which go into a key-down event with the case's
// flags and are read back as the GUI layer's key record. Printable keys carry a character and virt
// 0. Most named keys carry a virt and character 0.
TEST(X11EventTables, KeysymsBecomeTheKeyRecordsTheGuiLayerKnows)
{
    struct Case {
        std::uint32_t keysym;
        std::uint64_t flags;
        std::int64_t character;
        int virt;
        int modifier;
    };
    const std::uint64_t shift = platform::headless::modifierShift;
    const std::uint64_t command = platform::headless::modifierCommand;
    // Shift sets record modifier 1 and Command sets 4. ISO_Left_Tab arrives with Shift held and
    // comes out as Tab with Shift kept. Each pair of keypad keysyms, with NumLock on and off
    // (KP_5/KP_Begin, KP_0/KP_Insert), shares a virt. F13 and KP_Equal have no virt and come
    // through as characters.
    const Case cases[] = {
        {XKB_KEY_a, 0, 'a', 0, 0},
        {XKB_KEY_A, shift, 'A', 0, 1},
        {XKB_KEY_a, command, 'a', 0, 4},
        {XKB_KEY_Left, 0, 0, 11, 0},
        {XKB_KEY_Right, 0, 0, 13, 0},
        {XKB_KEY_Up, 0, 0, 12, 0},
        {XKB_KEY_Down, 0, 0, 14, 0},
        {XKB_KEY_BackSpace, 0, 0, 1, 0},
        {XKB_KEY_Tab, 0, 0, 2, 0},
        {XKB_KEY_ISO_Left_Tab, shift, 0, 2, 1},
        {XKB_KEY_Return, 0, 0, 4, 0},
        {XKB_KEY_Escape, 0, 0, 6, 0},
        {XKB_KEY_space, 0, 0, 7, 0},
        {XKB_KEY_F1, 0, 0, 40, 0},
        {XKB_KEY_F12, 0, 0, 51, 0},
        {XKB_KEY_F13, 0, 0xF710, 0, 0},
        {XKB_KEY_Insert, 0, 0, 21, 0},
        {XKB_KEY_Delete, 0, 0, 22, 0},
        {XKB_KEY_Home, 0, 0, 10, 0},
        {XKB_KEY_End, 0, 0, 9, 0},
        {XKB_KEY_Prior, 0, 0, 15, 0},
        {XKB_KEY_Next, 0, 0, 16, 0},
        {XKB_KEY_Pause, 0, 0, 5, 0},
        {XKB_KEY_Print, 0, 0, 18, 0},
        {XKB_KEY_Help, 0, 0, 23, 0},
        {XKB_KEY_KP_5, 0, 0, 29, 0},
        {XKB_KEY_KP_Begin, 0, 0, 29, 0},   // keypad 5 with NumLock off
        {XKB_KEY_KP_0, 0, 0, 24, 0},
        {XKB_KEY_KP_Insert, 0, 0, 24, 0},
        {XKB_KEY_KP_8, 0, 0, 32, 0},
        {XKB_KEY_KP_9, 0, 0, 33, 0},
        {XKB_KEY_KP_Decimal, 0, 0, 38, 0},
        {XKB_KEY_KP_Multiply, 0, 0, 34, 0},
        {XKB_KEY_KP_Add, 0, 0, 35, 0},
        {XKB_KEY_KP_Divide, 0, 0, 39, 0},
        {XKB_KEY_KP_Enter, 0, 0, 19, 0},
        {XKB_KEY_KP_Subtract, 0, 0, 37, 0},
        {XKB_KEY_KP_Equal, 0, '=', 0, 0},
        {XKB_KEY_ccedilla, 0, 0xE7, 0, 0},
        {XKB_KEY_dead_acute, 0, 0, 0, 0},      // a dead key gives no character
        {0x1000000 + 0x1F600, 0, 0, 0, 0},     // beyond one UTF-16 unit: two units give neither
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "keysym 0x" << std::hex << c.keysym);
        const KeyFromKeysym key = keyFromKeysym(c.keysym);
        Event event;
        event.type = EventType::keyDown;
        event.modifierFlags = c.flags;
        event.charactersIgnoringModifiers = key.characters;
        event.keyCode = key.keyCode;
        const VstKeyCode record = GUI::CreateVstKeyCodeFromNSEvent(event);
        EXPECT_EQ(record.character, c.character);
        EXPECT_EQ(int(record.virt), c.virt);
        EXPECT_EQ(int(record.modifier), c.modifier);
    }
}

// The shift, control, alt, super, lock and level-3 keysyms count as modifiers. ISO_Left_Tab is not
// one, though it comes with Shift held, and neither is keypad 5.
TEST(X11EventTables, ModifierKeysAreNoKeyEvents)
{
    for (std::uint32_t keysym : {XKB_KEY_Shift_L, XKB_KEY_Control_R, XKB_KEY_Alt_L, XKB_KEY_Super_L, XKB_KEY_Caps_Lock,
                                 XKB_KEY_Num_Lock, XKB_KEY_ISO_Level3_Shift})
        EXPECT_TRUE(isModifierKeysym(keysym)) << std::hex << keysym;
    for (std::uint32_t keysym : {XKB_KEY_a, XKB_KEY_Tab, XKB_KEY_ISO_Left_Tab, XKB_KEY_F13, XKB_KEY_KP_5})
        EXPECT_FALSE(isModifierKeysym(keysym)) << std::hex << keysym;
}
