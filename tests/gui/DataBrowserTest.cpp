// The data browser on a frame without a native view, over a table whose sizes the test sets.

#include "ProbeViews.h"

#include "CDataBrowser.h"

#include <gtest/gtest.h>

using namespace GUI;

namespace {

// A fake data source whose row count, row height, column widths and fixed column are plain fields
// the tests change, calling recalculateLayout where the browser must see the change. It records
// cell mouse-downs and selection changes in one log, so tests can check their order.
struct Table : IDataBrowser {
    long getRowCount(CDataBrowser*) override { return rows; }
    long getColumnCount(CDataBrowser*) override { return long(widths.size()); }
    bool getColumnWidthLimits(long column, long& minWidth, long& maxWidth, CDataBrowser*) override
    {
        // The column equal to fixedColumn gets equal minimum and maximum, its current width, which
        // the grip test expects to turn resizing off; every other column may range from 20 to 100.
        // The default -1 matches no column.
        minWidth = column == fixedColumn ? widths[std::size_t(column)] : 20;
        maxWidth = column == fixedColumn ? widths[std::size_t(column)] : 100;
        return true;
    }
    long getColumnWidth(long column, CDataBrowser*) override { return widths[std::size_t(column)]; }
    // Writes straight into widths, so a drag shows up there at once.
    void setColumnWidth(long column, long width, CDataBrowser*) override { widths[std::size_t(column)] = width; }
    long getRowHeight(CDataBrowser*) override { return rowHeight; }
    void drawCell(CDrawContext*, const CRect&, long, long, long, CDataBrowser*) override {}
    CMouseEventResult onCellMouseDown(const CPoint&, const long&, long row, long column, CDataBrowser*) override
    {
        log.push_back("down " + std::to_string(row) + "," + std::to_string(column));
        return kMouseHandled;
    }
    void selectionChanged(CDataBrowser* browser) override
    {
        // Logs the row the browser reports during the notification, which shows whether the
        // selection is already updated when selectionChanged runs.
        log.push_back("selected " + std::to_string(browser->getSelectedRow()));
    }

    long rows = 8;
    long rowHeight = 20;
    // Three columns of 60; with column lines each takes 61 pixels, so column 1 starts at 61 and
    // column 2 at 122.
    std::vector<long> widths{60, 60, 60};
    long fixedColumn = -1;
    EventLog log;
};

// A 400 x 400 frame made with null arguments in place of a native view, recording every cursor the
// browser asks for.
struct CursorFrame : CFrame {
    CursorFrame() : CFrame(CRect(0, 0, 400, 400), nullptr, nullptr) {}
    void setCursor(CCursorType type) override { cursors.push_back(type); }
    std::vector<CCursorType> cursors;
};

class BrowserTest : public testing::Test {
protected:
    // Browsers from make() are added to the frame and not released on their own; releasing the
    // frame once here is the test's whole cleanup.
    ~BrowserTest() override { frame->forget(); }
    // No frame line: the header row (21 high) at the top, the rows right under it.
    CDataBrowser* make(long style = CDataBrowser::kDrawHeader | CDataBrowser::kDrawRowLines |
                                    CDataBrowser::kDrawColumnLines | CScrollView::kNoFrame)
    {
        // At the frame's origin, so frame points and browser points coincide in the tests that
        // click through the frame.
        auto* browser = new CDataBrowser(CRect(0, 0, 200, 200), frame, &table, style);
        frame->addView(browser);
        return browser;
    }
    // Only the second field is set; the tests name each code by the key they use it as.
    static VstKeyCode key(unsigned char virt) { return VstKeyCode{0, virt, 0}; }

    Table table;
    CursorFrame* frame = new CursorFrame;
};

} // namespace

TEST_F(BrowserTest, RowsWithGridLinesAreOneTaller)
{
    CDataBrowser* browser = make();
    // Rows are 20 high plus one for the row line, so row 3 begins at 3 × 21 = 63 and ends 21 later
    // at 84, counted from the top of the row area, not the browser.
    const CRect row3 = browser->getCellBounds(3, 0);
    EXPECT_EQ(row3.top, 63);
    EXPECT_EQ(row3.bottom, 84);
    // Row 1 spans 21 to 42; column 2 begins at 2 × 61 = 122 and covers its own 60 pixels.
    EXPECT_EQ(browser->getCellBounds(1, 2), CRect(122, 21, 182, 42)) << "columns after two of 60 + 1";

    long row = -1;
    long column = -1;
    CDataBrowserView* rows = browser->getRowView();
    const CPoint topLeft = rows->getViewSize().getTopLeft();
    // Relative to the row view: x 61 is the first pixel of column 1 (61 to 121) and y 62 lies in
    // row 2 (42 to 63).
    EXPECT_TRUE(rows->getCell(CPoint(topLeft.h + 61, topLeft.v + 62), row, column));
    EXPECT_EQ(row, 2);
    EXPECT_EQ(column, 1);

    // The same through the frame: the rows start under the header.
    ASSERT_EQ(browser->getScrollContainer()->getViewSize().top, 21);
    // x 10 lies in column 0; adding the header height reaches the same row as above.
    CPoint where(10, 21 + 62);
    EXPECT_EQ(frame->onMouseDown(where, kButtonLeft), kMouseHandled);
    EXPECT_EQ(browser->getSelectedRow(), 2);
    // The selection notification comes before the cell's mouse-down.
    EXPECT_EQ(table.log, (EventLog{"selected 2", "down 2,0"}));
}

TEST_F(BrowserTest, ClicksOffTheCellsSelectNothing)
{
    // With neither header nor lines and rows of height 0 there is no cell any point could hit.
    table.rowHeight = 0;
    CDataBrowser* browser = make(CScrollView::kNoFrame);
    long row = -1;
    long column = -1;
    EXPECT_FALSE(browser->getRowView()->getCell(CPoint(5, 5), row, column)) << "no rows of height 0";
    CPoint where(5, 5);
    // The press is still reported as handled though it hit nothing.
    EXPECT_EQ(browser->getRowView()->onMouseDown(where, kButtonLeft), kMouseHandled);

    table.rowHeight = 20;
    browser->recalculateLayout();
    // Without column lines the three columns end at 180, so x 185 is past them; eight rows of 20
    // end at 160, and that edge belongs to no row.
    EXPECT_FALSE(browser->getRowView()->getCell(CPoint(185, 5), row, column)) << "right of the last column";
    EXPECT_FALSE(browser->getRowView()->getCell(CPoint(5, 160), row, column)) << "at the bottom edge";
    EXPECT_EQ(browser->getSelectedRow(), -1);
    // None of the presses above selected a row or reached the table.
    EXPECT_TRUE(table.log.empty());
}

TEST_F(BrowserTest, GripIsTheLastFivePixelsOfAResizableColumn)
{
    // y 10 is inside the 21-high header, where the grips are.
    make();
    struct Case {
        long x;
        CMouseEventResult result;
    };
    // Column 0 ends at 60, column 1 at 121.
    for (const Case& c : {Case{56, kMouseHandled}, Case{54, kMouseHandledNoTracking}, Case{117, kMouseHandled},
                          Case{115, kMouseHandledNoTracking}, Case{30, kMouseHandledNoTracking}}) {
        // Column 0's grip is 55 to 59 and column 1's is 116 to 120, so 56 and 117 start a drag
        // while 54, 115 and 30 do not.
        SCOPED_TRACE(c.x);
        CPoint where(c.x, 10);
        EXPECT_EQ(frame->onMouseDown(where, kButtonLeft), c.result);
        frame->onMouseUp(where, kButtonLeft);
    }
    // Four entries for five presses: a resize cursor for each of the two grip presses, each
    // followed by the default cursor again.
    EXPECT_EQ(frame->cursors, (std::vector<CCursorType>{kCursorResizeHorizontal, kCursorDefault,
                                                        kCursorResizeHorizontal, kCursorDefault}));

    // With equal limits column 0 cannot change width, so a press at 57, inside its grip, starts no
    // drag.
    table.fixedColumn = 0;
    CPoint fixed(57, 10);
    EXPECT_EQ(frame->onMouseDown(fixed, kButtonLeft), kMouseHandledNoTracking) << "equal limits";
}

TEST_F(BrowserTest, DraggingAGripStopsAtTheLimits)
{
    CDataBrowser* browser = make();
    CPoint press(58, 10);
    // The grip press fixes the starting point and width for the moves that follow.
    ASSERT_EQ(frame->onMouseDown(press, kButtonLeft), kMouseHandled);
    CPoint wider(78, 10);
    // Moving 20 pixels right makes column 0 80 wide, and the browser lays itself out again at
    // once, so column 1 then starts at 80 + 1.
    frame->onMouseMoved(wider, kButtonLeft);
    EXPECT_EQ(table.widths[0], 80);
    EXPECT_EQ(browser->getCellBounds(0, 1).left, 81) << "laid out again";
    CPoint far(300, 10);
    // 242 pixels right would give 302, cut to the table's maximum of 100; the move to -100 is cut
    // to the minimum of 20.
    frame->onMouseMoved(far, kButtonLeft);
    EXPECT_EQ(table.widths[0], 100);
    CPoint narrow(-100, 10);
    frame->onMouseMoved(narrow, kButtonLeft);
    EXPECT_EQ(table.widths[0], 20);
    // The width comes from the width at the press plus the whole distance from the press point,
    // not from the clamped value before, so returning to 58 gives 60 again.
    frame->onMouseMoved(press, kButtonLeft);
    EXPECT_EQ(table.widths[0], 60) << "back at the press point: the width at the press";
    frame->onMouseUp(press, kButtonLeft);
    // After the drag the header is as wide as three columns of 60 plus three lines: 183.
    EXPECT_EQ(browser->getHeaderView()->getViewSize().width(), 183);
}

TEST_F(BrowserTest, ArrowKeysMoveTheSelection)
{
    CDataBrowser* browser = make();
    CDataBrowserView* rows = browser->getRowView();
    VstKeyCode up = key(12);
    VstKeyCode down = key(14);
    // Arrow keys return 1 even when they leave the selection as it is, at an end or with nothing
    // selected.
    EXPECT_EQ(rows->onKeyDown(up), 1);
    EXPECT_EQ(browser->getSelectedRow(), -1) << "up without a selection";
    // Down with nothing selected selects the first row.
    EXPECT_EQ(rows->onKeyDown(down), 1);
    EXPECT_EQ(browser->getSelectedRow(), 0);
    EXPECT_EQ(rows->onKeyDown(up), 1);
    EXPECT_EQ(browser->getSelectedRow(), 0) << "up at row 0";
    browser->setSelectedRow(7);
    table.log.clear();
    EXPECT_EQ(rows->onKeyDown(down), 1);
    EXPECT_EQ(browser->getSelectedRow(), 7) << "down at the last row";
    // Down at the last row neither moves the selection nor calls selectionChanged.
    EXPECT_TRUE(table.log.empty());
    VstKeyCode left = key(11);
    // A key the rows do not use returns -1.
    EXPECT_EQ(rows->onKeyDown(left), -1);

    // Moving down past the window scrolls the row into view.
    table.rows = 40;
    // Passing true keeps row 7 selected, so the twelve presses below end at 19; row 19 begins at
    // 19 × 21 = 399, far below the 179 pixels left under the header, so the browser must scroll.
    browser->recalculateLayout(true);
    for (int i = 0; i < 12; ++i)
        rows->onKeyDown(down);
    EXPECT_EQ(browser->getSelectedRow(), 19);
    const CRect shown = browser->getCellBounds(19, 0);
    EXPECT_GE(shown.top, 0);
    // Cell bounds follow the scroll, so they fall inside the container only when the row is shown.
    EXPECT_LE(shown.bottom, browser->getScrollContainer()->getViewSize().height());
}

TEST_F(BrowserTest, LayoutDropsOrKeepsTheSelection)
{
    CDataBrowser* browser = make();
    browser->setSelectedRow(5);
    // true keeps a selection that still exists; false drops it.
    browser->recalculateLayout(true);
    EXPECT_EQ(browser->getSelectedRow(), 5);
    browser->recalculateLayout(false);
    EXPECT_EQ(browser->getSelectedRow(), -1);

    browser->setSelectedRow(5);
    // With five rows the last index is 4, so the kept row 5 no longer exists and the selection is
    // cleared.
    table.rows = 5;
    browser->recalculateLayout(true);
    EXPECT_EQ(browser->getSelectedRow(), -1) << "row 5 is gone";

    browser->setSelectedRow(50);
    // An index past the end selects the last row.
    EXPECT_EQ(browser->getSelectedRow(), 4) << "at most the last row";
}

TEST_F(BrowserTest, HeaderFollowsTheHorizontalScrolling)
{
    // Three columns of 150 without lines are 450 wide against a 200-wide browser, leaving 250 to
    // scroll.
    table.widths = {150, 150, 150};
    CDataBrowser* browser = make(CDataBrowser::kDrawHeader | CScrollView::kHorizontalScrollbar | CScrollView::kNoFrame);
    CScrollbar* bar = browser->getHorizontalScrollbar();
    ASSERT_NE(bar, nullptr);
    // 1.0 is the end of the bar's range; the test calls valueChanged itself to pass the new value
    // on to the browser.
    bar->setValue(1.0f);
    browser->valueChanged(bar);
    EXPECT_EQ(browser->getScrollOffset().h, -250);
    // The header and the rows move by the same offset as the scroll view.
    EXPECT_EQ(browser->getHeaderView()->getViewSize().left, -250);
    EXPECT_EQ(browser->getRowView()->getViewSize().left, -250);
    EXPECT_EQ(browser->getHeaderView()->getViewSize().width(), 450 + 16) << "over the bar's corner too";
}
