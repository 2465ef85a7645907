/*
 * Maps native mouse and key events onto the toolkit's button masks, modifier masks and key
 * records. A key event goes through two lookup tables. The table keyed by the character produced
 * is tried first, then a keypad table keyed by hardware key code.
 */
#include "CocoaEvents.h"

#include "MouseEvents.h"

#include <cstdint>

namespace GUI {

namespace {

using platform::headless::Event;

// Virtual keys named by the character a key produces; 0 for none.
std::uint8_t virtForCharacter(char16_t c)
{
    // The function-key characters are contiguous, so 0xF706 gives 40 + 2 = 42, F3.
    if (c >= 0xF704 && c <= 0xF70F)
        return std::uint8_t(40 + (c - 0xF704));   // F1 .. F12
    switch (c) {
    case 8:
    case 127:
        return 1;   // back space
    case 9:
    case 25:
        return 2;   // tab, back-tab
    case 13:
        return 4;   // return
    case 27:
        return 6;   // escape
    case 32:
        return 7;   // space
    case 0xF700:
        return 12;  // up
    case 0xF701:
        return 14;  // down
    case 0xF702:
        return 11;  // left
    case 0xF703:
        return 13;  // right
    case 0xF727:
        return 21;  // insert
    case 0xF728:
        return 22;  // forward delete
    case 0xF729:
        return 10;  // home
    case 0xF72B:
        return 9;   // end
    case 0xF72C:
        return 15;  // page up
    case 0xF72D:
        return 16;  // page down
    case 0xF730:
        return 5;   // pause
    case 0xF738:
        return 18;  // print
    case 0xF739:
        return 3;   // clear
    case 0xF740:
        return 8;   // next
    case 0xF741:
        return 17;  // select
    case 0xF746:
        return 23;  // help
    default:
        return 0;
    }
}

// Virtual keys of the keypad, named by the hardware key code; 0 for none.
std::uint8_t virtForKeyCode(std::uint16_t k)
{
    // Keypad 0 to 7 have contiguous codes 0x52..0x59, so 0x57 gives 24 + 5 = 29. Keypad 8 and 9
    // sit apart at 0x5B and 0x5C and are listed below.
    if (k >= 0x52 && k <= 0x59)
        return std::uint8_t(24 + (k - 0x52));   // keypad 0 .. 7
    switch (k) {
    case 0x41:
        return 38;  // decimal point
    case 0x43:
        return 34;  // multiply
    case 0x45:
        return 35;  // add
    case 0x4B:
        return 39;  // divide
    case 0x4C:
        return 19;  // enter
    case 0x4E:
        return 37;  // subtract
    case 0x5B:
        return 32;  // keypad 8
    case 0x5C:
        return 33;  // keypad 9
    default:
        return 0;
    }
}

} // namespace

long buttonsFromEvent(const Event& event)
{
    // A plain move reports no buttons, whatever button number it carries.
    if (event.type == platform::headless::EventType::mouseMoved)
        return 0;
    switch (event.buttonNumber) {
    case 0:
        return kButtonLeft;
    case 1:
        return kButtonRight;
    case 2:
        return kButtonMiddle;
    case 3:
        return kButtonFourth;
    case 4:
        return kButtonFifth;
    default:
        return 0;
    }
}

long modifiersFromEvent(const Event& event)
{
    long buttons = 0;
    if (event.modifierFlags & platform::headless::modifierShift)
        buttons |= kModifierShift;
    if (event.modifierFlags & platform::headless::modifierCommand)
        buttons |= kModifierCommand;
    if (event.modifierFlags & platform::headless::modifierOption)
        buttons |= kModifierOption;
    if (event.modifierFlags & platform::headless::modifierControl)
        buttons |= kModifierControl;
    return buttons;
}

VstKeyCode CreateVstKeyCodeFromNSEvent(const Event& event)
{
    VstKeyCode key{0, 0, 0};
    if (event.charactersIgnoringModifiers.size() == 1) {
        const char16_t c = event.charactersIgnoringModifiers[0];
        // A character the first table lacks, such as a digit, still becomes a keypad key when the
        // key code is a keypad one. For example, "5" with key code 0x57 gives virt 29, while with
        // any other key code it stays the character '5'.
        if (const std::uint8_t virt = virtForCharacter(c))
            key.virt = virt;
        else if (const std::uint8_t keypad = virtForKeyCode(event.keyCode))
            key.virt = keypad;
        else
            key.character = c;
    }
    // These bits follow the key record's own order, option 2 before command 4, unlike the masks of
    // modifiersFromEvent.
    if (event.modifierFlags & platform::headless::modifierShift)
        key.modifier |= 1;
    if (event.modifierFlags & platform::headless::modifierOption)
        key.modifier |= 2;
    if (event.modifierFlags & platform::headless::modifierCommand)
        key.modifier |= 4;
    if (event.modifierFlags & platform::headless::modifierControl)
        key.modifier |= 8;
    return key;
}

} // namespace GUI
