#pragma once

#include <string>

namespace platform {
namespace objc {
class Object;
}
namespace headless {
struct PopUpCell;
}

namespace x11 {

// Runs a menu of the headless back-end (platform/headless/Menu.h) in X menu windows over the
// cell's rectangle in view, which must be shown in an X window (X11Windows.h): a pull-down
// opens under it without its first item (the hidden title), a pop-up with the cell's selected
// item over it. Entries show what the items hold (titles, check states, icons, indentation,
// key equivalents as "Ctrl+Shift+S", submenus); items that are disabled or that the menu's
// "validateMenuItem:" refuses are greyed and cannot be chosen. A choice is performed as the
// headless runs perform theirs (the item's action to its target); answers whether one was.
// The font is the toolkit's system font, by name and size in pixels. GUI thread only.
bool runPopUpMenu(objc::Object* menu, const headless::PopUpCell& cell, const objc::Object* view,
                  const std::string& fontName, double fontSize);

} // namespace x11
} // namespace platform
