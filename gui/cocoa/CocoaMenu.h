#pragma once

namespace platform {
namespace objc {
class RuntimeClass;
}
} // namespace platform

namespace GUI {

// The menu class's methods (CocoaMenu.cpp): "initWithOptionMenu:" (Object*(COptionMenu*)) builds
// the items of an option menu and its submenus; "validateMenuItem:" refuses disabled and title
// entries; "menuItemSelected:" tells the root menu's record which menu and entry were chosen.
void addMenuMethods(platform::objc::RuntimeClass* menuClass);

} // namespace GUI
