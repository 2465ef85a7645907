#pragma once

#include "MenuModel.h"

#include <functional>
#include <vector>

#include <xcb/xcb.h>

namespace platform {
namespace x11 {

class Connection;

// What the menu's modal loop leaves to its caller: events for windows that are not the menu's
// (the plug-in's views repaint on Expose), and the caller's idle between events (the run loop's
// timers, the views shown), which answers how many milliseconds it can wait (-1: no limit).
struct MenuLoopHooks {
    std::function<void(const xcb_generic_event_t*)> otherEvent;
    std::function<int()> idle;
};

// Runs model as a menu on connection, modally, until an entry is chosen or the menu is
// dismissed; answers the path of entry indexes through the submenus to the chosen entry, empty
// for a dismissal.
//
// The menu opens on the monitor under the pointer (RandR monitors, else the screen), as the
// request's kind places it, moved onto the monitor; one taller than the monitor scrolls. For its
// life the pointer and keyboard are grabbed (a grab another client holds for longer than a short
// retry dismisses at once). Mouse: hover highlights and opens a submenu after a short rest, a
// click opens one at once or chooses; clicks on separators, disabled and title entries do
// nothing; a click outside, or the server ending the grab or the connection, dismisses. The
// press that opened the menu leaves it open unless its release comes over an entry after the
// pointer moved there. Keys: Up, Down, Home, End among the selectable entries; Right and Return
// open a submenu, Left and Escape close one level (Escape on the first dismisses), Return and
// space choose. GUI thread only.
std::vector<int> runMenu(Connection& connection, const MenuModel& model, const MenuRequest& request,
                         const MenuLoopHooks& hooks);

} // namespace x11
} // namespace platform
