#pragma once

#include "DrawTypes.h"
#include "RasterImage.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
namespace x11 {

struct MenuModel;

// One entry of a menu shown in X menu windows: what the window draws and whether it can be
// chosen. Whoever runs a menu (the option menus' native menus, a Carbon menu) fills these from
// its own items; the window keeps no tie to them and answers with entry indexes.
struct MenuEntry {
    std::string title;                   // UTF-8; a separator's is not drawn
    std::string keyText;                 // the key equivalent as shown at the right ("Ctrl+S")
    draw::RasterImage icon;              // drawn at the entry's height; null for none
    int indentation = 0;                 // levels of indentation (title entries have 1)
    bool separator = false;
    bool enabled = true;                 // false: greyed, never chosen nor opened
    bool checked = false;
    std::shared_ptr<MenuModel> submenu;  // opened from this entry; null for a normal entry
};

struct MenuModel {
    std::vector<MenuEntry> entries;
};

// How a menu opens. The anchor is the control's rectangle in root coordinates.
struct MenuRequest {
    enum class Kind {
        pullDown,   // under the anchor (above it when there is no room below)
        popUp,      // with the selected entry over the anchor
    };
    Kind kind = Kind::pullDown;
    draw::Rect anchor;
    int selected = -1;                   // the entry highlighted when it opens; -1 none
    std::string fontName = "Lucida Grande";
    double fontSize = 12;
};

// Whether entry can be highlighted, opened or chosen.
inline bool isSelectable(const MenuEntry& entry)
{
    return entry.enabled && !entry.separator;
}

} // namespace x11
} // namespace platform
