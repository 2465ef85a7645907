/*
 * Keeps each menu's items in a map keyed by the instance; any accessor creates the entry and
 * dealloc erases it. Added items get a valid UTF-8 title and a retained submenu linked back to its
 * supermenu. A pop-up run snapshots the whole item tree, takes the front queued answer or
 * dismisses, and resolves the path through performMenuChoice before recording the run.
 */
#include "Menu.h"

#include "ClassRegistry.h"
#include "Message.h"
#include "Utf8Text.h"

#include <deque>
#include <map>

namespace platform {
namespace headless {

namespace {

using objc::Object;

struct MenuState {
    std::vector<MenuItem> items;
    Object* supermenu = nullptr;
};

std::map<const Object*, MenuState>& menus()
{
    static std::map<const Object*, MenuState> states;
    return states;
}

// A default Answer is a dismissal; queueMenuDismissal pushes exactly that.
struct Answer {
    bool dismiss = true;
    std::vector<long> path;
};

std::deque<Answer>& answers()
{
    static std::deque<Answer> queue;
    return queue;
}

std::vector<PopUpRun>& runs()
{
    static std::vector<PopUpRun> list;
    return list;
}

// The retain here is matched by the release in menuDealloc; the submenu's supermenu link points at
// whichever menu added it last.
MenuItem prepared(Object* menu, MenuItem item)
{
    item.title = draw::replaceMalformedUtf8(item.title);
    if (item.submenu) {
        item.submenu->retain();
        menus()[item.submenu].supermenu = menu;
    }
    return item;
}

// Fills submenuItems recursively from each submenu's current items, so a recorded run keeps the
// tree as it was when the run started.
std::vector<MenuItem> snapshot(const std::vector<MenuItem>& items)
{
    std::vector<MenuItem> copy = items;
    for (MenuItem& item : copy)
        if (item.submenu)
            item.submenuItems = std::make_shared<std::vector<MenuItem>>(snapshot(menuItems(item.submenu)));
    return copy;
}

Object* menuInit(Object* self, const objc::Selector&)
{
    // Makes an empty entry so the menu has state before any item is added.
    menus()[self];
    return self;
}

void menuDealloc(Object* self, const objc::Selector&)
{
    auto found = menus().find(self);
    if (found != menus().end()) {
        std::vector<MenuItem> items;
        // Items are moved out and the entry erased before any release, since a release may run a
        // submenu's dealloc, which changes the same map and would invalidate found.
        items.swap(found->second.items);
        menus().erase(found);
        for (MenuItem& item : items)
            if (item.submenu)
                item.submenu->release();
    }
    // Walks up to the registry's "NSMenu" so dealloc goes on to its superclass even from a
    // subclass.
    objc::RuntimeClass* base = self->getClass();
    while (base && base->name() != "NSMenu")
        base = base->superclass();
    if (base)
        objc::sendSuper<void()>(objc::Super{self, base->superclass()}, "dealloc");
}

} // namespace

long menuAddItem(Object* menu, MenuItem item)
{
    auto& items = menus()[menu].items;
    items.push_back(prepared(menu, std::move(item)));
    return long(items.size()) - 1;
}

void menuInsertItem(Object* menu, long index, MenuItem item)
{
    auto& items = menus()[menu].items;
    // An index out of range appends: with three items, -1 or 7 inserts at 3.
    const long at = index < 0 || index > long(items.size()) ? long(items.size()) : index;
    items.insert(items.begin() + at, prepared(menu, std::move(item)));
}

std::vector<MenuItem>& menuItems(Object* menu)
{
    return menus()[menu].items;
}

Object* supermenu(const Object* menu)
{
    auto found = menus().find(menu);
    return found == menus().end() ? nullptr : found->second.supermenu;
}

void queueMenuAnswer(std::vector<long> path)
{
    answers().push_back(Answer{false, std::move(path)});
}

void queueMenuDismissal()
{
    answers().push_back(Answer{});
}

bool runPopUpMenu(Object* menu, const PopUpCell& cell, const Object* view)
{
    PopUpRun run{cell, snapshot(menuItems(menu)), view, false};
    Answer answer;
    // With an empty queue the default Answer dismisses, so the run reports no choice.
    if (!answers().empty()) {
        answer = answers().front();
        answers().pop_front();
    }
    run.chose = !answer.dismiss && performMenuChoice(menu, answer.path);
    runs().push_back(std::move(run));
    return runs().back().chose;
}

bool isMenuItemSelectable(Object* menu, const MenuItem& item)
{
    if (!item.enabled || item.separator)
        return false;
    if (item.submenu)
        return true;
    // A menu without "validateMenuItem:" accepts every enabled item.
    return !objc::respondsToSelector(menu, "validateMenuItem:") ||
           objc::send<bool(const MenuItem*)>(menu, "validateMenuItem:", &item);
}

bool performMenuChoice(Object* menu, const std::vector<long>& path)
{
    Object* current = menu;
    const MenuItem* chosen = nullptr;
    // Every step but the last descends into the item's submenu, and a null submenu ends the loop
    // with nothing chosen; path {1, 0} picks item 0 of item 1's submenu.
    for (std::size_t step = 0; step < path.size() && current; ++step) {
        const auto& items = menuItems(current);
        const long index = path[step];
        // An index out of range ends the walk with no choice.
        if (index < 0 || index >= long(items.size()))
            break;
        const MenuItem& item = items[std::size_t(index)];
        if (step + 1 < path.size()) {
            current = item.submenu;
            continue;
        }
        if (!item.submenu && isMenuItemSelectable(current, item))
            chosen = &item;
    }
    if (!chosen || !chosen->target || chosen->action.empty())
        return false;
    const MenuItem copy = *chosen;   // the action may change the menu
    objc::send<void(const MenuItem*)>(copy.target, copy.action, &copy);
    return true;
}

const std::vector<PopUpRun>& popUpRuns()
{
    return runs();
}

void clearPopUpRuns()
{
    runs().clear();
}

void addMenuMethods(objc::RuntimeClass* menuClass)
{
    menuClass->addMethod("init", &menuInit);
    menuClass->addMethod("dealloc", &menuDealloc);
}

} // namespace headless
} // namespace platform
