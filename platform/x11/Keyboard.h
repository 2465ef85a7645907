#pragma once

#include "EventTables.h"

#include <cstdint>
#include <string>

struct xkb_context;
struct xkb_compose_table;
struct xkb_compose_state;
struct xkb_keymap;
struct xkb_state;
typedef struct xcb_connection_t xcb_connection_t;
#include <xcb/xcb.h>

namespace platform {
namespace x11 {

// The core keyboard's keymap through xkbcommon-x11, rebuilt when the server says the mapping
// changed. A key is read two ways: for the views' key records with the group and Shift (and
// Lock) of the event's state and no other modifier, so that it gives the character Shift alone
// gives it; for typing with every modifier of the event's state, so that AltGr (ISO level 3)
// and NumLock choose their levels. GUI thread only.
class Keyboard {
public:
    // Sets up the XKB extension on connection and asks for its mapping events. Without the
    // extension the keyboard gives no characters (ready() is false).
    explicit Keyboard(xcb_connection_t* connection);
    ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    bool ready() const { return state_ != nullptr; }

    // The keysym of an X key code in the event's group, Shift and Lock; 0 when unknown.
    std::uint32_t keysym(std::uint8_t keycode, std::uint16_t xState);
    // The keysym a key types in the event's whole state (group and every modifier); 0 when
    // unknown.
    std::uint32_t typingKeysym(std::uint8_t keycode, std::uint16_t xState);

    // The text a key press types (UTF-8) in the event's whole state, through the compose table
    // of the user's locale (a UTF-8 one when the locale is C or unset): empty while a dead key
    // or compose sequence is under way, for a cancelled sequence and for keys that type no
    // printable character.
    std::string typedText(std::uint8_t keycode, std::uint16_t xState);
    // Forgets a sequence under way (the field that got its first keys closed).
    void resetCompose();

    // True when event was a mapping change for the keyboard (the keymap is rebuilt then).
    bool handleEvent(const xcb_generic_event_t* event);

private:
    void load();
    std::uint32_t symIn(std::uint8_t keycode, std::uint16_t modifiers, std::uint16_t xState);

    xcb_connection_t* connection_;
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
    xkb_compose_table* composeTable_ = nullptr;
    xkb_compose_state* compose_ = nullptr;
    std::int32_t deviceId_ = -1;
    std::uint8_t xkbEventBase_ = 0;
};

} // namespace x11
} // namespace platform
