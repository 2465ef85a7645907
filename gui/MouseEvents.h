#pragma once

#include <cstdint>

namespace GUI {

// Bits of the buttons argument of every mouse and wheel hook; the frame builds them.
enum CButtonBits : long {
    kButtonLeft = 0x2,
    kButtonMiddle = 0x4,
    kButtonRight = 0x8,   // also a left click with the control key held
    kModifierShift = 0x10,
    kModifierCommand = 0x20,
    kModifierOption = 0x40,
    kModifierControl = 0x80,
    kButtonFourth = 0x100,
    kButtonFifth = 0x200,
    kClickDouble = 0x400,
};

// What a mouse hook answers. Containers pass other values a control returns through unchanged.
using CMouseEventResult = std::int32_t;
constexpr CMouseEventResult kMouseNotImplemented = 0;
constexpr CMouseEventResult kMouseHandled = 1;   // and the following moved and up events wanted
constexpr CMouseEventResult kMouseNotHandled = 2;
constexpr CMouseEventResult kMouseHandledNoTracking = 3;   // no moved or up events to follow

enum CMouseWheelAxis { kWheelHorizontal = 0, kWheelVertical = 1 };

} // namespace GUI
