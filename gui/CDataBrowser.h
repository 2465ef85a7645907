#pragma once

#include "CColor.h"
#include "CCursorType.h"
#include "CScrollView.h"

namespace GUI {

class CDataBrowser;
class CTextEdit;

// What a data browser shows: the application's rows and columns, their sizes and how each cell
// and column title is painted, and what it hears back (mouse on cells, the selection, the end of
// an in-place edit). Each operation also gets the browser. Not owned by the browser; when it is
// also a CBaseObject the browser remembers it.
class IDataBrowser {
public:
    virtual ~IDataBrowser() = default;
    virtual long getRowCount(CDataBrowser* browser) = 0;
    virtual long getColumnCount(CDataBrowser* browser) = 0;
    // True when the column can be resized, with its limits.
    virtual bool getColumnWidthLimits(long /*column*/, long& /*minWidth*/, long& /*maxWidth*/, CDataBrowser*)
    {
        return false;
    }
    virtual long getColumnWidth(long column, CDataBrowser* browser) = 0;
    // A header drag sets a new width.
    virtual void setColumnWidth(long /*column*/, long /*width*/, CDataBrowser*) {}
    virtual long getRowHeight(CDataBrowser* browser) = 0;
    // Asked only with grid lines (kDrawRowLines, kDrawColumnLines).
    virtual void getGridLine(long& width, CColor& color, CDataBrowser*)
    {
        width = 1;
        color = kBlackCColor;
    }
    virtual void drawHeaderCell(CDrawContext* /*context*/, const CRect& /*size*/, long /*column*/, long /*flags*/,
                                CDataBrowser*)
    {
    }
    // flags: kRowSelected for the selected row, else 0.
    virtual void drawCell(CDrawContext* context, const CRect& size, long row, long column, long flags,
                          CDataBrowser* browser) = 0;
    virtual CMouseEventResult onCellMouseDown(const CPoint&, const long&, long /*row*/, long /*column*/, CDataBrowser*)
    {
        return kMouseNotHandled;
    }
    virtual CMouseEventResult onCellMouseMoved(const CPoint&, const long&, long, long, CDataBrowser*)
    {
        return kMouseNotHandled;
    }
    virtual CMouseEventResult onCellMouseUp(const CPoint&, const long&, long, long, CDataBrowser*)
    {
        return kMouseNotHandled;
    }
    virtual void selectionChanged(CDataBrowser*) {}
    // An in-place edit ended with text (valid during the call).
    virtual void cellTextChanged(long /*row*/, long /*column*/, const char* /*text*/, CDataBrowser*) {}
    // textEdit was made for the cell and may be adjusted before it shows.
    virtual void setupTextEdit(long /*row*/, long /*column*/, CTextEdit*, CDataBrowser*) {}

    static constexpr long kRowSelected = 1 << 1;
};

// The rows and columns of a browser: one view as large as the whole table, in the scrolled
// content. It paints the cells that meet the update area, takes clicks on cells (selecting the
// row) and the up and down arrows.
class CDataBrowserView : public CView {
public:
    CDataBrowserView(const CRect& size, IDataBrowser* dataSource, CDataBrowser* browser, long style);

    // where in the parent's coordinates; false off every cell.
    bool getCell(const CPoint& where, long& row, long& column) const;

    void draw(CDrawContext* context) override;
    void drawRect(CDrawContext* context, const CRect& update) override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
    long onKeyDown(VstKeyCode& key) override;

    const char* getClassName() const override { return "CDataBrowserView"; }

private:
    IDataBrowser* dataSource_;
    CDataBrowser* browser_;
    long style_;
};

// The column titles above the rows, following the horizontal scrolling. Dragging a column's
// right edge (the 5 pixels left of it) resizes a resizable column within its limits; the mouse
// shows the horizontal resize cursor over such an edge.
class CDataBrowserHeader : public CView {
public:
    CDataBrowserHeader(const CRect& size, IDataBrowser* dataSource, CDataBrowser* browser, long style);

    void draw(CDrawContext* context) override;
    void drawRect(CDrawContext* context, const CRect& update) override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const long& buttons) override;

    const char* getClassName() const override { return "CDataBrowserHeader"; }

private:
    // The column whose grip holds where (parent coordinates), else -1.
    long gripAt(const CPoint& where) const;
    void setCursor(CCursorType type);

    IDataBrowser* dataSource_;
    CDataBrowser* browser_;
    long style_;
    long resizingColumn_ = -1;
    long startWidth_ = 0;
    CPoint startPoint_;
};

// A table on a scroll view: rows of equal height and columns of their own widths, all asked of
// an IDataBrowser, with an optional header row, grid lines, one selected row (mouse and arrow
// keys) and in-place editing of a cell's text. The browser keeps only the layout and the
// selection. Style bits: the scroll view's, and kDrawRowLines, kDrawColumnLines, kDrawHeader.
// GUI thread only.
class CDataBrowser : public CScrollView {
public:
    enum CDataBrowserStyle {
        kDrawRowLines = 1 << 4,
        kDrawColumnLines = 1 << 5,
        kDrawHeader = 1 << 6,
    };

    CDataBrowser(const CRect& size, CFrame* frame, IDataBrowser* dataSource, long style,
                 long scrollbarWidth = 16, CBitmap* background = nullptr);
    CDataBrowser(const CDataBrowser&) = delete;
    CDataBrowser& operator=(const CDataBrowser&) = delete;
    ~CDataBrowser() override;

    // Sizes everything from the data source again; keepSelection keeps the selected row while
    // it still exists.
    virtual void recalculateLayout(bool keepSelection = false);
    // Redraws the row (the column is not used); -1 does nothing.
    virtual void invalidate(long row, long column);
    virtual void invalidateRow(long row);
    virtual void makeRowVisible(long row);
    // In the scrolled content's coordinates, without the grid line.
    virtual CRect getCellBounds(long row, long column);
    virtual long getSelectedRow() const { return selectedRow_; }
    // row at most the last one; -1 selects nothing. The data source hears of a change. The flag
    // is kept for callers: makeRowVisible shows a row.
    virtual void setSelectedRow(long row, bool makeVisible = false);
    // A text edit over the cell (scrolled into view) with text, focused; its end reaches the
    // data source's cellTextChanged.
    virtual void beginTextEdit(long row, long column, const char* text);

    // Row height and column width as laid out: with the grid line when there is one.
    long rowHeight();
    long columnWidth(long column);
    CDataBrowserView* getRowView() const { return rowView_; }
    CDataBrowserHeader* getHeaderView() const { return headerView_; }
    IDataBrowser* getDataSource() const { return dataSource_; }

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    bool attached(CView* parent) override;
    void valueChanged(CControl* control) override;

    const char* getClassName() const override { return "CDataBrowser"; }

private:
    // The grid line's width (0 without grid lines).
    long gridLineWidth();

    IDataBrowser* dataSource_;
    CDataBrowserView* rowView_ = nullptr;          // in the scrolled content
    CDataBrowserHeader* headerView_ = nullptr;     // in headerContainer_, or null
    CViewContainer* headerContainer_ = nullptr;    // a child of the browser itself, or null
    long selectedRow_ = -1;
};

} // namespace GUI
