// Menus and the scripted pop-up, help tags, drags and pasteboards, the US keyboard layout, theme
// cursors, Gestalt's system version and the double-click time.

#include "CarbonState.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>

// Keeps menus in a process-wide list searched by ID and records every pop-up: the count, a text
// description, and the rectangle a menu definition chose. PopUpMenuSelect is answered by the
// on-screen menu when the window is shown, otherwise by the front queued scripted path, and
// otherwise dismissed. Help tags, tracked drags, the theme cursor, the system version and the
// double-click time are module state that the test calls read and CarbonResetRecords restores. A
// drag owns a reference-counted pasteboard of items holding typed flavors; TrackDrag copies those
// items, so the record outlives the drag. KeyTranslate reads one fixed US table.
struct OpaquePasteboardRef {
    struct Flavor {
        OSType type = 0;
        std::vector<uint8_t> bytes;
        FlavorFlags flags = 0;
    };
    struct Item {
        std::vector<Flavor> flavors;
        // Set by SetDragItemBounds; stays empty otherwise.
        Rect bounds{};
    };
    // Starts at 1 for the creator; CarbonNewIncomingDrag adds one, and DisposeDrag and
    // CarbonReleasePasteboard each drop one, deleting the pasteboard at zero.
    long references = 1;
    std::vector<Item> items;
};

struct OpaqueDragRef {
    PasteboardRef pasteboard = nullptr;   // incoming drags: the source's; outgoing: the items added
    // Global coordinates; Point holds v before h.
    Point mouse{};
};

struct OpaqueKeyboardLayoutRef {
    // Only the address of the single instance matters; KLGetCurrentKeyboardLayout answers it.
    int unused = 0;
};

namespace {

// Kept in InsertMenu order; GetMenuHandle answers the first menu with a matching ID.
std::vector<MenuRef> menuList;
// UniqueID increments before answering, so the first ID it hands out is 1001.
MenuID lastUniqueId = 1000;
// Each PopUpMenuSelect that is not answered on the display takes the front path.
std::deque<std::vector<int16_t>> menuChoices;
int32_t popUpCount = 0;
std::string lastPopUp;
Rect lastMenuRect{};
int16_t menuFontFamily = 0;
int16_t menuFontSize = 12;
// Rect is top, left, bottom, right, so this is a screen 1280 wide and 1024 tall.
constexpr Rect screenBounds{0, 0, 1024, 1280};

bool tagShown = false;
std::string tagText;
Rect tagRect{};
int32_t tagShows = 0;
int32_t tagHides = 0;

// A copy of the items at TrackDrag time, unaffected by later changes to the drag or its disposal.
struct TrackedDrag {
    std::vector<OpaquePasteboardRef::Item> items;
};
std::vector<TrackedDrag> trackedDrags;

ThemeCursor themeCursor = 0;
int32_t systemVersion = 0x1049;
UInt32 doubleClickTicks = 30;
OpaqueKeyboardLayoutRef usLayout;
// KeyTranslate only checks that it gets a non-null pointer and never reads these bytes.
const char usLayoutData[] = "US";

// Items are 1-based; index 0 and indexes past the end answer null.
OpaqueMenuRef::Item* itemOf(MenuRef menu, MenuItemIndex item)
{
    if (!menu || item < 1 || item > menu->items.size())
        return nullptr;
    return &menu->items[item - 1];
}

// Submenus are found by ID in the menu list, so one that was never inserted adds no lines. The
// guard stops at 16 levels, which ends a menu that is its own submenu. A line longer than the
// buffer is cut by snprintf, and a command is shown only as its low byte.
void describe(MenuRef menu, int depth, std::string& out, int guard)
{
    if (!menu || guard > 16)
        return;
    for (const auto& item : menu->items) {
        char line[512];
        std::snprintf(line, sizeof line, "%*s%s|attrs=%x|mark=%d|cmd=%c|mods=%x|icon=%d\n", depth * 2, "",
                      item.title.c_str(), unsigned(item.attributes), item.checked ? 1 : 0,
                      item.command ? char(item.command) : '-', unsigned(item.modifiers), item.icon ? 1 : 0);
        out += line;
        if (item.submenu)
            describe(GetMenuHandle(item.submenu), depth + 1, out, guard + 1);
    }
}

// The answer of a scripted path through menu and its submenus; 0 when it leads nowhere.
int32_t answer(MenuRef menu, const std::vector<int16_t>& path)
{
    for (std::size_t i = 0; i < path.size(); ++i) {
        OpaqueMenuRef::Item* item = itemOf(menu, MenuItemIndex(path[i]));
        // A disabled, separator or section-header item anywhere on the path dismisses the whole
        // choice.
        if (!item || (item->attributes & (kMenuItemAttrDisabled | kMenuItemAttrSeparator | kMenuItemAttrSectionHeader)))
            return 0;
        if (i + 1 == path.size())
            return (int32_t(menu->id) << 16) | uint16_t(path[i]);
        // A missing submenu makes the next itemOf answer null, so the path answers 0.
        menu = item->submenu ? GetMenuHandle(item->submenu) : nullptr;
    }
    return 0;
}

// US layout: characters of the Mac virtual keys 0..127, plain and with shift.
struct KeyChars {
    char plain;
    char shifted;
};

// Codes 0 to 50 index the two strings in parallel, the others come from the switch, and an unknown
// code gives 0 for both.
KeyChars usKey(unsigned code)
{
    static const char* const plain = "asdfhgzxcv\0bqweryt123465=97-80]ou[ip\rlj'k;\\,/nm.\t `";
    static const char* const shifted = "ASDFHGZXCV\0BQWERYT!@#$^%+(&_*)}OU{IP\rLJ\"K:|<?NM>\t ~";
    if (code <= 50)
        return {plain[code], shifted[code]};
    switch (code) {
    case 51: return {8, 8};        // delete
    case 53: return {27, 27};      // escape
    case 65: return {'.', '.'};
    case 67: return {'*', '*'};
    case 69: return {'+', '+'};
    case 71: return {27, 27};      // clear
    case 75: return {'/', '/'};
    case 76: return {3, 3};        // enter
    case 78: return {'-', '-'};
    case 81: return {'=', '='};
    case 82: return {'0', '0'};
    case 83: return {'1', '1'};
    case 84: return {'2', '2'};
    case 85: return {'3', '3'};
    case 86: return {'4', '4'};
    case 87: return {'5', '5'};
    case 88: return {'6', '6'};
    case 89: return {'7', '7'};
    case 91: return {'8', '8'};
    case 92: return {'9', '9'};
    case 114: return {5, 5};       // help
    case 115: return {1, 1};       // home
    case 116: return {11, 11};     // page up
    case 117: return {127, 127};   // forward delete
    case 119: return {4, 4};       // end
    case 121: return {12, 12};     // page down
    case 123: return {28, 28};
    case 124: return {29, 29};
    case 125: return {31, 31};
    case 126: return {30, 30};
    case 96: case 97: case 98: case 99: case 100: case 101: case 103: case 105: case 107: case 109: case 111:
    case 113: case 118: case 120: case 122:
        return {16, 16};           // function keys
    default: return {0, 0};
    }
}

} // namespace

extern "C" {

// ---- Menus ----

int16_t UniqueID(OSType)
{
    for (;;) {
        // Wraps from 32000 back to 1001 and skips any ID a listed menu already uses: if 1001 is
        // taken, 1002 is answered.
        lastUniqueId = MenuID(lastUniqueId >= 32000 ? 1001 : lastUniqueId + 1);
        if (!GetMenuHandle(lastUniqueId))
            return lastUniqueId;
    }
}

// The new menu is not in the list until InsertMenu, so GetMenuHandle, submenu lookup and UniqueID
// do not see it.
OSStatus CreateNewMenu(MenuID id, UInt32 attributes, MenuRef* menu)
{
    if (!menu)
        return paramErr;
    *menu = new OpaqueMenuRef;
    (*menu)->id = id;
    (*menu)->attributes = attributes;
    return 0;
}

MenuID GetMenuID(MenuRef menu)
{
    return menu ? menu->id : 0;
}

uint16_t CountMenuItems(MenuRef menu)
{
    return menu ? uint16_t(menu->items.size()) : 0;
}

OSStatus InsertMenuItemTextWithCFString(MenuRef menu, const char* utf8, MenuItemIndex afterItem, UInt32 attributes,
                                        UInt32)
{
    if (!menu || !utf8)
        return paramErr;
    OpaqueMenuRef::Item item;
    item.title = utf8;
    item.attributes = attributes;
    // afterItem is clamped to the item count: 0 inserts at the front, n inserts after item n, and
    // 0xFFFF appends. The command ID is ignored.
    const std::size_t at = std::min<std::size_t>(afterItem, menu->items.size());
    menu->items.insert(menu->items.begin() + std::ptrdiff_t(at), item);
    return 0;
}

OSStatus AppendMenuItemTextWithCFString(MenuRef menu, const char* utf8, UInt32 attributes, UInt32 commandID,
                                        MenuItemIndex* newItem)
{
    const OSStatus status = InsertMenuItemTextWithCFString(menu, utf8, 0xFFFF, attributes, commandID);
    // The item was appended, so its 1-based index equals the new count.
    if (status == 0 && newItem)
        *newItem = MenuItemIndex(menu->items.size());
    return status;
}

void CheckMenuItem(MenuRef menu, MenuItemIndex item, Boolean checked)
{
    if (OpaqueMenuRef::Item* i = itemOf(menu, item))
        i->checked = checked != 0;
}

OSStatus SetMenuItemHierarchicalID(MenuRef menu, MenuItemIndex item, MenuID submenuID)
{
    OpaqueMenuRef::Item* i = itemOf(menu, item);
    if (!i)
        return paramErr;
    i->submenu = submenuID;
    return 0;
}

OSStatus SetMenuItemIconHandle(MenuRef menu, MenuItemIndex item, uint8_t type, void* icon)
{
    OpaqueMenuRef::Item* i = itemOf(menu, item);
    if (!i || type != kMenuCGImageRefType)
        return paramErr;
    // The surface is referenced before it is stored and the old one is released, so the item holds
    // one reference to its current icon.
    if (i->icon)
        cairo_surface_destroy(i->icon);
    i->icon = icon ? cairo_surface_reference(static_cast<cairo_surface_t*>(icon)) : nullptr;
    return 0;
}

void SetItemCmd(MenuRef menu, MenuItemIndex item, uint16_t command)
{
    if (OpaqueMenuRef::Item* i = itemOf(menu, item))
        i->command = command;
}

OSStatus SetMenuItemModifiers(MenuRef menu, MenuItemIndex item, uint8_t modifiers)
{
    OpaqueMenuRef::Item* i = itemOf(menu, item);
    if (!i)
        return paramErr;
    i->modifiers = modifiers;
    return 0;
}

void InsertMenu(MenuRef menu, MenuID)
{
    // The ID argument is ignored; inserting a menu that is already listed changes nothing.
    if (menu && std::find(menuList.begin(), menuList.end(), menu) == menuList.end())
        menuList.push_back(menu);
}

void DeleteMenu(MenuID id)
{
    // Removes every listed menu with the ID without disposing of them.
    menuList.erase(std::remove_if(menuList.begin(), menuList.end(), [&](MenuRef m) { return m->id == id; }),
                   menuList.end());
}

MenuRef GetMenuHandle(MenuID id)
{
    for (MenuRef menu : menuList)
        if (menu->id == id)
            return menu;
    return nullptr;
}

void DisposeMenu(MenuRef menu)
{
    if (!menu)
        return;
    // Submenus named by its items are left alone; only this menu's icon references are released.
    menuList.erase(std::remove(menuList.begin(), menuList.end(), menu), menuList.end());
    for (auto& item : menu->items)
        if (item.icon)
            cairo_surface_destroy(item.icon);
    delete menu;
}

// Counts and describes the menu before answering, so CarbonPopUpCount and CarbonLastPopUp cover
// every call with a non-null menu, including dismissed ones.
int32_t PopUpMenuSelect(MenuRef menu, int16_t top, int16_t left, int16_t popUpItem)
{
    if (!menu)
        return 0;
    ++popUpCount;
    lastMenuRect = Rect{};
    if (menu->definition) {
        // The size message starts from an empty rectangle at the pop-up point and is expected to
        // set width and height.
        Rect rect{top, left, top, left};
        int16_t item = popUpItem;
        menu->definition(kMenuSizeMsg, menu, &rect, Point{top, left}, &item);
        // Example: top 100, left 50, width 120 and height 80 give {100, 50, 180, 170}.
        rect = Rect{top, left, int16_t(top + menu->height), int16_t(left + menu->width)};
        // Reset because the size message may have changed the item.
        item = popUpItem;
        menu->definition(kMenuPopUpMsg, menu, &rect, Point{top, left}, &item);
        // Records the rectangle as the definition left it after the pop-up message.
        lastMenuRect = rect;
    }
    char head[64];
    std::snprintf(head, sizeof head, "%d %d %d\n", top, left, popUpItem);
    lastPopUp = head;
    describe(menu, 0, lastPopUp, 0);
    int32_t chosen = 0;
    // When the menu opens on the display, the queue is not consumed.
    if (carbon::popUpOnDisplay(menu, top, left, popUpItem, &chosen))
        return chosen;
    if (menuChoices.empty())
        return 0;
    const std::vector<int16_t> path = menuChoices.front();
    menuChoices.pop_front();
    return answer(menu, path);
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

OSStatus SetMenuItemRefCon(MenuRef menu, MenuItemIndex item, intptr_t refCon)
{
    // Item 0 addresses the menu's own value, not an item's.
    if (menu && item == 0) {
        menu->refCon = refCon;
        return 0;
    }
    OpaqueMenuRef::Item* i = itemOf(menu, item);
    if (!i)
        return paramErr;
    i->refCon = refCon;
    return 0;
}

OSStatus GetMenuItemRefCon(MenuRef menu, MenuItemIndex item, intptr_t* refCon)
{
    if (!refCon)
        return paramErr;
    *refCon = 0;
    if (menu && item == 0) {
        *refCon = menu->refCon;
        return 0;
    }
    const OpaqueMenuRef::Item* i = itemOf(menu, item);
    if (!i)
        return paramErr;
    *refCon = i->refCon;
    return 0;
}

void GetMenuItemText(MenuRef menu, MenuItemIndex item, Str255 text)
{
    if (!text)
        return;
    text[0] = 0;
    const OpaqueMenuRef::Item* i = itemOf(menu, item);
    if (!i)
        return;
    // Titles longer than 255 bytes are cut to fit the Pascal string; a missing item leaves an
    // empty string.
    text[0] = uint8_t(std::min<std::size_t>(i->title.size(), 255));
    std::memcpy(text + 1, i->title.data(), text[0]);
}

void GetSystemMenuFont(int16_t* family, int16_t* size)
{
    if (family)
        *family = menuFontFamily;
    if (size)
        *size = menuFontSize;
}

void SetSystemMenuFont(int16_t family, int16_t size)
{
    menuFontFamily = family;
    menuFontSize = size;
}

void GetScreenBounds(Rect* bounds)
{
    if (bounds)
        *bounds = screenBounds;
}

Rect CarbonLastMenuRect(void)
{
    return lastMenuRect;
}

void CarbonQueueMenuChoice(const int16_t* path, int32_t count)
{
    // A negative count becomes an empty path, which dismisses the menu; the path is copied.
    menuChoices.emplace_back(path, path + std::max(0, count));
}

void CarbonClearMenuChoices(void)
{
    menuChoices.clear();
}

int32_t CarbonPopUpCount(void)
{
    return popUpCount;
}

const char* CarbonLastPopUp(void)
{
    return lastPopUp.c_str();
}

int32_t CarbonMenuListCount(void)
{
    return int32_t(menuList.size());
}

// ---- Help tags ----

OSStatus HMDisplayTag(const HMHelpContentRec* content)
{
    if (!content)
        return paramErr;
    tagShown = true;
    // Only the first content entry is read, and only if it holds a string; otherwise the recorded
    // text is empty.
    tagText = content->content[0].contentType == kHMStringContent && content->content[0].text
                  ? content->content[0].text
                  : "";
    tagRect = content->absHotRect;
    ++tagShows;
    return 0;
}

OSStatus HMHideTag(void)
{
    tagShown = false;
    // Counted even when no tag was shown.
    ++tagHides;
    return 0;
}

Boolean CarbonHelpTagShown(void)
{
    return tagShown;
}

const char* CarbonHelpTagText(void)
{
    return tagText.c_str();
}

Rect CarbonHelpTagRect(void)
{
    return tagRect;
}

int32_t CarbonHelpTagShowCount(void)
{
    return tagShows;
}

int32_t CarbonHelpTagHideCount(void)
{
    return tagHides;
}

// ---- Drags and pasteboards ----

OSStatus NewDrag(DragRef* drag)
{
    if (!drag)
        return paramErr;
    *drag = new OpaqueDragRef;
    (*drag)->pasteboard = CarbonNewPasteboard();
    return 0;
}

OSStatus DisposeDrag(DragRef drag)
{
    if (!drag)
        return paramErr;
    CarbonReleasePasteboard(drag->pasteboard);
    delete drag;
    return 0;
}

OSStatus AddDragItemFlavor(DragRef drag, DragItemRef item, OSType type, const void* data, int32_t size,
                           FlavorFlags flags)
{
    if (!drag || item == 0 || size < 0 || (size > 0 && !data))
        return paramErr;
    auto& items = drag->pasteboard->items;
    // Items are 1-based and grow to reach the number, so gaps become empty items. Example: item 3
    // on an empty drag makes three items and adds the flavor to the third. A type added twice is
    // kept twice.
    if (items.size() < item)
        items.resize(item);
    OpaquePasteboardRef::Flavor flavor;
    flavor.type = type;
    flavor.flags = flags;
    flavor.bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    items[item - 1].flavors.push_back(std::move(flavor));
    return 0;
}

OSStatus SetDragItemBounds(DragRef drag, DragItemRef item, const Rect* bounds)
{
    // The item must already exist, so bounds are set after its first flavor.
    if (!drag || !bounds || item == 0 || item > drag->pasteboard->items.size())
        return paramErr;
    drag->pasteboard->items[item - 1].bounds = *bounds;
    return 0;
}

OSStatus TrackDrag(DragRef drag, const EventRecord*, RgnHandle)
{
    if (!drag)
        return paramErr;
    trackedDrags.push_back(TrackedDrag{drag->pasteboard->items});
    return 0;
}

OSStatus GetDragPasteboard(DragRef drag, PasteboardRef* pasteboard)
{
    if (!drag || !pasteboard)
        return paramErr;
    *pasteboard = drag->pasteboard;
    // An incoming drag made with a null pasteboard answers paramErr with a null pasteboard.
    return drag->pasteboard ? 0 : paramErr;
}

OSStatus GetDragMouse(DragRef drag, Point* mouse, Point* globalPinnedMouse)
{
    if (!drag)
        return paramErr;
    if (mouse)
        *mouse = drag->mouse;
    // Both answers are the same global point.
    if (globalPinnedMouse)
        *globalPinnedMouse = drag->mouse;
    return 0;
}

OSStatus PasteboardGetItemCount(PasteboardRef pasteboard, UInt32* count)
{
    if (!pasteboard || !count)
        return paramErr;
    *count = UInt32(pasteboard->items.size());
    return 0;
}

OSStatus PasteboardGetItemIdentifier(PasteboardRef pasteboard, UInt32 index, PasteboardItemID* item)
{
    if (!pasteboard || !item)
        return paramErr;
    if (index < 1 || index > pasteboard->items.size())
        return -25131;   // badPasteboardIndexErr
    *item = index;
    return 0;
}

OSStatus PasteboardGetItemFlavorCount(PasteboardRef pasteboard, PasteboardItemID item, UInt32* count)
{
    if (!pasteboard || !count)
        return paramErr;
    if (item < 1 || item > pasteboard->items.size())
        return -25132;   // badPasteboardItemErr
    *count = UInt32(pasteboard->items[item - 1].flavors.size());
    return 0;
}

OSStatus PasteboardGetItemFlavorType(PasteboardRef pasteboard, PasteboardItemID item, UInt32 index, OSType* type)
{
    UInt32 count = 0;
    const OSStatus status = PasteboardGetItemFlavorCount(pasteboard, item, &count);
    if (status != 0)
        return status;
    // The flavor index is 0-based, unlike the item.
    if (!type || index >= count)
        return -25133;
    *type = pasteboard->items[item - 1].flavors[index].type;
    return 0;
}

OSStatus PasteboardCopyItemFlavorBytes(PasteboardRef pasteboard, PasteboardItemID item, OSType type, void* buffer,
                                       UInt32 bufferSize, UInt32* size)
{
    if (!pasteboard)
        return paramErr;
    if (item < 1 || item > pasteboard->items.size())
        return -25132;
    // The first flavor of the type wins. The whole size is reported, while at most bufferSize
    // bytes are copied.
    for (const auto& flavor : pasteboard->items[item - 1].flavors) {
        if (flavor.type != type)
            continue;
        if (size)
            *size = UInt32(flavor.bytes.size());
        if (buffer && bufferSize > 0)
            std::memcpy(buffer, flavor.bytes.data(), std::min<std::size_t>(bufferSize, flavor.bytes.size()));
        return 0;
    }
    return -25133;   // badPasteboardFlavorErr
}

PasteboardRef CarbonNewPasteboard(void)
{
    return new OpaquePasteboardRef;
}

void CarbonReleasePasteboard(PasteboardRef pasteboard)
{
    if (pasteboard && --pasteboard->references == 0)
        delete pasteboard;
}

UInt32 CarbonPasteboardAddItem(PasteboardRef pasteboard)
{
    if (!pasteboard)
        return 0;
    pasteboard->items.emplace_back();
    return UInt32(pasteboard->items.size());
}

void CarbonPasteboardAddFlavor(PasteboardRef pasteboard, UInt32 index, OSType type, const void* bytes, UInt32 size)
{
    if (!pasteboard || index < 1 || index > pasteboard->items.size() || (size > 0 && !bytes))
        return;
    OpaquePasteboardRef::Flavor flavor;
    flavor.type = type;
    flavor.bytes.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
    // Flavors added here always have flags 0.
    pasteboard->items[index - 1].flavors.push_back(std::move(flavor));
}

DragRef CarbonNewIncomingDrag(PasteboardRef pasteboard, int16_t h, int16_t v)
{
    auto* drag = new OpaqueDragRef;
    drag->pasteboard = pasteboard;
    if (pasteboard)
        ++pasteboard->references;
    drag->mouse = Point{v, h};
    return drag;
}

void CarbonSetDragMouse(DragRef drag, int16_t h, int16_t v)
{
    if (drag)
        drag->mouse = Point{v, h};
}

int32_t CarbonTrackedDragCount(void)
{
    return int32_t(trackedDrags.size());
}

int32_t CarbonTrackedDragItemCount(int32_t drag)
{
    // Out-of-range drags answer 0 items, which makes the flavor calls below also fall through to 0
    // or -1.
    if (drag < 0 || std::size_t(drag) >= trackedDrags.size())
        return 0;
    return int32_t(trackedDrags[std::size_t(drag)].items.size());
}

int32_t CarbonTrackedDragFlavorCount(int32_t drag, int32_t item)
{
    if (item < 0 || item >= CarbonTrackedDragItemCount(drag))
        return 0;
    return int32_t(trackedDrags[std::size_t(drag)].items[std::size_t(item)].flavors.size());
}

int32_t CarbonTrackedDragFlavor(int32_t drag, int32_t item, int32_t flavor, OSType* type, FlavorFlags* flags,
                                void* buffer, int32_t bufferSize)
{
    if (flavor < 0 || flavor >= CarbonTrackedDragFlavorCount(drag, item))
        return -1;
    const auto& f = trackedDrags[std::size_t(drag)].items[std::size_t(item)].flavors[std::size_t(flavor)];
    if (type)
        *type = f.type;
    if (flags)
        *flags = f.flags;
    if (buffer && bufferSize > 0)
        std::memcpy(buffer, f.bytes.data(), std::min<std::size_t>(std::size_t(bufferSize), f.bytes.size()));
    return int32_t(f.bytes.size());
}

Rect CarbonTrackedDragItemBounds(int32_t drag, int32_t item)
{
    if (item < 0 || item >= CarbonTrackedDragItemCount(drag))
        return Rect{};
    return trackedDrags[std::size_t(drag)].items[std::size_t(item)].bounds;
}

void CarbonClearTrackedDrags(void)
{
    trackedDrags.clear();
}

// ---- Keyboard ----

OSStatus KLGetCurrentKeyboardLayout(KeyboardLayoutRef* layout)
{
    if (!layout)
        return paramErr;
    *layout = &usLayout;
    return 0;
}

OSStatus KLGetKeyboardLayoutProperty(KeyboardLayoutRef layout, UInt32 tag, const void** value)
{
    if (!layout || !value || tag != kKLKCHRData)
        return paramErr;
    *value = usLayoutData;
    return 0;
}

UInt32 KeyTranslate(const void* transData, uint16_t keycode, UInt32* state)
{
    if (!transData)
        return 0;
    if (state)
        *state = 0;   // no dead keys in this layout
    // The low 7 bits give the key and the high byte the modifiers: 0x02 there is shift, and 0x04
    // capitalises letters only. Example: 0x0200 (key 0 with shift) gives 'A'; state is always
    // cleared.
    const unsigned code = keycode & 0x7F;
    const unsigned modifiers = keycode >> 8;
    const KeyChars chars = usKey(code);
    char c = (modifiers & 0x02) ? chars.shifted : chars.plain;
    if ((modifiers & 0x04) && c >= 'a' && c <= 'z')
        c = char(c - 'a' + 'A');
    return uint8_t(c);
}

// ---- Cursors, Gestalt, time ----

OSStatus SetThemeCursor(ThemeCursor cursor)
{
    themeCursor = cursor;
    // Recorded for CarbonThemeCursor and also shown over windows on the display.
    carbon::showThemeCursor(cursor);
    return 0;
}

ThemeCursor CarbonThemeCursor(void)
{
    return themeCursor;
}

OSErr Gestalt(OSType selector, int32_t* response)
{
    if (!response)
        return paramErr;
    // Only 'sysv' is known; any other selector fails.
    if (selector != fourCC("sysv"))
        return gestaltUndefSelectorErr;
    *response = systemVersion;
    return 0;
}

void CarbonSetSystemVersion(int32_t version)
{
    systemVersion = version;
}

UInt32 GetDblTime(void)
{
    return doubleClickTicks;
}

void CarbonSetDoubleClickTicks(UInt32 ticks)
{
    doubleClickTicks = ticks;
}

// The menu list, the unique ID counter and any pop-up menu state on the display are kept; the menu
// font returns to family 0, size 12.
void CarbonResetRecords(void)
{
    menuChoices.clear();
    popUpCount = 0;
    lastPopUp.clear();
    lastMenuRect = Rect{};
    menuFontFamily = 0;
    menuFontSize = 12;
    tagShown = false;
    tagText.clear();
    tagRect = Rect{};
    tagShows = 0;
    tagHides = 0;
    trackedDrags.clear();
    themeCursor = 0;
    systemVersion = 0x1049;
    doubleClickTicks = 30;
}

} // extern "C"
