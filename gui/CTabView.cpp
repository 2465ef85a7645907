/*
 * Builds a tab view from three parts. The first part is a strip container of buttons. The second
 * is a doubly linked list of CTabChildView records, each pairing a content view with its button.
 * The third is the single shown view. A button's tag encodes its index: valueChanged turns a press
 * back into an index for selectTab, which walks the list and calls setCurrentChild to swap the
 * shown view. removeTab relinks the list, picks a neighbour to show, and renumbers the tags.
 * setViewSize moves the hidden views itself, since they are not subviews the container would
 * resize.
 */
#include "CTabView.h"

#include "CBitmap.h"
#include "CDrawContext.h"
#include "CFontDesc.h"

#include <cstring>

namespace GUI {

namespace {

// A button's tag is this base plus its tab index. valueChanged subtracts it again.
constexpr long kFirstTabTag = 20000;

char* copyText(const char* text)
{
    if (!text)
        return nullptr;
    const std::size_t length = std::strlen(text);
    // One more byte than the length holds the terminator. The owner frees the copy with delete[].
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

bool vertical(CTabView::TabPosition edge)
{
    return edge == CTabView::kPositionLeft || edge == CTabView::kPositionRight;
}

} // namespace

// Tab button ---------------------------------------------------------------------------------------

CTabButton::CTabButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background, const char* name)
    : COnOffButton(size, listener, tag, background, 0), label_(copyText(name)), labelFont_(kSystemFont)
{
    labelFont_->remember();
}

CTabButton::CTabButton(const CTabButton& other)
    : COnOffButton(other), label_(copyText(other.label_)), labelFont_(other.labelFont_),
      onTextColor_(other.onTextColor_), offTextColor_(other.offTextColor_)
{
    labelFont_->remember();
}

CTabButton::~CTabButton()
{
    labelFont_->forget();
    delete[] label_;
}

void CTabButton::setLabelFont(CFontDesc* font)
{
    if (!font)
        return;
    // The new font is remembered before the old one is forgotten. When both are the same font,
    // forgetting first could free it before it is taken back.
    font->remember();
    labelFont_->forget();
    labelFont_ = font;
    setDirty(true);
}

void CTabButton::setTextColors(CColor onColor, CColor offColor)
{
    onTextColor_ = onColor;
    offTextColor_ = offColor;
    setDirty(true);
}

void CTabButton::draw(CDrawContext* context)
{
    COnOffButton::draw(context);
    if (!label_)
        return;
    context->setFont(labelFont_, labelFont_->getSize(), labelFont_->getStyle());
    context->setFontColor(value_ != 0.0f ? onTextColor_ : offTextColor_);
    context->drawStringUTF8(label_, size_, kCenterText);
}

CMouseEventResult CTabButton::onMouseDown(CPoint&, const long&)
{
    // The press toggles the button whatever mouse button is used. The listener hears even when the
    // tab is already on.
    value_ = truncateToLong(value_) != 0 ? 0.0f : 1.0f;
    invalid();
    tellListener();
    return kMouseHandledNoTracking;
}

void CTabButton::onDragEnter(CDragContainer*, const CPoint&)
{
    // Only an off button reacts, so dragging over the shown tab reports nothing.
    if (value_ != 0.0f)
        return;
    value_ = 1.0f;
    invalid();
    tellListener();
}

// Tab record ---------------------------------------------------------------------------------------

CTabChildView::CTabChildView(CView* view, CTabChildView* previous, CControl* button)
    : view(view), previousTab(previous), button(button)
{
}

CTabChildView::~CTabChildView()
{
    // Releases the reference that addTab handed over with the view.
    if (view)
        view->forget();
}

// Tab view -----------------------------------------------------------------------------------------

CTabView::CTabView(const CRect& size, CFrame* parent, CBitmap* buttonBitmap, CBitmap* background,
                   TabPosition position, long style)
    : CViewContainer(size, parent, background), edge_(position), tabStyle_(style)
{
    if (buttonBitmap) {
        tabRect_ = CRect(0, 0, buttonBitmap->getWidth(), buttonBitmap->getHeight());
        buttonBitmap->remember();
        defaultButtonBitmap_ = buttonBitmap;
    }
}

CTabView::CTabView(const CRect& size, CFrame* parent, const CRect& tabRect, CBitmap* background,
                   TabPosition position, long style)
    : CViewContainer(size, parent, background), edge_(position), tabStyle_(style), tabRect_(tabRect)
{
}

CTabView::CTabView(const CTabView& other)
    : CViewContainer(other), CControlListener(other), edge_(other.edge_), tabStyle_(other.tabStyle_),
      tabRect_(other.tabRect_), defaultButtonBitmap_(other.defaultButtonBitmap_)
{
    // The tabs are not copied: the copied strip and shown view would belong to no record.
    CViewContainer::removeAll(true);
    if (defaultButtonBitmap_)
        defaultButtonBitmap_->remember();
}

CTabView::~CTabView()
{
    removeAllTabs();
    if (defaultButtonBitmap_)
        defaultButtonBitmap_->forget();
}

CViewContainer* CTabView::buttonStrip() const
{
    // The strip is always subview 0, because addTab puts it before any other view.
    return asContainer(getView(0));
}

CRect CTabView::buttonRect(long n) const
{
    const long w = tabWidth();
    const long h = tabHeight();
    CRect r(tabRect_.left, tabRect_.top, w, h);
    if (vertical(edge_)) {
        r.top = tabRect_.top + n * h;
        r.bottom = h + n * h;
    } else {
        r.left = tabRect_.left + n * w;
        r.right = w + n * w;
    }
    return r;
}

bool CTabView::addTab(CView* view, const char* name, CBitmap* bitmap)
{
    if (!view)
        return false;
    auto* button = new CTabButton(CRect(0, 0, 0, 0), nullptr, 0, bitmap ? bitmap : defaultButtonBitmap_, name);
    button->setTransparency(true);
    return addTab(view, button);
}

bool CTabView::addTab(CView* view, CControl* button)
{
    if (!view || !button)
        return false;
    CViewContainer* strip = buttonStrip();
    // The strip is made on the first addTab, spanning the whole edge. With a top edge, a 400-wide
    // view and buttons 20 high, it is (0, 0, 400, 20).
    if (!strip) {
        const long W = size_.width();
        const long H = size_.height();
        const long w = tabWidth();
        const long h = tabHeight();
        CRect r;
        long flags = kAutosizeKeepLeft | kAutosizeKeepTop | kAutosizeFollowRight | kAutosizeFollowBottom;
        switch (edge_) {
        case kPositionLeft: r = CRect(0, 0, w, H); break;
        case kPositionRight: r = CRect(W - w, 0, W, H); break;
        case kPositionTop: r = CRect(0, 0, W, h); break;
        case kPositionBottom: r = CRect(0, H - h, W, H); break;
        }
        flags |= vertical(edge_) ? kAutosizeRow : kAutosizeColumn;
        strip = new CViewContainer(r, getFrame());
        strip->setTransparency(true);
        strip->setAutosizeFlags(flags);
        CViewContainer::addView(strip, getView(0));   // the first subview
    }

    // The new button takes the next free index, and with it its rectangle and the tag 20000 +
    // index.
    const CRect r = buttonRect(tabCount_);
    button->setViewSize(r, false);
    button->setMouseableArea(r);
    button->setListener(this);
    button->setTag(kFirstTabTag + tabCount_);
    strip->addView(button);

    // The record goes on the end of the list and takes over the caller's reference on view.
    auto* record = new CTabChildView(view, lastTab_, button);
    if (lastTab_)
        lastTab_->nextTab = record;
    else
        firstTab_ = record;
    lastTab_ = record;
    // Only the first tab added is shown at once. selectedIndex_ stays -1 until selectTab runs.
    if (firstTab_ == record)
        setCurrentChild(record);
    ++tabCount_;
    return true;
}

void CTabView::setCurrentChild(CTabChildView* child)
{
    // Showing the shown tab again only sets its button back on. This undoes the toggle a press on
    // it made.
    if (child && child == shownTab_) {
        child->button->setValue(1.0f);
        return;
    }
    if (shownTab_) {
        shownTab_->button->setValue(0.0f);
        // false keeps the view: the record still holds its reference, so the tab can be shown
        // again.
        CViewContainer::removeView(shownTab_->view, false);
    }
    shownTab_ = child;
    if (child) {
        // The view is added at the end, after the strip.
        CViewContainer::addView(child->view, static_cast<CView*>(nullptr));
        child->button->setValue(1.0f);
    }
    invalid();
}

bool CTabView::selectTab(long index)
{
    // A negative index names no tab either.
    if (index < 0 || index > tabCount_)
        return false;
    CTabChildView* tab = firstTab_;
    // An index equal to tabCount_ passes the range check but runs off the list, and so returns
    // false.
    for (long i = 0; tab && i < index; ++i)
        tab = tab->nextTab;
    if (!tab)
        return false;
    setCurrentChild(tab);
    selectedIndex_ = index;
    return true;
}

bool CTabView::removeTab(CView* view)
{
    CViewContainer* strip = buttonStrip();
    if (!view || !strip)
        return false;
    CTabChildView* tab = firstTab_;
    while (tab && tab->view != view)
        tab = tab->nextTab;
    if (!tab)
        return false;

    // The record is unlinked first, so the neighbour chosen below is never the tab being removed.
    if (tab->previousTab)
        tab->previousTab->nextTab = tab->nextTab;
    else
        firstTab_ = tab->nextTab;
    if (tab->nextTab)
        tab->nextTab->previousTab = tab->previousTab;
    else
        lastTab_ = tab->previousTab;

    if (tab == shownTab_) {
        if (CTabChildView* neighbour = tab->previousTab ? tab->previousTab : tab->nextTab) {
            setCurrentChild(neighbour);
        } else {
            // The last tab: hidden as showing no tab hides it, so that neither the record nor
            // its view stays behind in the tab view.
            setCurrentChild(nullptr);
            selectedIndex_ = -1;
        }
    }

    // true releases the button along with its place in the strip. forget then frees the record,
    // which releases the view.
    strip->removeView(tab->button, true);
    tab->forget();
    --tabCount_;
    // The buttons after it move up one index: their tags follow, so that each still selects
    // its own tab.
    long index = 0;
    // With tabs 0, 1 and 2, removing tab 1 gives the old tag 20002 the value 20001.
    for (CTabChildView* t = firstTab_; t; t = t->nextTab, ++index)
        t->button->setTag(kFirstTabTag + index);
    return true;
}

bool CTabView::removeAllTabs()
{
    // The shown tab is hidden first, so the removals below do not show each neighbour in turn.
    if (shownTab_) {
        shownTab_->button->setValue(0.0f);
        CViewContainer::removeView(shownTab_->view, false);
        shownTab_ = nullptr;
        invalid();
    }
    // The walk runs from the last tab backwards, and previousTab is read before removeTab frees
    // the record.
    for (CTabChildView* tab = lastTab_; tab;) {
        CTabChildView* previous = tab->previousTab;
        removeTab(tab->view);
        tab = previous;
    }
    tabCount_ = 0;
    firstTab_ = lastTab_ = nullptr;
    selectedIndex_ = -1;
    return true;
}

bool CTabView::getTabViewSize(CRect& rect) const
{
    // The rectangle starts as the whole view and loses the strip's side. With a left edge, tabs 80
    // wide and a view 400 wide, it becomes (80, 0, 400, H).
    rect = CRect(0, 0, size_.width(), size_.height());
    switch (edge_) {
    case kPositionLeft: rect.left = tabWidth(); break;
    case kPositionRight: rect.right = size_.width() - tabWidth(); break;
    case kPositionTop: rect.top = tabHeight(); break;
    case kPositionBottom: rect.bottom = size_.height() - tabHeight(); break;
    }
    return true;
}

void CTabView::setTabFontStyle(CFontDesc* font, long fontSize, CColor selectedColor, CColor deselectedColor)
{
    if (!font)
        return;
    // Each button remembers the shared copy. The final forget drops only this function's own
    // reference, so the copy lives as long as some button holds it.
    auto* copy = new CFontDesc(*font);
    copy->setSize(fontSize);
    for (CTabChildView* tab = firstTab_; tab; tab = tab->nextTab) {
        if (!tab->button->isTypeOf("CTabButton"))
            continue;
        auto* button = static_cast<CTabButton*>(tab->button);
        button->setLabelFont(copy);
        button->setTextColors(selectedColor, deselectedColor);
    }
    copy->forget();
}

void CTabView::alignTabs(TabAlignment alignment)
{
    const long w = tabWidth();
    const long h = tabHeight();
    // Horizontally, 3 tabs 80 wide in a 400-wide view leave 160 free. Centring moves them by 80,
    // kAlignRight by 160, and kAlignLeft by 0.
    const long freeSpace = vertical(edge_) ? size_.height() - h * tabCount_ : size_.width() - w * tabCount_;
    long offset = 0;
    if (alignment == kAlignCenter)
        offset = freeSpace / 2;
    else if (alignment == kAlignRight)
        offset = freeSpace;
    CRect r = buttonRect(0);
    if (vertical(edge_))
        r.offset(0, offset);
    else
        r.offset(offset, 0);
    for (CTabChildView* tab = firstTab_; tab; tab = tab->nextTab) {
        tab->button->setViewSize(r, true);
        tab->button->setMouseableArea(r);
        if (vertical(edge_))
            r.offset(0, h);
        else
            r.offset(w, 0);
    }
    setDirty(true);
    invalid();
}

void CTabView::valueChanged(CControl* button)
{
    // The tag carries the index: tag 20001 selects tab 1.
    selectTab(button->getTag() - kFirstTabTag);
}

void CTabView::setViewSize(const CRect& rect, bool invalid)
{
    if (rect == size_)
        return;
    const long dW = rect.width() - size_.width();
    const long dH = rect.height() - size_.height();
    const long count = getNbViews();
    const long flags = getAutosizeFlags();
    if (dW != 0 || dH != 0) {
        for (CTabChildView* tab = firstTab_; tab; tab = tab->nextTab) {
            CView* view = tab->view;
            // The shown view is a subview, and the container's own resize moves it, so only hidden
            // tabs are handled here.
            if (isChild(view))
                continue;
            const long f = view->getAutosizeFlags();
            CRect s = view->getViewSize();
            CRect m = view->getMouseableArea();
            auto moveHorizontally = [&](long leftBy, long rightBy) {
                s.left += leftBy, s.right += rightBy;
                m.left += leftBy, m.right += rightBy;
            };
            auto moveVertically = [&](long topBy, long bottomBy) {
                s.top += topBy, s.bottom += bottomBy;
                m.top += topBy, m.bottom += bottomBy;
            };
            // A share among no subviews is no share at all.
            if (flags & kAutosizeColumn) {
                if (count > 0)
                    moveHorizontally(dW / count, 2 * (dW / count));
            } else if (dW != 0 && (f & kAutosizeFollowRight)) {
                moveHorizontally((f & kAutosizeKeepLeft) ? 0 : dW, dW);
            }
            if (flags & kAutosizeRow) {
                if (count > 0)
                    moveVertically(dH / count, 2 * (dH / count));
            } else if (dH != 0 && (f & kAutosizeFollowBottom)) {
                moveVertically((f & kAutosizeKeepTop) ? 0 : dH, dH);
            }
            // The view is resized only when its rectangle actually changed. Its mouseable area
            // follows it.
            if (s != view->getViewSize()) {
                view->setViewSize(s, true);
                view->setMouseableArea(m);
            }
        }
    }
    // The container resizes last, moving the strip and the shown view by their own flags.
    CViewContainer::setViewSize(rect, invalid);
}

} // namespace GUI
