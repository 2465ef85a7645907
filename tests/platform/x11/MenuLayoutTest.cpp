// The menu window's geometry without a display: where menus open on a monitor, how tall menus
// scroll and what lies under the pointer, and which entries the keyboard steps to.

#include "MenuLayout.h"

#include "TextFont.h"

#include <gtest/gtest.h>

#include <memory>

using namespace platform::x11;

namespace {

// An ordinary row. Entries made with enabled false are the ones the keyboard steps skip below.
MenuEntry entry(const char* title, bool enabled = true)
{
    MenuEntry e;
    e.title = title;
    e.enabled = enabled;
    return e;
}

// A separator is also marked disabled, so selection steps pass over it.
MenuEntry separator()
{
    MenuEntry e;
    e.separator = true;
    e.enabled = false;
    return e;
}

// Gives count identical enabled rows, used to build a menu taller than the screen.
MenuModel rows(int count)
{
    MenuModel model;
    for (int i = 0; i < count; ++i)
        model.entries.push_back(entry("Entry"));
    return model;
}

// The tests that measure rows need a real font. A null result fails them through ASSERT_TRUE
// instead of being dereferenced.
std::unique_ptr<platform::draw::TextFont> font()
{
    return platform::draw::TextFont::create("DejaVu Sans", 12, false, false);
}

// A single 1280×1024 monitor at the origin, used by most cases.
const Box screen{0, 0, 1280, 1024};

} // namespace

TEST(X11MenuLayout, MenusOpenBesideTheirControlAndStayOnTheMonitor)
{
    using Kind = MenuRequest::Kind;
    struct Case {
        const char* name;
        Box monitor;
        Kind kind;
        Box anchor;
        int width, height;
        int selectedY, selectedHeight;   // the pop-up's selected row in the content
        Box expected;
        bool scrolls;
    };
    // Trace: a pull-down under (100, 100, 80, 20) starts at its bottom, 120. At y 950, 970 + 200
    // passes 1024, so the menu opens above at 950 - 200 = 750. At x 1250, 1250 + 150 passes 1280,
    // so it moves back to 1130. A menu 900 high at y 400 fits neither below (604) nor above (400),
    // so it takes the larger side and moves up to 1024 - 900 = 124.
    const Case cases[] = {
        {"pull-down under its control", screen, Kind::pullDown, {100, 100, 80, 20}, 150, 200, 0, 0,
         {100, 120, 150, 200}, false},
        {"pull-down with no room below opens above", screen, Kind::pullDown, {100, 950, 80, 20}, 150, 200, 0, 0,
         {100, 750, 150, 200}, false},
        {"pull-down at the right edge moves left", screen, Kind::pullDown, {1250, 100, 20, 20}, 150, 200, 0, 0,
         {1130, 120, 150, 200}, false},
        {"pull-down in the bottom-right corner", screen, Kind::pullDown, {1260, 1004, 20, 20}, 150, 200, 0, 0,
         {1130, 804, 150, 200}, false},
        {"pull-down fitting neither side takes the larger and moves", screen, Kind::pullDown, {100, 400, 80, 20},
         150, 900, 0, 0, {100, 124, 150, 900}, false},
        // The selected row (content y 48, 22 high) centred on the control: 110 - (1 + 48 + 11).
        {"pop-up puts the selected row over its control", screen, Kind::popUp, {100, 100, 80, 20}, 150, 200, 48,
         22, {100, 50, 150, 200}, false},
        {"pop-up near the top moves down", screen, Kind::popUp, {100, 10, 80, 20}, 150, 200, 150, 22,
         {100, 0, 150, 200}, false},
        {"taller than the monitor fills it and scrolls", screen, Kind::pullDown, {100, 100, 80, 20}, 150, 3000, 0,
         0, {100, 0, 150, 1024}, true},
        {"on a second monitor", Box{1280, 0, 1024, 768}, Kind::pullDown, {2250, 700, 40, 20}, 150, 200, 0, 0,
         {2154, 500, 150, 200}, false},
    };
    // Every case must also lie wholly within its monitor, whatever else it tests.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Pop-up near the top: the control's centre 20 minus (1 + 150 + 11) is -142, moved down to
        // 0. On the second monitor (right edge 2304), 2250 + 150 overflows, giving 2154, and 720 +
        // 200 passes 768, so the menu opens above at 500. A menu 3000 high is cut to the monitor's
        // 1024 and scrolls.
        const MenuPlacement p =
            placeMenu(c.width, c.height, c.monitor, c.kind, c.anchor, c.selectedY, c.selectedHeight);
        EXPECT_EQ(p.frame.x, c.expected.x);
        EXPECT_EQ(p.frame.y, c.expected.y);
        EXPECT_EQ(p.frame.width, c.expected.width);
        EXPECT_EQ(p.frame.height, c.expected.height);
        EXPECT_EQ(p.scrolls, c.scrolls);
        EXPECT_GE(p.frame.x, c.monitor.x);
        EXPECT_GE(p.frame.y, c.monitor.y);
        EXPECT_LE(p.frame.right(), c.monitor.right());
        EXPECT_LE(p.frame.bottom(), c.monitor.bottom());
    }
}

// The submenu opens at the parent's right edge, 100 + 150 = 250. Near the edge, 1250 + 120 passes
// 1280, so it opens left of the parent at 1100 - 120 = 980. For a row at 1000 the menu would pass
// the bottom, so it moves up until its bottom is 1024.
TEST(X11MenuLayout, SubmenusOpenOnTheRightElseOnTheLeftLevelWithTheirRow)
{
    const Box parent{100, 100, 150, 300};
    const MenuPlacement right = placeSubmenu(120, 200, screen, parent, 160);
    EXPECT_EQ(right.frame.x, 250);
    // Its first row (below the border and the padding) level with the parent's row.
    EXPECT_EQ(right.frame.y + menuMetrics::border + menuMetrics::padding, 160);

    const Box nearEdge{1100, 100, 150, 300};
    EXPECT_EQ(placeSubmenu(120, 200, screen, nearEdge, 160).frame.x, 980);

    const MenuPlacement low = placeSubmenu(120, 200, screen, parent, 1000);
    EXPECT_EQ(low.frame.bottom(), 1024) << "moved up onto the monitor";
}

// The third argument to MenuLayout is a minimum width: 400 yields exactly 400. rowAt maps a
// content y to a row index and gives -1 in the padding. Each row covers y up to bottom() - 1, so
// bottom() itself lies outside the row.
TEST(X11MenuLayout, RowsColumnsAndWhatIsUnderThePointer)
{
    const auto f = font();
    ASSERT_TRUE(f);
    MenuModel model;
    model.entries = {entry("Open"), separator(), entry("Close")};
    MenuModel withKeys = model;
    withKeys.entries[0].keyText = "Ctrl+Shift+O";
    const MenuLayout plain(model, *f, 0);
    const MenuLayout keyed(withKeys, *f, 0);
    // The key text adds its own width on top of the gap, so the keyed menu is wider than the plain
    // one by more than keyGap.
    EXPECT_GT(keyed.width(), plain.width() + menuMetrics::keyGap) << "key equivalents widen the menu";
    EXPECT_EQ(MenuLayout(model, *f, 400).width(), 400) << "at least as wide as asked";

    ASSERT_EQ(plain.rowCount(), 3);
    EXPECT_EQ(plain.row(1).height, menuMetrics::separatorHeight);
    EXPECT_EQ(plain.contentHeight(), 2 * menuMetrics::padding + 2 * plain.rowHeight() + menuMetrics::separatorHeight);
    EXPECT_EQ(plain.rowAt(0), -1) << "the padding is no row";
    EXPECT_EQ(plain.rowAt(menuMetrics::padding), 0);
    EXPECT_EQ(plain.rowAt(plain.row(1).y + 4), 1);
    EXPECT_EQ(plain.rowAt(plain.row(2).bottom() - 1), 2);
    EXPECT_EQ(plain.rowAt(plain.row(2).bottom()), -1);

    // Indenting two rows by one step widens the menu by exactly one indentStep, not two, so the
    // width follows the widest row rather than a sum.
    MenuModel indented = model;
    indented.entries[0].indentation = 1;
    indented.entries[2].indentation = 1;
    EXPECT_EQ(MenuLayout(indented, *f, 0).width(), plain.width() + menuMetrics::indentStep);
}

// The placed menu fills the monitor, and its viewport loses the border and one scroll arrow at the
// top and bottom. reveal scrolls until a row is wholly in view and answers whether the scroll
// changed. Revealing the last row reaches maximumScroll.
TEST(X11MenuLayout, ATallMenuScrollsToEachRowAndItsArrowsAreHit)
{
    const auto f = font();
    ASSERT_TRUE(f);
    const MenuModel model = rows(120);
    MenuLayout layout(model, *f, 0);
    const int full = layout.fullHeight();
    ASSERT_GT(full, screen.height);
    PlacedMenu placed(layout, placeMenu(layout.width(), full, screen, MenuRequest::Kind::pullDown,
                                        Box{100, 100, 80, 20}, 0, 0));
    ASSERT_TRUE(placed.scrolls());
    const Box view = placed.viewport();
    EXPECT_EQ(view.height, screen.height - 2 * menuMetrics::border - 2 * menuMetrics::scrollArrowHeight);

    EXPECT_TRUE(placed.reveal(119));
    EXPECT_EQ(placed.scroll(), placed.maximumScroll());
    const Box last = placed.rowInWindow(119);
    EXPECT_LE(last.bottom(), view.bottom());
    EXPECT_GE(last.y, view.y);
    // rowInWindow is relative to the frame, so adding the frame's origin gives the screen point
    // that hit expects. The top arrow strip answers -1 and the bottom one answers 1.
    const PlacedMenu::Hit onLast = placed.hit(placed.frame().x + 20, placed.frame().y + last.y + 2);
    EXPECT_EQ(onLast.row, 119);
    EXPECT_FALSE(placed.reveal(119)) << "already shown";

    EXPECT_EQ(placed.hit(placed.frame().x + 20, placed.frame().y + 3).arrow, -1);
    EXPECT_EQ(placed.hit(placed.frame().x + 20, placed.frame().bottom() - 3).arrow, 1);
    EXPECT_FALSE(placed.hit(placed.frame().x - 1, placed.frame().y + 300).inside);

    EXPECT_TRUE(placed.reveal(0));
    EXPECT_EQ(placed.scroll(), 0);
    EXPECT_FALSE(placed.scrollBy(-10)) << "no scrolling above the top";
}

// Starting from -1, a step goes to the first selectable entry (direction 1) or the last (direction
// -1). Steps stop at the ends instead of wrapping: from 5 forward stays at 5, and from 1 back
// stays at 1. A step forward from 1 passes the separator and the disabled entry to reach 4. With
// nothing selectable, every answer is -1.
TEST(X11MenuLayout, KeyboardStepsSkipSeparatorsDisabledAndTitleEntries)
{
    MenuModel model;
    MenuEntry title = entry("Section", false);
    title.indentation = 1;
    model.entries = {title, entry("A"), separator(), entry("Off", false), entry("B"), entry("C"), title};
    struct Case {
        int from, direction, expected;
    };
    const Case cases[] = {{-1, 1, 1}, {1, 1, 4}, {4, 1, 5}, {5, 1, 5}, {-1, -1, 5}, {5, -1, 4}, {4, -1, 1},
                          {1, -1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " by " << c.direction);
        EXPECT_EQ(stepSelection(model, c.from, c.direction), c.expected);
    }
    EXPECT_EQ(firstSelectable(model), 1);
    EXPECT_EQ(lastSelectable(model), 5);
    MenuModel none;
    none.entries = {title, separator()};
    EXPECT_EQ(firstSelectable(none), -1);
    EXPECT_EQ(stepSelection(none, -1, -1), -1);
}
