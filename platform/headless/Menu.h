#pragma once

#include "Event.h"
#include "RasterImage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
namespace objc {
class Object;
class RuntimeClass;
} // namespace objc

namespace headless {

// Menus on the headless back-end: an instance of "NSMenu" (or a subclass) holds a list of items
// kept here, beside the instance, until its "dealloc". A pop-up run never blocks: it takes the
// next answer a test or tool queued (a path of item indexes through submenus, or a dismissal),
// and dismisses when none is queued. The chosen item must be enabled and pass its menu's
// "validateMenuItem:" (bool(const MenuItem*)); then its action is sent to its target with the
// item (void(const MenuItem*)). A refused or missing item ends the run as a dismissal.
//
// Main thread only.
struct MenuItem {
    std::string title;            // malformed UTF-8 shows as U+FFFD
    long tag = 0;
    int state = 0;                // 1 on (checked)
    int indentation = 0;
    bool enabled = true;
    bool separator = false;
    std::string keyEquivalent;
    std::uint64_t modifierMask = 0;   // the event modifier flags of Event.h
    double iconWidth = 0;             // 0 without an icon
    double iconHeight = 0;
    draw::RasterImage icon;           // null without one
    std::string action;               // empty: none
    objc::Object* target = nullptr;   // not retained
    objc::Object* submenu = nullptr;  // retained by the item
    std::shared_ptr<std::vector<MenuItem>> submenuItems;   // in records of runs: the submenu's items
};

// Appends item (its title made valid UTF-8; a submenu retained) and answers its index.
long menuAddItem(objc::Object* menu, MenuItem item);
void menuInsertItem(objc::Object* menu, long index, MenuItem item);
// The items of menu; empty for a menu without any.
std::vector<MenuItem>& menuItems(objc::Object* menu);
// The menu whose item holds menu as submenu; null for a root.
objc::Object* supermenu(const objc::Object* menu);

// The pop-up button cell a menu runs in.
struct PopUpCell {
    bool pullsDown = true;        // a pull-down hides its first item, the title
    long selectedItem = -1;       // the item selected when it opens; -1 none
    Rect rect;                    // in the view's coordinates
    bool altersStateOfSelectedItem = true;
    bool autoenablesItems = true;
};

// What a run was asked: the cell and the menu's items (submenus included) as they were.
struct PopUpRun {
    PopUpCell cell;
    std::vector<MenuItem> items;
    const objc::Object* view = nullptr;
    bool chose = false;
};

void queueMenuAnswer(std::vector<long> path);
void queueMenuDismissal();
// Runs menu in cell over view; true when an item was chosen.
bool runPopUpMenu(objc::Object* menu, const PopUpCell& cell, const objc::Object* view);

// What any run of menu does with a choice: path holds item indexes through submenus; its last
// item must be enabled, hold no submenu and pass its menu's "validateMenuItem:". Then the
// item's action goes to its target and the answer is true; otherwise nothing happens.
bool performMenuChoice(objc::Object* menu, const std::vector<long>& path);
// Whether item of menu can be chosen (or, holding a submenu, opened): an enabled item that is
// no separator and, without a submenu, passes the menu's "validateMenuItem:".
bool isMenuItemSelectable(objc::Object* menu, const MenuItem& item);
const std::vector<PopUpRun>& popUpRuns();
void clearPopUpRuns();

// Adds "init" and "dealloc" to the registry's "NSMenu", which keep the items.
void addMenuMethods(objc::RuntimeClass* menuClass);

} // namespace headless
} // namespace platform
