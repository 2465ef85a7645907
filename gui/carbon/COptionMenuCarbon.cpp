// The option menu in the Carbon build: its entries (and, recursively, its submenus) become Menu
// Manager menus for the time of one PopUpMenuSelect; the chosen (menu id, item) is found again
// in the menu tree and applied.
#include "COptionMenu.h"

#include "CBitmap.h"
#include "CFrame.h"

#include "Carbon.h"
#include "RasterImage.h"

#include <cstdio>
#include <map>
#include <string>

namespace GUI {

namespace {

constexpr OSType kMenuResourceType = 0x4D454E55;   // 'MENU'
constexpr UInt32 kMenuAttributes = 32;

// The Menu Manager menu of each option menu while it is popped up.
std::map<const COptionMenu*, MenuRef> platformMenus;
// The menu id each option menu had in its last pop-up; kept after the menus are disposed, for
// finding the menu of the choice.
std::map<const COptionMenu*, MenuID> menuIds;

std::string prefixed(long mode, long position, const char* title)
{
    const char* format = mode == 2 ? "%1ld " : mode == 3 ? "%02ld " : mode == 4 ? "%03ld " : nullptr;
    if (!format)
        return title;
    char number[16];
    std::snprintf(number, sizeof number, format, position);
    return std::string(number) + title;
}

MenuRef buildPlatformMenu(COptionMenu* menu)
{
    MenuRef platform = nullptr;
    if (CreateNewMenu(UniqueID(kMenuResourceType), kMenuAttributes, &platform) != 0)
        return nullptr;
    const bool checkStyle = (menu->getStyle() & kMultipleCheckStyle) != 0;
    MenuItemIndex count = 0;
    for (long i = 0; i < menu->getNbEntries(); ++i) {
        CMenuItem* item = menu->getEntry(i);
        const long position = i + 1;
        if (item->isSeparator()) {
            InsertMenuItemTextWithCFString(platform, "", count, kMenuItemAttrSeparator, 0);
            ++count;
            continue;
        }
        if (!item->getTitle())
            continue;   // a title that is no text is skipped
        UInt32 attributes = kMenuItemAttrIgnoreMeta;
        if (!item->isEnabled())
            attributes |= kMenuItemAttrDisabled;
        if (item->isTitle())
            attributes |= kMenuItemAttrSectionHeader;
        const std::string title = prefixed(menu->getPrefixNumbers(), position, item->getTitle());
        if (InsertMenuItemTextWithCFString(platform, title.c_str(), count, attributes, 0) != 0)
            continue;
        ++count;
        if (checkStyle && item->isChecked())
            CheckMenuItem(platform, count, true);
        if (COptionMenu* submenu = item->getSubmenu())
            if (MenuRef sub = buildPlatformMenu(submenu))
                SetMenuItemHierarchicalID(platform, count, GetMenuID(sub));
        // The item takes its own reference on the image; this one goes with the image object.
        if (CBitmap* icon = item->getIcon()) {
            const platform::draw::RasterImage image = icon->createCGImage(false);
            if (!image.isNull())
                SetMenuItemIconHandle(platform, count, kMenuCGImageRefType, image.cairoSurface());
        }
        if (const char* key = item->getKeycode()) {
            if (key[0])
                SetItemCmd(platform, count, uint16_t(static_cast<unsigned char>(key[0])));
            const long modifiers = item->getKeyModifiers();
            uint8_t menuModifiers = 0;
            if (modifiers & 16)
                menuModifiers |= kMenuShiftModifier;
            if (modifiers & 64)
                menuModifiers |= kMenuOptionModifier;
            if (modifiers & 128)
                menuModifiers |= kMenuControlModifier;
            if (!(modifiers & 32))
                menuModifiers |= kMenuNoCommandModifier;
            SetMenuItemModifiers(platform, count, menuModifiers);
        }
    }
    if ((menu->getStyle() & kCheckStyle) && !checkStyle)
        CheckMenuItem(platform, MenuItemIndex(long(menu->getValue()) + 1), true);
    InsertMenu(platform, -1);
    platformMenus[menu] = platform;
    menuIds[menu] = GetMenuID(platform);
    return platform;
}

// The option menu (menu itself or a submenu, depth first) whose platform menu has id.
COptionMenu* findPlatformMenu(COptionMenu* menu, MenuID id)
{
    auto it = menuIds.find(menu);
    if (it != menuIds.end() && it->second == id)
        return menu;
    for (long i = 0; i < menu->getNbEntries(); ++i)
        if (COptionMenu* submenu = menu->getEntry(i)->getSubmenu())
            if (COptionMenu* found = findPlatformMenu(submenu, id))
                return found;
    return nullptr;
}

void disposePlatformMenu(COptionMenu* menu)
{
    for (long i = 0; i < menu->getNbEntries(); ++i)
        if (COptionMenu* submenu = menu->getEntry(i)->getSubmenu())
            disposePlatformMenu(submenu);
    auto it = platformMenus.find(menu);
    if (it == platformMenus.end())
        return;
    DeleteMenu(GetMenuID(it->second));
    DisposeMenu(it->second);
    platformMenus.erase(it);
}

} // namespace

void COptionMenu::takeFocus()
{
    if (!parentFrame_)
        return;
    lastChosenIndex_ = -1;
    lastChosenMenu_ = nullptr;
    if (getNbEntries() > 0) {
        const bool popup = (getStyle() & kPopupStyle) != 0;
        CPoint where(getViewSize().left, popup ? getViewSize().top : getViewSize().bottom);
        if (CView* parent = getParentView())
            parent->localToFrame(where);
        long x = 0, y = 0;
        parentFrame_->getPosition(x, y);
        menuIds.clear();
        MenuRef platform = buildPlatformMenu(this);
        setDirty(false);
        const int32_t chosen =
            platform ? PopUpMenuSelect(platform, int16_t(where.v + y), int16_t(where.h + x),
                                       int16_t(popup ? long(getValue()) + 1 : 1))
                     : 0;
        disposePlatformMenu(this);
        const MenuID id = MenuID(chosen >> 16);
        lastChosenIndex_ = long(chosen & 0xFFFF) - 1;
        if (id != 0) {
            if (COptionMenu* used = findPlatformMenu(this, id)) {
                lastChosenMenu_ = used;
                used->setValue(float(lastChosenIndex_));
                if (CControlListener* listener = used->getListener())
                    listener->valueChanged(used);
            }
            setDirty(true);
        }
    }
    parentFrame_->setFocusView(nullptr);
    looseFocus();
}

} // namespace GUI
