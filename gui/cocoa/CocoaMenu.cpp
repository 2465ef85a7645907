// The option menu's native menu (NativeMenu.h) on the generated menu class: its methods
// ("initWithOptionMenu:", "validateMenuItem:", "menuItemSelected:", and the record's accessors
// "optionMenu", "selectedMenu", "selectedItem", "setSelectedMenu:", "setSelectedItem:")
// and showNSContextMenu, which runs it in a pop-up button cell over the control.
#include "NativeMenu.h"

#include "CocoaMenu.h"
#include "CocoaView.h"
#include "GenerateUniqueGUIClasses.h"
#include "SystemWindow.h"

#include "CBitmap.h"
#include "CFrame.h"
#include "COptionMenu.h"

#include "Event.h"
#include "Menu.h"
#include "Message.h"

#include <cstdint>
#include <cstdio>

namespace GUI {

namespace {

using platform::headless::MenuItem;
using platform::objc::Object;
using platform::objc::Selector;

// Looks up the "_private" ivar through the menu's own runtime class. A null menu, or a class
// without that ivar, yields null, and each accessor below then answers its default.
NSMenuPrivate* recordOf(const Object* menu)
{
    if (!menu)
        return nullptr;
    const platform::objc::Ivar* ivar = menu->getClass()->getInstanceVariable("_private");
    return ivar ? static_cast<NSMenuPrivate*>(menu->getIvar(ivar)) : nullptr;
}

// Prefixes the title with its position when mode is 2, 3 or 4, with the number padded to 1, 2 or 3
// digits. For example, mode 3, position 7 and "Cut" give "07 Cut". Any other mode, including 0 and
// 1, leaves the title bare. A null title becomes empty.
std::string numbered(long mode, long position, const char* title)
{
    static const char* const formats[] = {nullptr, nullptr, "%1d ", "%02d ", "%03d "};
    std::string out;
    if (mode >= 2 && mode <= 4) {
        char prefix[32];
        std::snprintf(prefix, sizeof prefix, formats[mode], int(position));
        out = prefix;
    }
    return out + (title ? title : "");
}

// Maps each of the four key-modifier bits of an entry to the headless layer's mask bit; any other
// bits are dropped.
std::uint64_t modifierMaskOf(long keyModifiers)
{
    std::uint64_t mask = 0;
    if (keyModifiers & kModifierShift)
        mask |= platform::headless::modifierShift;
    if (keyModifiers & kModifierCommand)
        mask |= platform::headless::modifierCommand;
    if (keyModifiers & kModifierOption)
        mask |= platform::headless::modifierOption;
    if (keyModifiers & kModifierControl)
        mask |= platform::headless::modifierControl;
    return mask;
}

// Runs the superclass's "init", gives the instance a fresh record (this option menu, no selected
// menu, item 0), then adds one native item per entry. A submenu entry recurses through this same
// selector on a new instance of the same generated class, so every menu in the tree carries the
// record that menuItemSelected: and the shared dealloc rely on.
Object* GUI_NSMenu_initWithOptionMenu(Object* self, const Selector&, COptionMenu* menu)
{
    platform::objc::RuntimeClass* generated = self->getClass();
    // The superclass is taken from the generated class captured before the call, so "init" starts
    // above this class instead of dispatching back into it.
    self = platform::objc::sendSuper<Object*()>(platform::objc::Super{self, generated->superclass()}, "init");
    if (!self)
        return nullptr;
    const platform::objc::Ivar* ivar = generated->getInstanceVariable("_private");
    // The record is made before the null check below, so a menu built from a null option menu
    // still answers the accessors. The shared dealloc in CocoaView.cpp deletes it.
    self->setIvar(ivar, new NSMenuPrivate{menu, nullptr, 0});
    if (!menu)
        return self;
    const bool multipleCheck = menu->getStyle() & kMultipleCheckStyle;
    for (long i = 0; i < menu->getNbEntries(); ++i) {
        CMenuItem* entry = menu->getEntry(i);
        MenuItem item;
        // Numbering starts at 1, so entry index 0 is shown as position 1.
        item.title = numbered(menu->getPrefixNumbers(), i + 1, entry->getTitle());
        if (entry->getSubmenu()) {
            Object* submenu = generated->createInstance();
            submenu = platform::objc::send<Object*(COptionMenu*)>(submenu, "initWithOptionMenu:", entry->getSubmenu());
            item.submenu = submenu;
        } else if (entry->isSeparator()) {
            item.separator = true;
            item.title.clear();
            platform::headless::menuAddItem(self, item);
            continue;
        } else {
            // Only plain entries get an action and target. Their tag is the entry's index in its
            // own option menu, which validateMenuItem: and menuItemSelected: map back to the
            // entry. Items without an action are skipped by showNSContextMenu when marking or
            // preselecting.
            item.action = "menuItemSelected:";
            item.indentation = entry->isTitle() ? 1 : 0;
            item.target = self;
            item.tag = i;
            // Checkmarks are set here only in multiple-check style; single check style is marked
            // later by showNSContextMenu against the control's value.
            item.state = (multipleCheck && entry->isChecked()) ? 1 : 0;
            if (const char* key = entry->getKeycode()) {
                item.keyEquivalent = key;
                item.modifierMask = modifierMaskOf(entry->getKeyModifiers());
            }
        }
        if (CBitmap* icon = entry->getIcon()) {
            item.iconWidth = double(icon->getWidth());
            item.iconHeight = double(icon->getHeight());
            item.icon = icon->createCGImage(false);
        }
        platform::headless::menuAddItem(self, item);
        if (item.submenu)
            item.submenu->release();   // the item holds it now
    }
    return self;
}

// Answers true (enabled) when there is no record, option menu or item, or when the tag names no
// entry. Only an entry flagged disabled or title is refused.
bool GUI_NSMenu_validateMenuItem(Object* self, const Selector&, const MenuItem* item)
{
    const NSMenuPrivate* record = recordOf(self);
    if (!record || !record->optionMenu || !item)
        return true;
    const CMenuItem* entry = record->optionMenu->getEntry(item->tag);
    return !(entry && (entry->getFlags() & (CMenuItem::kDisabled | CMenuItem::kTitle)));
}

COptionMenu* GUI_NSMenu_optionMenu(Object* self, const Selector&)
{
    const NSMenuPrivate* record = recordOf(self);
    return record ? record->optionMenu : nullptr;
}

COptionMenu* GUI_NSMenu_selectedMenu(Object* self, const Selector&)
{
    const NSMenuPrivate* record = recordOf(self);
    return record ? record->selectedMenu : nullptr;
}

std::int64_t GUI_NSMenu_selectedItem(Object* self, const Selector&)
{
    const NSMenuPrivate* record = recordOf(self);
    return record ? record->selectedItem : 0;
}

void GUI_NSMenu_setSelectedMenu(Object* self, const Selector&, COptionMenu* menu)
{
    if (NSMenuPrivate* record = recordOf(self))
        record->selectedMenu = menu;
}

void GUI_NSMenu_setSelectedItem(Object* self, const Selector&, std::int64_t item)
{
    if (NSMenuPrivate* record = recordOf(self))
        record->selectedItem = item;
}

// Climbs the supermenu links to the outermost menu, because showNSContextMenu reads the choice
// from the menu it created while the clicked item may sit in a submenu. The option menu recorded
// is that of the menu that received the action, so the caller learns which COptionMenu the tag
// indexes. A null item records tag 0.
void GUI_NSMenu_menuItemSelected(Object* self, const Selector&, const MenuItem* item)
{
    Object* root = self;
    while (Object* parent = platform::headless::supermenu(root))
        root = parent;
    using platform::objc::send;
    send<void(COptionMenu*)>(root, "setSelectedMenu:", send<COptionMenu*()>(self, "optionMenu"));
    send<void(std::int64_t)>(root, "setSelectedItem:", std::int64_t(item ? item->tag : 0));
}

} // namespace

// Installs eight selectors on the menu class; the dealloc that deletes the record is added
// separately through addSharedDealloc.
void addMenuMethods(platform::objc::RuntimeClass* menuClass)
{
    menuClass->addMethod("initWithOptionMenu:", &GUI_NSMenu_initWithOptionMenu);
    menuClass->addMethod("validateMenuItem:", &GUI_NSMenu_validateMenuItem);
    menuClass->addMethod("menuItemSelected:", &GUI_NSMenu_menuItemSelected);
    menuClass->addMethod("optionMenu", &GUI_NSMenu_optionMenu);
    menuClass->addMethod("selectedMenu", &GUI_NSMenu_selectedMenu);
    menuClass->addMethod("selectedItem", &GUI_NSMenu_selectedItem);
    menuClass->addMethod("setSelectedMenu:", &GUI_NSMenu_setSelectedMenu);
    menuClass->addMethod("setSelectedItem:", &GUI_NSMenu_setSelectedItem);
}

// Returns -1, with usedMenu null, when there is no menu class or frame or initialisation fails.
// Otherwise it returns the root record's selectedItem after the pop-up runs. A run that records no
// choice leaves that at its initial 0 and the selected menu null.
long showNSContextMenu(COptionMenu* menu, COptionMenu** usedMenu)
{
    if (usedMenu)
        *usedMenu = nullptr;
    platform::objc::RuntimeClass* menuClass = gGenerateUniqueGUIClasses.menuClass();
    CFrame* frame = menu ? menu->getFrame() : nullptr;
    if (!menuClass || !frame)
        return -1;
    Object* native = platform::objc::send<Object*(COptionMenu*)>(menuClass->createInstance(), "initWithOptionMenu:", menu);
    if (!native)
        return -1;

    const CRect& size = menu->getViewSize();
    CPoint topLeft(size.left, size.top);
    menu->localToFrame(topLeft);
    const bool popUp = menu->getStyle() & kPopupStyle;
    const long value = CControl::truncateToLong(menu->getValue());
    // In pull-down mode a blank item goes first; its empty action keeps it out of the marking and
    // preselection below.
    if (!popUp)
        platform::headless::menuInsertItem(native, 0, MenuItem{});
    auto& items = platform::headless::menuItems(native);
    // In single check style, the actionable top-level item whose tag equals the truncated control
    // value is marked, so separators and submenu holders never are.
    if (!(menu->getStyle() & kMultipleCheckStyle) && (menu->getStyle() & kCheckStyle))
        for (MenuItem& item : items)
            if (!item.action.empty() && item.tag == value)
                item.state = 1;

    platform::headless::PopUpCell cell;
    cell.pullsDown = !popUp;
    cell.altersStateOfSelectedItem = false;
    cell.autoenablesItems = false;
    cell.rect = {double(topLeft.h), double(topLeft.v), double(size.width()), double(size.height())};
    // In pop-up mode the cell opens on the first actionable item whose tag matches the value;
    // without a match, selectedItem is left unassigned.
    if (popUp)
        for (long i = 0; i < long(items.size()); ++i)
            if (!items[std::size_t(i)].action.empty() && items[std::size_t(i)].tag == value) {
                cell.selectedItem = i;
                break;
            }
    // The choice comes back only through menuItemSelected: writing the root record, which is read
    // right after.
    runSystemPopUpMenu(native, cell, static_cast<const Object*>(frame->getNativeView()));

    const long chosen = long(platform::objc::send<std::int64_t()>(native, "selectedItem"));
    if (usedMenu)
        *usedMenu = platform::objc::send<COptionMenu*()>(native, "selectedMenu");
    // The record is read before this release, because the shared dealloc deletes it.
    native->release();
    return chosen;
}

} // namespace GUI
