/*
 * Builds a MenuModel tree from a headless menu and runs it as X menu windows at a cell's screen
 * rectangle. It then turns the chosen path back into item indices and has the headless back-end
 * perform that choice. A pull-down's title item is left out of the model, so its index is added
 * back to the top level of the path.
 */
#include "PopUpMenus.h"

#include "MenuModel.h"
#include "X11Windows.h"

#include "Event.h"
#include "Menu.h"

#include <cctype>

namespace platform {
namespace x11 {

namespace {

// The key equivalent as a Linux desktop shows it. The toolkit's Command is the Control key
// here and its Control the Super key, as the event tables read them.
std::string keyTextOf(const headless::MenuItem& item)
{
    // Modifiers alone give no text; a key equivalent is needed first.
    if (item.keyEquivalent.empty())
        return {};
    std::string text;
    // The order is Super, Ctrl, Alt, Shift: Command and Shift with "s" reads "Ctrl+Shift+S".
    if (item.modifierMask & headless::modifierControl)
        text += "Super+";
    if (item.modifierMask & headless::modifierCommand)
        text += "Ctrl+";
    if (item.modifierMask & headless::modifierOption)
        text += "Alt+";
    if (item.modifierMask & headless::modifierShift)
        text += "Shift+";
    std::string key = item.keyEquivalent;
    // Only a one-byte key is upper-cased; longer keys are shown unchanged.
    if (key.size() == 1)
        key[0] = char(std::toupper(static_cast<unsigned char>(key[0])));
    return text + key;
}

// first skips leading items of this level only; submenus recurse from item 0.
std::shared_ptr<MenuModel> modelOf(objc::Object* menu, std::size_t first)
{
    auto model = std::make_shared<MenuModel>();
    const std::vector<headless::MenuItem>& items = headless::menuItems(menu);
    for (std::size_t i = first; i < items.size(); ++i) {
        const headless::MenuItem& item = items[i];
        MenuEntry entry;
        entry.separator = item.separator;
        if (!item.separator) {
            entry.title = item.title;
            entry.keyText = keyTextOf(item);
            entry.icon = item.icon;
            entry.indentation = item.indentation;
            // Only state 1 counts as checked; other states show no mark.
            entry.checked = item.state == 1;
        }
        // Separators also take a selectability, so the flag is set for every entry.
        entry.enabled = headless::isMenuItemSelectable(menu, item);
        if (item.submenu)
            entry.submenu = modelOf(item.submenu, 0);
        model->entries.push_back(std::move(entry));
    }
    return model;
}

} // namespace

bool runPopUpMenu(objc::Object* menu, const headless::PopUpCell& cell, const objc::Object* view,
                  const std::string& fontName, double fontSize)
{
    draw::Point origin;
    if (!menu || !screenOrigin(view, origin))
        return false;
    // A pull-down's first item is its title, which no one sees.
    const std::size_t hidden = cell.pullsDown ? 1 : 0;
    const std::shared_ptr<MenuModel> model = modelOf(menu, hidden);
    MenuRequest request;
    request.kind = cell.pullsDown ? MenuRequest::Kind::pullDown : MenuRequest::Kind::popUp;
    // The cell's rectangle is in view coordinates; adding the view's screen origin puts the anchor
    // in screen coordinates.
    request.anchor = draw::Rect{origin.x + cell.rect.x, origin.y + cell.rect.y, cell.rect.width, cell.rect.height};
    request.selected = cell.pullsDown ? -1 : int(cell.selectedItem);
    request.fontName = fontName;
    request.fontSize = fontSize;
    const std::vector<int> path = runMenu(*model, request);
    // An empty path means the menu was closed without a choice.
    if (path.empty())
        return false;
    std::vector<long> items(path.begin(), path.end());
    // Only the top level is shifted, since submenus were built from item 0. Example: in a
    // pull-down, model row 0 is menu item 1.
    items.front() += long(hidden);
    return headless::performMenuChoice(menu, items);
}

} // namespace x11
} // namespace platform
