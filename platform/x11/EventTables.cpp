/*
 * Translates X11 input into the headless back-end's event vocabulary: button numbers, wheel steps,
 * event types, modifier flags, key characters and the window an event is for. The only state is
 * ClickCounter's memory of the last press, which the caller feeds presses in order; everything
 * else is a stateless lookup. keyFromKeysym tries the keypad table first, then the private-use and
 * control-character table, then libxkbcommon's UTF-32 conversion, and writes characters past the
 * BMP as surrogate pairs.
 */
#include "EventTables.h"

#include <xcb/xproto.h>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>

namespace platform {
namespace x11 {

using headless::EventType;

std::optional<long> buttonNumber(std::uint8_t xButton)
{
    // X numbers middle as 2 and right as 3; the swap puts right at 1 so that downType and its kin
    // pick the right-mouse types by number. Buttons 4-7 fall to the default here and belong to
    // wheelStep.
    switch (xButton) {
    case 1:
        return 0;
    case 3:
        return 1;
    case 2:
        return 2;
    case 8:
        return 3;
    case 9:
        return 4;
    default:
        return std::nullopt;
    }
}

std::optional<WheelStep> wheelStep(std::uint8_t xButton)
{
    switch (xButton) {
    case 4:
        return WheelStep{0, 1};
    case 5:
        return WheelStep{0, -1};
    case 6:
        return WheelStep{1, 0};
    case 7:
        return WheelStep{-1, 0};
    default:
        return std::nullopt;
    }
}

EventType downType(long buttonNumber)
{
    // Any number but 0 and 1, including 2-4 for middle, fourth and fifth, gives the other-mouse
    // type; upType and draggedType keep the same split.
    return buttonNumber == 0 ? EventType::leftMouseDown
           : buttonNumber == 1 ? EventType::rightMouseDown
                               : EventType::otherMouseDown;
}

EventType upType(long buttonNumber)
{
    return buttonNumber == 0 ? EventType::leftMouseUp : buttonNumber == 1 ? EventType::rightMouseUp : EventType::otherMouseUp;
}

EventType draggedType(long buttonNumber)
{
    return buttonNumber == 0 ? EventType::leftMouseDragged
           : buttonNumber == 1 ? EventType::rightMouseDragged
                               : EventType::otherMouseDragged;
}

std::uint64_t modifierFlags(std::uint16_t xState)
{
    // Only these four X bits are read, so Lock, Mod2, Mod3 and Mod5 add no flag.
    std::uint64_t flags = 0;
    if (xState & XCB_MOD_MASK_SHIFT)
        flags |= headless::modifierShift;
    if (xState & XCB_MOD_MASK_CONTROL)
        flags |= headless::modifierCommand;
    if (xState & XCB_MOD_MASK_1)
        flags |= headless::modifierOption;
    if (xState & XCB_MOD_MASK_4)
        flags |= headless::modifierControl;
    return flags;
}

long ClickCounter::press(long buttonNumber, std::uint32_t timeMs, long x, long y)
{
    // The unsigned subtraction keeps the interval right across the 2^32 wrap: a last press at
    // 0xFFFFFF00 and this one at 0x40 differ by 0x140, 320 ms, which counts. A stamp earlier than
    // the last gives a huge difference and starts again. The very first press sees pressed_ false
    // and always gives 1.
    const bool again = pressed_ && buttonNumber == button_ && std::uint32_t(timeMs - time_) <= intervalMs &&
                       std::labs(x - x_) <= distance && std::labs(y - y_) <= distance;
    // Every press becomes the new reference, so a triple click is three presses each within 400 ms
    // and 4 pixels of the one before, not of the first.
    count_ = again ? count_ + 1 : 1;
    pressed_ = true;
    button_ = buttonNumber;
    time_ = timeMs;
    x_ = x;
    y_ = y;
    return count_;
}

namespace {

// One keypad key, found by its keysym with NumLock on or off.
struct KeypadKey {
    std::uint32_t keysym;
    std::uint32_t withoutNumLock;   // the same key's keysym with NumLock off, or 0
    char16_t character;
    std::uint16_t keyCode;
};

// The keypad: the character of the key and its hardware key code as the GUI layer's table knows
// it (0x52-0x59 keypad 0-7, 0x5B and 0x5C keypad 8 and 9).
const KeypadKey keypad[] = {
    {XKB_KEY_KP_0, XKB_KEY_KP_Insert, u'0', 0x52},   {XKB_KEY_KP_1, XKB_KEY_KP_End, u'1', 0x53},
    {XKB_KEY_KP_2, XKB_KEY_KP_Down, u'2', 0x54},     {XKB_KEY_KP_3, XKB_KEY_KP_Next, u'3', 0x55},
    {XKB_KEY_KP_4, XKB_KEY_KP_Left, u'4', 0x56},     {XKB_KEY_KP_5, XKB_KEY_KP_Begin, u'5', 0x57},
    {XKB_KEY_KP_6, XKB_KEY_KP_Right, u'6', 0x58},    {XKB_KEY_KP_7, XKB_KEY_KP_Home, u'7', 0x59},
    {XKB_KEY_KP_8, XKB_KEY_KP_Up, u'8', 0x5B},       {XKB_KEY_KP_9, XKB_KEY_KP_Prior, u'9', 0x5C},
    {XKB_KEY_KP_Decimal, XKB_KEY_KP_Delete, u'.', 0x41}, {XKB_KEY_KP_Separator, 0, u',', 0x41},
    {XKB_KEY_KP_Multiply, 0, u'*', 0x43},            {XKB_KEY_KP_Add, 0, u'+', 0x45},
    {XKB_KEY_KP_Divide, 0, u'/', 0x4B},              {XKB_KEY_KP_Enter, 0, u'\x03', 0x4C},
    {XKB_KEY_KP_Subtract, 0, u'-', 0x4E},            {XKB_KEY_KP_Equal, 0, u'=', 0x51},
};

// Keys named by a private-use unit, and the few control characters.
char16_t unitForKeysym(std::uint32_t keysym)
{
    // F1-F35 are consecutive keysyms, so F3 gives 0xF704 + 2 = 0xF706.
    if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F35)
        return char16_t(0xF704 + (keysym - XKB_KEY_F1));
    switch (keysym) {
    case XKB_KEY_BackSpace:
        return 127;
    case XKB_KEY_Tab:
        return 9;
    case XKB_KEY_ISO_Left_Tab:
        return 25;
    case XKB_KEY_Return:
        return 13;
    case XKB_KEY_Escape:
        return 27;
    case XKB_KEY_Up:
        return 0xF700;
    case XKB_KEY_Down:
        return 0xF701;
    case XKB_KEY_Left:
        return 0xF702;
    case XKB_KEY_Right:
        return 0xF703;
    case XKB_KEY_Insert:
        return 0xF727;
    case XKB_KEY_Delete:
        return 0xF728;
    case XKB_KEY_Home:
        return 0xF729;
    case XKB_KEY_Begin:
        return 0xF72A;
    case XKB_KEY_End:
        return 0xF72B;
    case XKB_KEY_Prior:
        return 0xF72C;
    case XKB_KEY_Next:
        return 0xF72D;
    case XKB_KEY_Scroll_Lock:
        return 0xF72F;
    case XKB_KEY_Pause:
        return 0xF730;
    case XKB_KEY_Sys_Req:
        return 0xF731;
    case XKB_KEY_Break:
        return 0xF732;
    case XKB_KEY_Menu:
        return 0xF735;
    case XKB_KEY_Print:
        return 0xF738;
    case XKB_KEY_Clear:
        return 0xF739;
    case XKB_KEY_Select:
        return 0xF741;
    case XKB_KEY_Execute:
        return 0xF742;
    case XKB_KEY_Undo:
        return 0xF743;
    case XKB_KEY_Redo:
        return 0xF744;
    case XKB_KEY_Find:
        return 0xF745;
    case XKB_KEY_Help:
        return 0xF746;
    // 0 tells keyFromKeysym to go on to the Unicode conversion.
    default:
        return 0;
    }
}

} // namespace

KeyFromKeysym keyFromKeysym(std::uint32_t keysym)
{
    // The keypad comes first so that the NumLock-off keysyms such as KP_Home still give the key's
    // digit and keypad key code. A 0 in withoutNumLock marks a key with no such twin and is never
    // compared.
    for (const KeypadKey& key : keypad)
        if (keysym == key.keysym || (key.withoutNumLock && keysym == key.withoutNumLock))
            return {std::u16string(1, key.character), key.keyCode};
    // Keys from unitForKeysym carry key code 0, like every key off the keypad.
    if (const char16_t unit = unitForKeysym(keysym))
        return {std::u16string(1, unit), 0};
    const std::uint32_t c = xkb_keysym_to_utf32(keysym);
    // 0 means xkbcommon knows no character for the keysym. Surrogate code points and values past
    // U+10FFFF cannot stand alone in UTF-16, so these give an empty result.
    if (c == 0 || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
        return {};
    if (c < 0x10000)
        return {std::u16string(1, char16_t(c)), 0};
    // Above the BMP the character becomes a surrogate pair: U+1F600 gives v 0xF600, high 0xD800 +
    // 0x3D = 0xD83D and low 0xDC00 + 0x200 = 0xDE00.
    const std::uint32_t v = c - 0x10000;
    return {std::u16string{char16_t(0xD800 + (v >> 10)), char16_t(0xDC00 + (v & 0x3FF))}, 0};
}

bool isModifierKeysym(std::uint32_t keysym)
{
    // Shift_L to Hyper_R spans Shift, Control, Caps and Shift Lock, Meta, Alt, Super and Hyper on
    // both sides; the ISO range adds the level and group shift and lock keys.
    return (keysym >= XKB_KEY_Shift_L && keysym <= XKB_KEY_Hyper_R) ||
           (keysym >= XKB_KEY_ISO_Lock && keysym <= XKB_KEY_ISO_Last_Group_Lock) || keysym == XKB_KEY_Num_Lock ||
           keysym == XKB_KEY_Mode_switch;
}

std::uint32_t windowOfEvent(const xcb_generic_event_t* event)
{
    // The top bit of response_type marks an event another client sent with SendEvent; masking it
    // lets such events find their window like real ones.
    switch (event->response_type & 0x7f) {
    case XCB_EXPOSE:
        return reinterpret_cast<const xcb_expose_event_t*>(event)->window;
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
        // Press and release share one layout, so the press cast serves both; the same holds for
        // enter and leave and for key press and release.
        return reinterpret_cast<const xcb_button_press_event_t*>(event)->event;
    case XCB_MOTION_NOTIFY:
        return reinterpret_cast<const xcb_motion_notify_event_t*>(event)->event;
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY:
        return reinterpret_cast<const xcb_enter_notify_event_t*>(event)->event;
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
        return reinterpret_cast<const xcb_key_press_event_t*>(event)->event;
    case XCB_DESTROY_NOTIFY:
        return reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window;
    default:
        // 0 is None in X, never a window id, so callers can take it as no window.
        return 0;
    }
}

} // namespace x11
} // namespace platform
