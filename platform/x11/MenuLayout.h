#pragma once

#include "Box.h"
#include "MenuModel.h"

#include <vector>

namespace platform {
namespace draw {
class TextFont;
}

namespace x11 {

// Sizes of the menu window's parts, in pixels.
namespace menuMetrics {
constexpr int border = 1;
constexpr int padding = 4;             // above the first row and below the last
constexpr int separatorHeight = 9;
constexpr int checkColumn = 22;        // the check mark's column at the left
constexpr int indentStep = 12;         // per indentation level
constexpr int keyGap = 28;             // between the longest title and the key equivalents
constexpr int arrowColumn = 20;        // the submenu arrows' column at the right
constexpr int rightPadding = 12;       // at the right of a menu without submenus
constexpr int scrollArrowHeight = 16;  // each of the arrows of a menu that scrolls
} // namespace menuMetrics

// The rows and columns of one menu, measured in its font; y counts from the top of the rows'
// area (padding included), x from the window's left edge.
class MenuLayout {
public:
    // At least minimumWidth wide (a pull-down is as wide as its control at least).
    MenuLayout(const MenuModel& model, const draw::TextFont& font, int minimumWidth);

    int width() const { return width_; }
    // The rows with the padding above and below them.
    int contentHeight() const { return contentHeight_; }
    // The window's height when nothing scrolls.
    int fullHeight() const { return contentHeight_ + 2 * menuMetrics::border; }
    int rowHeight() const { return rowHeight_; }
    int rowCount() const { return int(rows_.size()); }
    // Row index's band: y and height in the content, x and width the window's inner width.
    const Box& row(int index) const { return rows_[std::size_t(index)]; }
    // The row at content y; -1 in the padding or outside.
    int rowAt(int contentY) const;

    // Columns: where the icons start and how wide their column is (0 without icons), where the
    // titles start (before indentation), the right edge of the key equivalents.
    int iconX() const { return menuMetrics::border + menuMetrics::checkColumn; }
    int iconColumn() const { return iconColumn_; }
    int textX() const { return iconX() + iconColumn_; }
    int keyRight() const { return keyRight_; }
    bool hasSubmenus() const { return hasSubmenus_; }
    // An icon's size at the entry's height: scaled down to fit, never up.
    Box iconSize(const MenuEntry& entry) const;

private:
    std::vector<Box> rows_;
    int width_ = 0;
    int contentHeight_ = 0;
    int rowHeight_ = 0;
    int iconColumn_ = 0;
    int keyRight_ = 0;
    bool hasSubmenus_ = false;
};

// Where a menu of a given size opens on the monitor (the monitor's rectangle in root
// coordinates): frame in root coordinates; a menu taller than the monitor fills its height and
// scrolls. The first selected row of a pop-up is told by its content y and height.
struct MenuPlacement {
    Box frame;
    bool scrolls = false;
};
MenuPlacement placeMenu(int width, int height, const Box& monitor, MenuRequest::Kind kind, const Box& anchor,
                        int selectedRowY, int selectedRowHeight);
// A submenu beside its parent's frame, its first row level with the parent's row (rowY in root
// coordinates): on the right, or on the left when there is no room on the right.
MenuPlacement placeSubmenu(int width, int height, const Box& monitor, const Box& parentFrame, int rowY);

// A placed menu: its layout in its frame, scrolled by a whole number of pixels while it is
// taller than the frame. Coordinates are the root's.
class PlacedMenu {
public:
    PlacedMenu(MenuLayout layout, MenuPlacement placement);

    const MenuLayout& layout() const { return layout_; }
    const Box& frame() const { return placement_.frame; }
    bool scrolls() const { return placement_.scrolls; }
    int scroll() const { return scroll_; }
    int maximumScroll() const;
    // Scrolls by dy pixels, held to 0 .. maximumScroll(); true when it moved.
    bool scrollBy(int dy);
    // Scrolls as little as shows row whole.
    bool reveal(int row);
    // The rows' visible area in window coordinates (between the scroll arrows).
    Box viewport() const;
    // Row index in window coordinates (may lie outside the viewport).
    Box rowInWindow(int index) const;

    struct Hit {
        bool inside = false;
        int row = -1;     // -1: no row (padding, arrow, border)
        int arrow = 0;    // -1 on the upper scroll arrow, +1 on the lower one
    };
    Hit hit(int rootX, int rootY) const;

private:
    MenuLayout layout_;
    MenuPlacement placement_;
    int scroll_ = 0;
};

// Keyboard steps among the entries that can be selected (separators, disabled and title
// entries are skipped); none wraps around. -1 when there is none.
int firstSelectable(const MenuModel& model);
int lastSelectable(const MenuModel& model);
// The next selectable entry after from in direction (+1 down, -1 up); from itself when there is
// none. From -1, down gives the first and up the last.
int stepSelection(const MenuModel& model, int from, int direction);

} // namespace x11
} // namespace platform
