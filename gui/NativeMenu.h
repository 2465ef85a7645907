#pragma once

// The platform's pop-up menu for an option menu. Each build links one definition: the native
// layer's, else NativeMenuNone.cpp (no menu: nothing is chosen). GUI thread only.
namespace GUI {

class COptionMenu;

// Runs menu's native menu (its submenus too) modally over the control; answers the index chosen
// (negative when nothing was) and writes the menu it was chosen in to usedMenu (null for none).
long showNSContextMenu(COptionMenu* menu, COptionMenu** usedMenu);

} // namespace GUI
