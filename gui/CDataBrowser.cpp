/*
 * Shows a table in three parts. The browser is a scroll view that owns the layout and the
 * selection. The row view is the scrolled area; it draws the cells and maps clicks and keys to
 * rows and columns. The header is a title row in its own container, and dragging a column's right
 * edge there resizes the column. Contents, sizes and drawing all come from an IDataBrowser data
 * source, which the browser remembers and forgets when the source is reference counted. Row and
 * column pitches add the grid line width to the source's sizes, and recalculateLayout must run
 * after sizes or counts change for positions to match. A cell edit lays a CTextEdit over the cell
 * and reports its text when it loses focus.
 */
#include "CDataBrowser.h"

#include "CDrawContext.h"
#include "CFrame.h"
#include "CTextEdit.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace GUI {

namespace {

// True when a and b share at least one pixel; rectangles that only touch do not meet, as right and
// bottom are exclusive.
bool meets(const CRect& a, const CRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Fills exactly the pixels of r. A filled drawRect covers one column and one row less than its
// rectangle (at line width 1), as the frame of a stroked one lies on its last column and row.
void fillExactly(CDrawContext* context, const CRect& r, CColor color)
{
    context->setLineWidth(1);
    context->setFillColor(color);
    context->drawRect(CRect(r.left, r.top, r.right + 1, r.bottom + 1), kDrawFilled);
}

constexpr long kGripWidth = 5;
// Where a cell's text edit keeps its cell: 64-bit row and column.
constexpr CViewAttributeID kRowAttribute = makeAttributeID('r', 'o', 'w', ' ');
constexpr CViewAttributeID kColumnAttribute = makeAttributeID('c', 'o', 'l', ' ');

std::int64_t cellAttribute(const CView* view, CViewAttributeID id)
{
    // -1 when the attribute is missing or of another size, the same value as no row.
    std::int64_t value = -1;
    long size = 0;
    if (!view->getAttribute(id, sizeof value, &value, size) || size != sizeof value)
        return -1;
    return value;
}
// Virtual key codes as CControl uses them: 12 up, 14 down.
constexpr unsigned char kKeyUp = 12;
constexpr unsigned char kKeyDown = 14;

} // namespace

// Row view -----------------------------------------------------------------------------------------

CDataBrowserView::CDataBrowserView(const CRect& size, IDataBrowser* dataSource, CDataBrowser* browser, long style)
    : CView(size), dataSource_(dataSource), browser_(browser), style_(style)
{
    setTransparency(true);
    // The view takes the focus so that the arrow keys reach onKeyDown.
    setWantsFocus(true);
}

bool CDataBrowserView::getCell(const CPoint& where, long& row, long& column) const
{
    const long h = browser_->rowHeight();
    // A row height of 0 (or less) holds no row.
    if (h <= 0)
        return false;
    // For example, a pitch of 20 and y 45 give row 2. Columns are walked by their pitch, so a
    // click on a column line belongs to the column on its left.
    const long y = where.v - size_.top;
    if (y < 0)
        return false;
    row = y / h;
    if (row >= dataSource_->getRowCount(browser_))
        return false;
    const long x = where.h - size_.left;
    long right = 0;
    const long columns = dataSource_->getColumnCount(browser_);
    for (column = 0; column < columns; ++column) {
        right += browser_->columnWidth(column);
        // A point left of the view (x < 0) is no cell, and neither is one past the last column.
        if (right > x)
            return x >= 0;
    }
    return false;
}

void CDataBrowserView::draw(CDrawContext* context)
{
    drawRect(context, size_);
}

void CDataBrowserView::drawRect(CDrawContext* context, const CRect& update)
{
    const long h = browser_->rowHeight();
    const long rows = dataSource_->getRowCount(browser_);
    const long columns = dataSource_->getColumnCount(browser_);
    const long selected = browser_->getSelectedRow();
    long lineWidth = 0;
    CColor lineColor = kBlackCColor;
    // The source is asked for the grid only when a line style is set; otherwise a width of 0 draws
    // no lines.
    if (style_ & (CDataBrowser::kDrawRowLines | CDataBrowser::kDrawColumnLines))
        dataSource_->getGridLine(lineWidth, lineColor, browser_);

    // The rows that meet the update area.
    long firstRow = 0;
    long endRow = rows;
    if (h > 0) {
        // Only rows that cross the update area are visited. For example, a pitch of 20 and an
        // update from 30 to 70 below the view's top give rows 1 to 3 (end 4). With a height of 0
        // every row is tried.
        firstRow = std::max(0L, (update.top - size_.top) / h);
        endRow = std::min(rows, (update.bottom - size_.top) / h + 1);
    }
    long x = size_.left;
    for (long column = 0; column < columns; ++column) {
        const long width = dataSource_->getColumnWidth(column, browser_);
        for (long row = firstRow; row < endRow; ++row) {
            const long y = size_.top + row * h;
            // A cell spans the source's data width; the column line after it is drawn on its own.
            const CRect cell(x, y, x + width, y + h);
            if (meets(cell, update))
                dataSource_->drawCell(context, cell, row, column, row == selected ? IDataBrowser::kRowSelected : 0,
                                      browser_);
        }
        // A column line fills the grid width just right of the column's data width, down the
        // view's whole height.
        if ((style_ & CDataBrowser::kDrawColumnLines) && lineWidth > 0)
            fillExactly(context, CRect(x + width, size_.top, x + width + lineWidth, size_.bottom), lineColor);
        // Advances by the column pitch, the data width plus the line.
        x += browser_->columnWidth(column);
    }
    // Row lines come after all the cells, over the bottom lineWidth pixels of each row pitch,
    // which include the line.
    if ((style_ & CDataBrowser::kDrawRowLines) && lineWidth > 0 && h > 0) {
        for (long row = firstRow; row < endRow; ++row) {
            const long bottom = size_.top + (row + 1) * h;
            fillExactly(context, CRect(size_.left, bottom - lineWidth, size_.right, bottom), lineColor);
        }
    }
    setDirty(false);
}

CMouseEventResult CDataBrowserView::onMouseDown(CPoint& where, const long& buttons)
{
    long row;
    long column;
    // A press outside every cell is taken without changing the selection.
    if (!getCell(where, row, column))
        return kMouseHandled;
    const long selected = browser_->getSelectedRow();
    if (row != selected) {
        browser_->invalidateRow(row);
        browser_->invalidateRow(selected);
        // The row is selected before the source hears of the click.
        browser_->setSelectedRow(row, false);
    }
    return dataSource_->onCellMouseDown(where, buttons, row, column, browser_);
}

CMouseEventResult CDataBrowserView::onMouseMoved(CPoint& where, const long& buttons)
{
    long row;
    long column;
    // Moves and releases outside a cell are not handled, so the source only hears of points that
    // lie on a cell.
    if (!getCell(where, row, column))
        return kMouseNotHandled;
    return dataSource_->onCellMouseMoved(where, buttons, row, column, browser_);
}

CMouseEventResult CDataBrowserView::onMouseUp(CPoint& where, const long& buttons)
{
    long row;
    long column;
    if (!getCell(where, row, column))
        return kMouseNotHandled;
    return dataSource_->onCellMouseUp(where, buttons, row, column, browser_);
}

long CDataBrowserView::onKeyDown(VstKeyCode& key)
{
    if (key.virt != kKeyUp && key.virt != kKeyDown)
        return -1;
    const long selected = browser_->getSelectedRow();
    const long rows = dataSource_->getRowCount(browser_);
    long row = selected;
    // Up stops at row 0 and down at the last row. With no selection, down picks row 0 and up does
    // nothing; for example, -1 with 5 rows goes down to 0.
    if (key.virt == kKeyUp && selected > 0)
        row = selected - 1;
    else if (key.virt == kKeyDown && selected < rows - 1)
        row = selected < 0 ? 0 : selected + 1;
    if (row != selected) {
        browser_->invalidateRow(selected);
        browser_->invalidateRow(row);
        browser_->setSelectedRow(row, true);
        browser_->makeRowVisible(row);
    }
    // Both arrows answer 1, even at an end of the list.
    return 1;
}

// Header ---------------------------------------------------------------------------------------------

CDataBrowserHeader::CDataBrowserHeader(const CRect& size, IDataBrowser* dataSource, CDataBrowser* browser, long style)
    : CView(size), dataSource_(dataSource), browser_(browser), style_(style)
{
    setTransparency(true);
}

void CDataBrowserHeader::draw(CDrawContext* context)
{
    drawRect(context, size_);
}

void CDataBrowserHeader::drawRect(CDrawContext* context, const CRect& update)
{
    const long h = browser_->rowHeight();
    const long columns = dataSource_->getColumnCount(browser_);
    long x = size_.left;
    for (long column = 0; column < columns; ++column) {
        // Titles span the data width and advance by the pitch, matching the columns below them.
        const CRect title(x, size_.top, x + dataSource_->getColumnWidth(column, browser_), size_.top + h);
        if (meets(title, update))
            dataSource_->drawHeaderCell(context, title, column, 0, browser_);
        x += browser_->columnWidth(column);
    }
    setDirty(false);
}

long CDataBrowserHeader::gripAt(const CPoint& where) const
{
    const long h = browser_->rowHeight();
    // Only points within the header row's height count. A grip is the last kGripWidth pixels of a
    // column's data width, right edge included, so a column ending at 100 has its grip at 96 to
    // 100.
    if (where.v < size_.top || where.v > size_.top + h)
        return -1;
    const long columns = dataSource_->getColumnCount(browser_);
    long x = size_.left;
    for (long column = 0; column < columns; ++column) {
        const long right = x + dataSource_->getColumnWidth(column, browser_);
        if (where.h >= x && where.h <= right && right - where.h < kGripWidth)
            return column;
        x += browser_->columnWidth(column);
    }
    return -1;
}

void CDataBrowserHeader::setCursor(CCursorType type)
{
    if (CFrame* frame = getFrame())
        frame->setCursor(type);
}

CMouseEventResult CDataBrowserHeader::onMouseDown(CPoint& where, const long& buttons)
{
    const long column = gripAt(where);
    // Outside a grip the press is taken without tracking.
    if (column < 0)
        return kMouseHandledNoTracking;
    long minWidth = 0;
    long maxWidth = 0;
    // A column the source gives no limits for, or a fixed one (min equals max), cannot be resized.
    if (!dataSource_->getColumnWidthLimits(column, minWidth, maxWidth, browser_) || minWidth == maxWidth)
        return kMouseHandledNoTracking;
    resizingColumn_ = column;
    startWidth_ = dataSource_->getColumnWidth(column, browser_);
    startPoint_ = where;
    setCursor(kCursorResizeHorizontal);
    // Applies the limits to the current width at once: at the press point the drag distance is 0.
    return onMouseMoved(where, buttons);
}

CMouseEventResult CDataBrowserHeader::onMouseMoved(CPoint& where, const long& buttons)
{
    long minWidth = 0;
    long maxWidth = 0;
    // Without the left button this is hovering: the cursor shows whether the column under it can
    // be resized.
    if (!(buttons & kButtonLeft)) {
        const long column = gripAt(where);
        const bool resizable = column >= 0 && dataSource_->getColumnWidthLimits(column, minWidth, maxWidth, browser_) &&
                               minWidth != maxWidth;
        setCursor(resizable ? kCursorResizeHorizontal : kCursorDefault);
        return kMouseHandled;
    }
    if (resizingColumn_ < 0 || !dataSource_->getColumnWidthLimits(resizingColumn_, minWidth, maxWidth, browser_))
        return kMouseNotHandled;
    // Worked out from the press every time, so that coming back to the press point gives the
    // width at the press again.
    const long width = std::min(maxWidth, std::max(minWidth, startWidth_ + where.h - startPoint_.h));
    // For example, a start width of 80 pressed at x 200 and moved to x 230 gives 110, clamped to
    // the limits. Only a real change lays the table out again, which moves the rows and the
    // header.
    if (width != dataSource_->getColumnWidth(resizingColumn_, browser_)) {
        dataSource_->setColumnWidth(resizingColumn_, width, browser_);
        browser_->recalculateLayout(true);
    }
    return kMouseHandled;
}

CMouseEventResult CDataBrowserHeader::onMouseUp(CPoint&, const long&)
{
    // Ends any drag; moves with the button down are ignored until the next press on a grip.
    resizingColumn_ = -1;
    setCursor(kCursorDefault);
    return kMouseHandled;
}

CMouseEventResult CDataBrowserHeader::onMouseExited(CPoint&, const long&)
{
    setCursor(kCursorDefault);
    return kMouseHandled;
}

// Browser --------------------------------------------------------------------------------------------

CDataBrowser::CDataBrowser(const CRect& size, CFrame* frame, IDataBrowser* dataSource, long style,
                           long scrollbarWidth, CBitmap* background)
    : CScrollView(size, CRect(0, 0, 0, 0), frame, style, scrollbarWidth, background), dataSource_(dataSource)
{
    setTransparency(true);
    // The row view gets its size in recalculateLayout; it shares the style so that it knows which
    // grid lines to draw.
    rowView_ = new CDataBrowserView(CRect(0, 0, 0, 0), dataSource, this, style);
    addView(rowView_);
    // A data source that is also a CBaseObject is kept alive as long as the browser; a plain one
    // must outlive the browser.
    if (auto* counted = dynamic_cast<CBaseObject*>(dataSource_))
        counted->remember();
}

CDataBrowser::~CDataBrowser()
{
    // The views go first: they draw from the data source to the end.
    CViewContainer::removeAll(true);
    if (auto* counted = dynamic_cast<CBaseObject*>(dataSource_))
        counted->forget();
}

long CDataBrowser::gridLineWidth()
{
    // The grid width is 0 when neither line style is set, whatever the source says.
    if (!(style_ & (kDrawRowLines | kDrawColumnLines)))
        return 0;
    long width = 0;
    CColor color;
    dataSource_->getGridLine(width, color, this);
    return width;
}

long CDataBrowser::rowHeight()
{
    // The line width is added only with row lines; for example, a height of 18 with a 1-pixel row
    // line gives a pitch of 19.
    return dataSource_->getRowHeight(this) + ((style_ & kDrawRowLines) ? gridLineWidth() : 0);
}

long CDataBrowser::columnWidth(long column)
{
    return dataSource_->getColumnWidth(column, this) + ((style_ & kDrawColumnLines) ? gridLineWidth() : 0);
}

bool CDataBrowser::attached(CView* parent)
{
    // Lays out before the scroll view attaches, so the sizes are right for the first draw.
    recalculateLayout(true);
    return CScrollView::attached(parent);
}

void CDataBrowser::recalculateLayout(bool keepSelection)
{
    const long lineWidth = gridLineWidth();
    const long h = rowHeight();
    const long rows = dataSource_->getRowCount(this);
    const long columns = dataSource_->getColumnCount(this);
    const long contentHeight = rows * h;
    long contentWidth = 0;
    for (long column = 0; column < columns; ++column)
        contentWidth += columnWidth(column);

    long t = 0;
    if (style_ & kDrawHeader) {
        // The header's height is the source's row height plus the grid width, whether or not row
        // lines are set.
        t = dataSource_->getRowHeight(this) + lineWidth;
        // The bars and the scrolled content make room for the header row above them.
        for (CCView* node = firstChild_; node; node = node->next) {
            CView* child = node->view;
            // Only children still above t are pushed down, so repeated layouts do not move them
            // twice.
            if (child == headerContainer_ || child->getViewSize().top >= t)
                continue;
            CRect size = child->getViewSize();
            CRect area = child->getMouseableArea();
            size.top += t;
            area.top += t;
            child->setViewSize(size, false);
            child->setMouseableArea(area);
        }
        long headerWidth = contentWidth;
        if ((style_ & kHorizontalScrollbar) && horizontalBar_)
            headerWidth += horizontalBar_->getViewSize().height();
        if (headerView_) {
            // An existing header follows the horizontal scroll offset, so the titles stay over
            // their columns.
            const long x = getScrollOffset().h;
            const CRect header(x, 0, headerWidth + x, t);
            headerView_->setViewSize(header, true);
            headerView_->setMouseableArea(header);
        } else {
            // The header container is made only once; without kNoFrame it is inset one pixel at
            // the sides and the top.
            const CRect place = (style_ & kNoFrame) ? CRect(0, 0, size_.width(), t) : CRect(1, 1, size_.width() - 1, t);
            headerContainer_ = new CViewContainer(place, getFrame());
            headerContainer_->setTransparency(true);
            headerView_ = new CDataBrowserHeader(CRect(0, 0, headerWidth, t), dataSource_, this, style_);
            headerContainer_->addView(headerView_);
            // Added through CViewContainer::addView rather than the scroll view's own addView.
            CViewContainer::addView(headerContainer_, static_cast<CView*>(nullptr));
        }
    }

    // The content starts below the header; for example, 10 rows with a pitch of 19 and t 19 give a
    // top of 19 and a bottom of 209.
    const CRect content = t ? CRect(0, t, contentWidth, contentHeight + t) : CRect(0, 0, contentWidth, contentHeight);
    setContainerSize(content, true);
    const CPoint offset = getScrollOffset();
    CRect rowSize = content;
    // The row view is shifted by the scroll offset: right by offset.h and up by offset.v.
    rowSize.offset(offset.h, -offset.v);
    rowView_->setViewSize(rowSize, false);
    rowView_->setMouseableArea(rowSize);
    // Before the browser is attached there is nothing to repaint.
    if (isAttached())
        rowView_->invalid();

    // A selection past the new row count is dropped even when keepSelection is true.
    if (!keepSelection || selectedRow_ >= rows)
        selectedRow_ = -1;
}

void CDataBrowser::valueChanged(CControl* control)
{
    const CPoint before = getScrollOffset();
    CScrollView::valueChanged(control);
    const CPoint& after = getScrollOffset();
    // Only a tag-0 control moves the header, and then only when the offset actually changed.
    if (after != before && control->getTag() == 0 && headerView_) {
        CRect header = headerView_->getViewSize();
        // Moves the header's left edge onto the new horizontal offset; for example, a left of 0
        // and an after.h of 30 shift it 30 to the right.
        header.offset(after.h - header.left, 0);
        headerView_->setViewSize(header, true);
        headerView_->setMouseableArea(header);
        headerView_->invalid();
    }
}

// The whole row is invalidated, whatever the column.
void CDataBrowser::invalidate(long row, long)
{
    invalidateRow(row);
}

void CDataBrowser::invalidateRow(long row)
{
    // -1 (no selection) and other negative rows do nothing, so callers can pass the old selection
    // as it is.
    if (row < 0)
        return;
    const long h = rowHeight();
    const CRect& view = rowView_->getViewSize();
    // The row's band is counted from the row view's top by pitch; for example, a pitch of 19 and
    // row 3 give 57 to 76 below it.
    rowView_->invalidRect(CRect(view.left, view.top + row * h, view.right, view.top + row * h + h));
}

void CDataBrowser::makeRowVisible(long row)
{
    if (row < 0)
        return;
    const long h = rowHeight();
    const CRect& view = rowView_->getViewSize();
    makeRectVisible(CRect(view.left, view.top + row * h, view.right, view.top + row * h + h));
}

CRect CDataBrowser::getCellBounds(long row, long column)
{
    const long h = rowHeight();
    // The cell is built in content coordinates and then moved by the row view's origin; its width
    // is the data width, without the grid line.
    CRect cell(0, row * h, 0, row * h + h);
    for (long i = 0; i < column; ++i)
        cell.left += columnWidth(i);
    cell.right = cell.left + dataSource_->getColumnWidth(column, this);
    const CRect& view = rowView_->getViewSize();
    return cell.offset(view.left, view.top);
}

void CDataBrowser::setSelectedRow(long row, bool)
{
    // Clamped to -1 through count - 1: row 50 with 10 rows selects 9, and with no rows it selects
    // -1.
    row = std::min(row, dataSource_->getRowCount(this) - 1);
    if (row < -1)
        row = -1;
    // Choosing the current row again does not notify the source.
    if (row == selectedRow_)
        return;
    invalidateRow(selectedRow_);
    invalidateRow(row);
    selectedRow_ = row;
    // The source hears after selectedRow_ holds the new value.
    dataSource_->selectionChanged(this);
}

void CDataBrowser::beginTextEdit(long row, long column, const char* text)
{
    // The cell is scrolled into view first and its bounds are asked for again, because scrolling
    // moves the row view.
    makeRectVisible(getCellBounds(row, column));
    auto* edit = new CTextEdit(getCellBounds(row, column), nullptr, -1, text, nullptr, 0);
    // The source can set up the edit before it is added and given the focus.
    dataSource_->setupTextEdit(row, column, edit, this);
    addView(edit);
    edit->takeFocus();
    if (CFrame* frame = getFrame())
        frame->setFocusView(edit);
    // Row and column are stored on the edit as 64-bit attributes, so notify can find the cell when
    // the focus leaves.
    const std::int64_t cell[2] = {row, column};
    edit->setAttribute(kRowAttribute, sizeof cell[0], &cell[0]);
    edit->setAttribute(kColumnAttribute, sizeof cell[1], &cell[1]);
}

CMessageResult CDataBrowser::notify(CBaseObject* sender, const char* message)
{
    // Only a lose-focus message from a CTextEdit that is a child of this browser ends a cell edit;
    // every other message goes to the scroll view.
    auto* edit = message == kMsgLooseFocus ? dynamic_cast<CTextEdit*>(sender) : nullptr;
    if (!edit || !isChild(edit))
        return CScrollView::notify(sender, message);
    // A missing attribute gives -1 for the row or the column.
    const long row = long(cellAttribute(edit, kRowAttribute));
    const long column = long(cellAttribute(edit, kColumnAttribute));
    // The edit goes before the data source hears of it: the text is a copy of its own.
    const std::string text = edit->getText();
    // The focus is cleared before the edit is removed, so the frame no longer has it as its focus
    // view.
    if (CFrame* frame = getFrame())
        frame->setFocusView(nullptr);
    removeView(edit, true);
    dataSource_->cellTextChanged(row, column, text.c_str(), this);
    return kMessageNotified;
}

} // namespace GUI
