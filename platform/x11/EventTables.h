#pragma once

#include "Event.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <string>

// How X11 input becomes the events of the headless back-end, as the GUI layer was written
// against them. Tables only: nothing here talks to a display.
namespace platform {
namespace x11 {

// The event button number of an X button: 1, 3, 2, 8, 9 give 0-4 (left, right, middle, fourth,
// fifth); wheel and other buttons give none.
std::optional<long> buttonNumber(std::uint8_t xButton);

// Wheel steps of the X buttons 4-7: 4 and 5 scroll deltaY +1 and -1, 6 and 7 deltaX +1 and -1.
struct WheelStep {
    double deltaX = 0;
    double deltaY = 0;
};
std::optional<WheelStep> wheelStep(std::uint8_t xButton);

// The press, release and drag event types of a button number.
headless::EventType downType(long buttonNumber);
headless::EventType upType(long buttonNumber);
headless::EventType draggedType(long buttonNumber);

// Modifier flags from an X key and button state: Shift is Shift, Control is Command (a
// Ctrl-click is the default-value click Linux users expect), Alt (Mod1) is Option, Super (Mod4)
// is Control.
std::uint64_t modifierFlags(std::uint16_t xState);

// Counts clicks: a press of the same button within 400 ms and 4 pixels of the last one counts
// one more, any other press starts again at 1.
class ClickCounter {
public:
    static constexpr std::uint32_t intervalMs = 400;
    static constexpr long distance = 4;

    // timeMs is the X server's time stamp, which wraps at 2^32.
    long press(long buttonNumber, std::uint32_t timeMs, long x, long y);

private:
    bool pressed_ = false;
    long button_ = 0;
    std::uint32_t time_ = 0;
    long x_ = 0;
    long y_ = 0;
    long count_ = 0;
};

// What a keysym gives a key event: the characters ignoring modifiers (UTF-16 units) and the
// hardware key code the GUI layer's keypad table knows (0 for keys off the keypad). Arrows,
// function and editing keys are the private-use units 0xF700 and up, BackSpace 127, Tab 9,
// ISO_Left_Tab 25, Return 13, Escape 27; keypad keys give their character (with or without
// NumLock) and their key code 0x41-0x5C; keys with no character give an empty string.
struct KeyFromKeysym {
    std::u16string characters;
    std::uint16_t keyCode = 0;
};
KeyFromKeysym keyFromKeysym(std::uint32_t keysym);

// Modifier and lock keys (Shift_L, Control_R, Caps_Lock, ISO_Level3_Shift ...): they change the
// flags of other events and are no key events of their own.
bool isModifierKeysym(std::uint32_t keysym);

// The window an event is for (its event window); 0 for kinds that name none the views handle.
std::uint32_t windowOfEvent(const xcb_generic_event_t* event);

} // namespace x11
} // namespace platform
