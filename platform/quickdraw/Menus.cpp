// The small Menu Manager of pop-up menus.

#include "PortState.h"

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

// Menu record created by NewMenu. Callers number items from 1, but items stores them from 0.
// refCons keeps entry 0 for the menu and one entry per item, and it grows with items in
// AppendMenuItemText.
struct OpaqueMenuRef {
    int16_t id = 0;
    std::string title;
    std::vector<std::string> items;
    std::vector<intptr_t> refCons{0};   // item 0 is the menu's
    // Optional callback. When set, PopUpMenuSelect sends it a size message and then a pop-up
    // message.
    MenuDefProcPtr definition = nullptr;
    int16_t width = 0;
    int16_t height = 0;
};

namespace {

// Process-wide state for every menu call: the inserted list that GetMenuHandle searches, a FIFO of
// scripted choices that PopUpMenuSelect consumes, the system menu font, the screen, the rectangle
// of the last pop-up and a count of pop-ups.
struct MenuState {
    std::vector<MenuRef> inserted;
    std::deque<int16_t> choices;
    int16_t fontFamily = 0;
    int16_t fontSize = 12;
    // Rect order is top, left, bottom, right, so this screen is 1280 wide and 1024 high.
    Rect screen{0, 0, 1024, 1280};
    Rect lastMenu{0, 0, 0, 0};
    int32_t popUps = 0;
};

MenuState& menus()
{
    // A function-local static, so the state is built on first use.
    static MenuState state;
    return state;
}

} // namespace

// The title is a Pascal string: byte 0 holds the length and the text follows it. A null title
// leaves the title empty. The caller owns the menu until DisposeMenu.
MenuRef NewMenu(int16_t menuID, ConstStr255Param title)
{
    auto* menu = new OpaqueMenuRef;
    menu->id = menuID;
    if (title)
        menu->title.assign(reinterpret_cast<const char*>(title + 1), title[0]);
    return menu;
}

void DisposeMenu(MenuRef menu)
{
    if (!menu)
        return;
    auto& inserted = menus().inserted;
    // The menu leaves the inserted list before it is freed, so GetMenuHandle cannot hand out the
    // deleted pointer.
    inserted.erase(std::remove(inserted.begin(), inserted.end(), menu), inserted.end());
    delete menu;
}

void AppendMenuItemText(MenuRef menu, ConstStr255Param text)
{
    if (!menu || !text)
        return;
    menu->items.emplace_back(reinterpret_cast<const char*>(text + 1), text[0]);
    menu->refCons.push_back(0);
}

int16_t CountMenuItems(MenuRef menu)
{
    return menu ? int16_t(menu->items.size()) : 0;
}

// The length byte is zeroed first, so a null menu or an item outside 1..count answers an empty
// string. Text longer than 255 bytes is cut to 255.
void GetMenuItemText(MenuRef menu, int16_t item, Str255 text)
{
    text[0] = 0;
    if (!menu || item < 1 || size_t(item) > menu->items.size())
        return;
    const std::string& s = menu->items[size_t(item - 1)];
    text[0] = uint8_t(std::min<size_t>(s.size(), 255));
    std::copy_n(s.data(), text[0], text + 1);
}

int16_t GetMenuID(MenuRef menu)
{
    return menu ? menu->id : 0;
}

// Index 0 addresses the menu and 1..n address the items. Indexes out of range are ignored.
void SetMenuItemRefCon(MenuRef menu, int16_t item, intptr_t refCon)
{
    if (menu && item >= 0 && size_t(item) < menu->refCons.size())
        menu->refCons[size_t(item)] = refCon;
}

intptr_t GetMenuItemRefCon(MenuRef menu, int16_t item)
{
    return menu && item >= 0 && size_t(item) < menu->refCons.size() ? menu->refCons[size_t(item)] : 0;
}

void SetMenuDefinition(MenuRef menu, MenuDefProcPtr definition)
{
    if (menu)
        menu->definition = definition;
}

void SetMenuWidth(MenuRef menu, int16_t width)
{
    if (menu)
        menu->width = width;
}

void SetMenuHeight(MenuRef menu, int16_t height)
{
    if (menu)
        menu->height = height;
}

int16_t GetMenuWidth(MenuRef menu)
{
    return menu ? menu->width : 0;
}

int16_t GetMenuHeight(MenuRef menu)
{
    return menu ? menu->height : 0;
}

// The second argument is ignored. Menus are appended, and a menu already in the list is not added
// twice.
void InsertMenu(MenuRef menu, int16_t)
{
    if (menu && std::find(menus().inserted.begin(), menus().inserted.end(), menu) == menus().inserted.end())
        menus().inserted.push_back(menu);
}

void DeleteMenu(int16_t menuID)
{
    auto& inserted = menus().inserted;
    // Drops every inserted menu with this ID without freeing it.
    inserted.erase(std::remove_if(inserted.begin(), inserted.end(), [menuID](MenuRef m) { return m->id == menuID; }),
                   inserted.end());
}

MenuRef GetMenuHandle(int16_t menuID)
{
    // Answers the first match in insertion order.
    for (MenuRef menu : menus().inserted)
        if (menu->id == menuID)
            return menu;
    return nullptr;
}

int32_t PopUpMenuSelect(MenuRef menu, int16_t top, int16_t left, int16_t popUpItem)
{
    if (!menu)
        return 0;
    ++menus().popUps;
    // Starts as an empty rectangle at the requested point. Without a definition, this is what is
    // recorded.
    Rect rect{top, left, top, left};
    if (menu->definition) {
        int16_t item = popUpItem;
        menu->definition(kMenuSizeMsg, menu, &rect, Point{top, left}, &item);
        // The pop-up rectangle comes from the menu's width and height, which the size message can
        // set through SetMenuWidth and SetMenuHeight.
        rect = {top, left, int16_t(top + menu->height), int16_t(left + menu->width)};
        // Resets the item so the pop-up message sees the requested item whatever the size message
        // wrote.
        item = popUpItem;
        menu->definition(kMenuPopUpMsg, menu, &rect, Point{top, left}, &item);
    }
    menus().lastMenu = rect;
    if (menus().choices.empty())
        return 0;
    const int16_t choice = menus().choices.front();
    menus().choices.pop_front();
    // Packs the menu ID into the high 16 bits and the item into the low 16 bits: ID 128 and choice
    // 3 give 0x00800003. A choice of 0 or less is still consumed but answers 0.
    return choice > 0 ? int32_t((uint32_t(uint16_t(menu->id)) << 16) | uint16_t(choice)) : 0;
}

void GetSystemMenuFont(int16_t* family, int16_t* size)
{
    *family = menus().fontFamily;
    *size = menus().fontSize;
}

void SetSystemMenuFont(int16_t family, int16_t size)
{
    menus().fontFamily = family;
    menus().fontSize = size;
}

void GetScreenBounds(Rect* bounds)
{
    *bounds = menus().screen;
}

void QDSetScreenBounds(const Rect* bounds)
{
    if (bounds)
        menus().screen = *bounds;
}

void QDQueueMenuChoice(int16_t item)
{
    // Queue choices before calling PopUpMenuSelect. Each call takes one, oldest first.
    menus().choices.push_back(item);
}

int32_t QDPopUpCount(void)
{
    return menus().popUps;
}

void QDLastMenuRect(Rect* rect)
{
    *rect = menus().lastMenu;
}
