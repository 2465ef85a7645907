#pragma once

// How native events become the toolkit's button words and key records.

#include "Event.h"

#include "VstKeyCode.h"

namespace GUI {

// The button part of an event: 0 for a plain move; otherwise by button number 0, 1, 2, 3, 4:
// left 0x2, right 0x8, middle 0x4, fourth 0x100, fifth 0x200; no bit for a higher number.
long buttonsFromEvent(const platform::headless::Event& event);
// The modifier part: shift 0x10, command 0x20, option 0x40, control 0x80.
long modifiersFromEvent(const platform::headless::Event& event);

// The key record of a key event: a one-unit string names a virtual key when the character
// table or (failing that) the key-code table has it, else it is the character; any other
// string gives neither. Modifiers: shift 1, option 2, command 4, control 8.
VstKeyCode CreateVstKeyCodeFromNSEvent(const platform::headless::Event& event);

} // namespace GUI
