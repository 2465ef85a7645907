#pragma once

namespace platform {
namespace objc {
class RuntimeClass;
}
} // namespace platform

namespace GUI {

// The menu class's methods (CocoaMenu.cpp): "initWithOptionMenu:" (Object*(COptionMenu*)) builds
// the items of an option menu and its submenus; "validateMenuItem:" refuses disabled and title
// entries; "menuItemSelected:" tells the root menu which menu and entry were chosen through its
// "setSelectedMenu:" (COptionMenu*) and "setSelectedItem:" (int64_t); "optionMenu",
// "selectedMenu" and "selectedItem" read the record (null or 0 without one).
void addMenuMethods(platform::objc::RuntimeClass* menuClass);

} // namespace GUI
