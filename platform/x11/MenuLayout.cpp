/*
 * Measures a menu's rows and columns from its entries and font, places a menu or submenu on a
 * monitor, and maps a placed menu's scroll and pointer positions to rows. MenuLayout comes first,
 * and placeMenu or placeSubmenu take its width and full height to give a MenuPlacement. PlacedMenu
 * joins the two and keeps the scroll offset, which viewport, rowInWindow and hit all work with.
 * The selection helpers walk the model alone, apart from any layout.
 */
#include "MenuLayout.h"

#include "TextFont.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace x11 {

using namespace menuMetrics;

namespace {

int widthOf(const draw::TextFont& font, const std::string& text)
{
    // Fractional widths round up and a negative measure counts as 0, so a column is never narrower
    // than its text.
    return text.empty() ? 0 : int(std::ceil(std::max(0.0, font.textWidth(text.c_str()))));
}

} // namespace

MenuLayout::MenuLayout(const MenuModel& model, const draw::TextFont& font, int minimumWidth)
{
    // A font size of 12 gives ceil(18) + 4 = 22 pixels per row.
    rowHeight_ = int(std::ceil(font.size() * 1.5)) + 4;
    int titles = 0;
    int keys = 0;
    for (const MenuEntry& entry : model.entries) {
        hasSubmenus_ = hasSubmenus_ || entry.submenu;
        if (entry.separator)
            continue;
        // An entry at level 2 with a 100-pixel title needs 2 × 12 + 100 = 124; negative levels
        // count as 0.
        titles = std::max(titles, std::max(0, entry.indentation) * indentStep + widthOf(font, entry.title));
        keys = std::max(keys, widthOf(font, entry.keyText));
        if (!entry.icon.isNull())
            iconColumn_ = std::max(iconColumn_, iconSize(entry).width + 6);
    }
    const int right = hasSubmenus_ ? arrowColumn : rightPadding;
    // The natural right edge: the titles plus, when any entry shows keys, the gap and the widest
    // keys.
    keyRight_ = textX() + titles + (keys ? keyGap + keys : 0);
    width_ = std::max(minimumWidth, keyRight_ + right + border);
    // keyRight_ is recomputed from the final width, so any extra width goes between titles and
    // keys. For example, with textX 23, titles 124 and keys 40, the natural edge is 215 and the
    // width max(minimum, 228). With a minimum of 300, keyRight_ becomes 300 - 1 - 12 = 287.
    keyRight_ = width_ - border - right;

    // Row 0 starts below the top padding, at content y 4.
    int y = padding;
    for (const MenuEntry& entry : model.entries) {
        const int height = entry.separator ? separatorHeight : rowHeight_;
        rows_.push_back(Box{border, y, width_ - 2 * border, height});
        y += height;
    }
    // Rows are in y order and touch one another, which rowAt's binary search relies on.
    contentHeight_ = y + padding;
}

int MenuLayout::rowAt(int contentY) const
{
    // upper_bound finds the first row that starts below contentY, so only the row before it can
    // hold the point. With rows at 4 and 26 (height 22), y 30 gives row 1, and y 2 stops at begin,
    // giving -1.
    const auto after = std::upper_bound(rows_.begin(), rows_.end(), contentY,
                                        [](int y, const Box& row) { return y < row.y; });
    if (after == rows_.begin())
        return -1;
    const Box& row = *(after - 1);
    return contentY < row.bottom() ? int(after - rows_.begin()) - 1 : -1;
}

Box MenuLayout::iconSize(const MenuEntry& entry) const
{
    if (entry.icon.isNull())
        return {};
    // Icons may be at most 4 pixels shorter than the row. A 32×32 icon in a 22-pixel row scales by
    // 18/32 to 18×18.
    const int limit = rowHeight_ - 4;
    const double w = entry.icon.width();
    const double h = entry.icon.height();
    const double scale = h > limit ? limit / h : 1.0;
    return Box{0, 0, std::max(1, int(std::lround(w * scale))), std::max(1, int(std::lround(h * scale)))};
}

namespace {

// Moves a span of length at start into [low, high); a longer one starts at low.
int within(int start, int length, int low, int high)
{
    // start 90 and length 20 in [0, 100) give 80. With length 120 the result is 0, since low wins.
    return std::max(low, std::min(start, high - length));
}

// A menu taller than the monitor: its height, and it scrolls.
MenuPlacement fitted(int width, int height, const Box& monitor)
{
    MenuPlacement out;
    // Width is also capped at the monitor's, but only height makes a menu scroll.
    out.frame.width = std::min(width, monitor.width);
    out.frame.height = height;
    if (height > monitor.height) {
        out.frame.height = monitor.height;
        out.scrolls = true;
    }
    return out;
}

} // namespace

MenuPlacement placeMenu(int width, int height, const Box& monitor, MenuRequest::Kind kind, const Box& anchor,
                        int selectedRowY, int selectedRowHeight)
{
    MenuPlacement out = fitted(width, height, monitor);
    Box& f = out.frame;
    f.x = within(anchor.x, f.width, monitor.x, monitor.right());
    if (kind == MenuRequest::Kind::popUp) {
        // The selected row's middle on the control's middle.
        const int rowMiddle = border + selectedRowY + selectedRowHeight / 2;
        // The frame's top is set so that the row's middle (border + its content y + half its
        // height) meets the anchor's middle; the line after pulls it onto the monitor.
        f.y = anchor.y + anchor.height / 2 - rowMiddle;
    } else {
        // Below, unless it only fits above or there is more room above; where neither side
        // holds it, it is moved as far as needed onto the monitor.
        const int below = monitor.bottom() - anchor.bottom();
        const int above = anchor.y - monitor.y;
        // For example, on a monitor spanning 0..1000 with an anchor at 900..920 and a height of
        // 300: below is 80 and above is 900, so the menu opens above, at 600.
        f.y = f.height <= below || below >= above ? anchor.bottom() : anchor.y - f.height;
    }
    f.y = within(f.y, f.height, monitor.y, monitor.bottom());
    return out;
}

MenuPlacement placeSubmenu(int width, int height, const Box& monitor, const Box& parentFrame, int rowY)
{
    MenuPlacement out = fitted(width, height, monitor);
    Box& f = out.frame;
    f.x = parentFrame.right();
    if (f.x + f.width > monitor.right())
        f.x = parentFrame.x - f.width >= monitor.x ? parentFrame.x - f.width : monitor.right() - f.width;
    f.x = within(f.x, f.width, monitor.x, monitor.right());
    // The rows start border + padding below the frame's top, so this puts the first row level with
    // rowY.
    f.y = within(rowY - border - padding, f.height, monitor.y, monitor.bottom());
    return out;
}

PlacedMenu::PlacedMenu(MenuLayout layout, MenuPlacement placement)
    : layout_(std::move(layout)), placement_(placement)
{
}

Box PlacedMenu::viewport() const
{
    // A scrolling menu gives up scrollArrowHeight at both the top and the bottom for its arrows.
    const int arrows = placement_.scrolls ? scrollArrowHeight : 0;
    return Box{border, border + arrows, frame().width - 2 * border,
               std::max(0, frame().height - 2 * border - 2 * arrows)};
}

int PlacedMenu::maximumScroll() const
{
    // Scrolls until the content's bottom meets the viewport's, so content of 500 in a viewport of
    // 300 scrolls up to 200.
    return placement_.scrolls ? std::max(0, layout_.contentHeight() - viewport().height) : 0;
}

bool PlacedMenu::scrollBy(int dy)
{
    // Clamped, so once at either end a further scroll reports no move.
    const int scroll = std::clamp(scroll_ + dy, 0, maximumScroll());
    const bool moved = scroll != scroll_;
    scroll_ = scroll;
    return moved;
}

bool PlacedMenu::reveal(int row)
{
    if (!placement_.scrolls || row < 0 || row >= layout_.rowCount())
        return false;
    const Box& r = layout_.row(row);
    const int visible = viewport().height;
    // The first and last rows take the padding with them.
    const int top = row == 0 ? 0 : r.y;
    const int bottom = row == layout_.rowCount() - 1 ? layout_.contentHeight() : r.bottom();
    // The scroll moves only as far as needed: up to the row's top, or down until its bottom shows.
    if (top < scroll_)
        return scrollBy(top - scroll_);
    if (bottom > scroll_ + visible)
        return scrollBy(bottom - scroll_ - visible);
    return false;
}

Box PlacedMenu::rowInWindow(int index) const
{
    Box r = layout_.row(index);
    // From content to window: the viewport's top is added and the scroll taken away.
    r.y += viewport().y - scroll_;
    return r;
}

PlacedMenu::Hit PlacedMenu::hit(int rootX, int rootY) const
{
    Hit out;
    if (!frame().contains(rootX, rootY))
        return out;
    out.inside = true;
    const int x = rootX - frame().x;
    const int y = rootY - frame().y;
    const Box view = viewport();
    // In a scrolling menu, the bands above and below the viewport are the arrows.
    if (placement_.scrolls && y < view.y) {
        out.arrow = -1;
        return out;
    }
    if (placement_.scrolls && y >= view.bottom()) {
        out.arrow = 1;
        return out;
    }
    // A point on the border misses the viewport and gives no row. Inside it, adding the scroll
    // turns window y back into content y.
    if (x >= view.x && x < view.right() && y >= view.y && y < view.bottom())
        out.row = layout_.rowAt(y - view.y + scroll_);
    return out;
}

int firstSelectable(const MenuModel& model)
{
    return stepSelection(model, -1, 1);
}

int lastSelectable(const MenuModel& model)
{
    return stepSelection(model, -1, -1);
}

int stepSelection(const MenuModel& model, int from, int direction)
{
    const int count = int(model.entries.size());
    // Starting from -1, a step down begins just before index 0 and a step up just after the last
    // entry, so the first step lands on an end.
    int i = from < 0 ? (direction > 0 ? -1 : count) : from;
    for (i += direction; i >= 0 && i < count; i += direction)
        if (isSelectable(model.entries[std::size_t(i)]))
            return i;
    // With nothing selectable that way, from comes back unchanged; for firstSelectable and
    // lastSelectable on a menu without one, that is -1.
    return from;
}

} // namespace x11
} // namespace platform
