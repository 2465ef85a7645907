/*
 * Builds an xkbcommon keymap and state for the core keyboard device, plus a compose state from the
 * locale's table, and turns key codes and X event states into keysyms and typed UTF-8 text. The
 * constructor returns before load() when the extension, context or device id cannot be had, so
 * state_ stays null and ready() is false. load() swaps in a new keymap and state only when both
 * build, and handleEvent calls it again on keyboard mapping changes. keysym and typingKeysym both
 * go through symIn, which overwrites the shared state's mask on each call. typedText's compose
 * state carries over between calls until a sequence ends or resetCompose runs.
 */
#include "Keyboard.h"

#include <xcb/xcb.h>
// xcb's XKB header names a field "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <cstring>

namespace platform {
namespace x11 {

namespace {

// The locale whose compose table applies: the environment's, as setlocale would choose it, with
// C and POSIX (whose tables know no UTF-8) taken as C.UTF-8.
std::string composeLocale()
{
    // The first of these that is set and non-empty decides, so LC_ALL=de_DE.UTF-8 wins over LANG.
    // A set C or POSIX stops the search and falls to C.UTF-8 rather than trying the next variable.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            if (!std::strcmp(value, "C") || !std::strcmp(value, "POSIX"))
                break;
            return value;
        }
    }
    // Also reached when none of the three is set, or all are empty.
    return "C.UTF-8";
}

} // namespace

Keyboard::Keyboard(xcb_connection_t* connection) : connection_(connection)
{
    std::uint8_t firstError = 0;
    if (!xkb_x11_setup_xkb_extension(connection_, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &xkbEventBase_,
                                     &firstError))
        return;
    context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    // load() needs a valid device id; a negative one means the core keyboard has none.
    deviceId_ = xkb_x11_get_core_keyboard_device_id(connection_);
    if (!context_ || deviceId_ < 0)
        return;

    // New-keyboard and map notices are what handleEvent rebuilds on. mapParts is given as both the
    // affect and detail masks, so a change in any of these parts is reported.
    const std::uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
    const std::uint16_t mapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
                                   XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS |
                                   XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_VIRTUAL_MODS |
                                   XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
    xcb_xkb_select_events_details_t details{};
    details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
    xcb_xkb_select_events_aux(connection_, xcb_xkb_device_spec_t(deviceId_), events, 0, 0, mapParts, mapParts,
                              &details);
    load();
    // When the user's locale has no table, C.UTF-8 is tried. If that also fails, compose_ stays
    // null and typedText skips composing.
    composeTable_ = xkb_compose_table_new_from_locale(context_, composeLocale().c_str(), XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (!composeTable_)
        composeTable_ = xkb_compose_table_new_from_locale(context_, "C.UTF-8", XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (composeTable_)
        compose_ = xkb_compose_state_new(composeTable_, XKB_COMPOSE_STATE_NO_FLAGS);
}


Keyboard::~Keyboard()
{
    xkb_compose_state_unref(compose_);
    xkb_compose_table_unref(composeTable_);
    xkb_state_unref(state_);
    xkb_keymap_unref(keymap_);
    xkb_context_unref(context_);
}

void Keyboard::load()
{
    xkb_keymap* keymap = xkb_x11_keymap_new_from_device(context_, connection_, deviceId_, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap)
        return;   // the old keymap stays
    xkb_state* state = xkb_state_new(keymap);
    if (!state) {
        xkb_keymap_unref(keymap);
        return;
    }
    // The old objects are released only once both new ones exist, so a failure above keeps keymap_
    // and state_ paired and usable.
    xkb_state_unref(state_);
    xkb_keymap_unref(keymap_);
    keymap_ = keymap;
    state_ = state;
}

// X's core modifier bits are xkbcommon's real modifiers 0-7 in the same order; the group sits
// in bits 13 and 14.
std::uint32_t Keyboard::symIn(std::uint8_t keycode, std::uint16_t modifiers, std::uint16_t xState)
{
    if (!state_)
        return 0;
    // For example, state 0x2001 gives group 1 (bit 13) with Shift (bit 0).
    const xkb_layout_index_t group = (xState >> 13) & 3;
    // The masked bits become the depressed modifiers and the group the locked layout. Latched and
    // locked modifiers are zeroed, which replaces whatever the previous lookup set.
    xkb_state_update_mask(state_, xState & modifiers, 0, 0, 0, 0, group);
    return xkb_state_key_get_one_sym(state_, keycode);
}

std::uint32_t Keyboard::keysym(std::uint8_t keycode, std::uint16_t xState)
{
    // Only Shift (1) and Lock (2) survive. With Control also held, state 0x0005 reads as Shift
    // alone.
    return symIn(keycode, XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_LOCK, xState);
}

std::uint32_t Keyboard::typingKeysym(std::uint8_t keycode, std::uint16_t xState)
{
    // 0xff keeps all eight core modifier bits, so every Mod bit takes part in choosing the level.
    return symIn(keycode, 0xff, xState);
}

std::string Keyboard::typedText(std::uint8_t keycode, std::uint16_t xState)
{
    const xkb_keysym_t sym = typingKeysym(keycode, xState);
    if (!sym)
        return {};
    char buffer[64] = {};
    // Only an accepted feed has a status worth reading. A keysym the compose state ignores falls
    // through to its plain text.
    if (compose_ && xkb_compose_state_feed(compose_, sym) == XKB_COMPOSE_FEED_ACCEPTED) {
        switch (xkb_compose_state_get_status(compose_)) {
        case XKB_COMPOSE_COMPOSING:
            return {};
        case XKB_COMPOSE_CANCELLED:
            xkb_compose_state_reset(compose_);
            return {};
        case XKB_COMPOSE_COMPOSED:
            // The text is copied out before the reset, which readies the state for the next key.
            xkb_compose_state_get_utf8(compose_, buffer, sizeof buffer);
            xkb_compose_state_reset(compose_);
            return buffer;
        // The key is part of no sequence, so it types itself.
        case XKB_COMPOSE_NOTHING:
            break;
        }
    }
    // A keysym with no character leaves buffer[0] zero, and the test below then rejects it as a
    // control character.
    xkb_keysym_to_utf8(sym, buffer, sizeof buffer);
    const auto first = static_cast<unsigned char>(buffer[0]);
    if (first < 0x20 || first == 0x7f)
        return {};   // control characters are no typing
    return buffer;
}

void Keyboard::resetCompose()
{
    if (compose_)
        xkb_compose_state_reset(compose_);
}

bool Keyboard::handleEvent(const xcb_generic_event_t* event)
{
    // The top bit only marks events sent by another client; masking it lets those match too.
    const std::uint8_t type = event->response_type & 0x7f;
    bool changed = false;
    if (type == XCB_MAPPING_NOTIFY) {
        // Only keyboard mapping changes rebuild; pointer and modifier mapping notices give false.
        changed = reinterpret_cast<const xcb_mapping_notify_event_t*>(event)->request == XCB_MAPPING_KEYBOARD;
    } else if (xkbEventBase_ && type == xkbEventBase_) {
        // Every XKB event carries its own kind in the byte after the response type.
        const std::uint8_t xkbType = reinterpret_cast<const std::uint8_t*>(event)[1];
        changed = xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY || xkbType == XCB_XKB_MAP_NOTIFY;
        // Other XKB events still return true without a rebuild, so the caller treats them as
        // handled here.
        if (!changed)
            return true;
    }
    // A null context_ means XKB never came up, so there is nothing to rebuild with.
    if (changed && context_)
        load();
    return changed;
}

} // namespace x11
} // namespace platform
