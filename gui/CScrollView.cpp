/*
 * Scrolls a content area inside a view with optional scrollbars. CScrollView owns a horizontal bar
 * (tag 0), a vertical bar (tag 1) and a CScrollContainer, forwards content adds, removes and
 * lookups to the container, and listens to the bars. valueChanged turns a bar value into a scroll
 * offset. The container's setScrollOffset clamps that offset, moves each child, and then either
 * asks the frame to blit what stays visible or invalidates. makeRectVisible goes the other way,
 * deriving bar values that valueChanged maps back to the wanted offset.
 */
#include "CScrollView.h"

#include "CDrawContext.h"
#include "CFrame.h"

#include <algorithm>
#include <cmath>

namespace GUI {

namespace {

// The bar value (0 .. 1) whose truncated share of excess is distance: the smallest float at or
// above distance / excess, so that the single-precision value does not land one pixel short.
float valueFor(double distance, long excess)
{
    // Example of the nudge: if the float quotient times excess gives 99.99 for a distance of 100,
    // truncation yields 99, so the value steps up until the product reaches 100; at 1 the loop
    // stops.
    float value = std::min(1.0f, std::max(0.0f, float(distance / double(excess))));
    while (value < 1.0f && double(CControl::truncateToLong(double(value) * double(excess))) < distance)
        value = std::nextafter(value, 2.0f);
    return value;
}

} // namespace

// Scroll container ---------------------------------------------------------------------------------

CScrollContainer::CScrollContainer(const CRect& size, const CRect& containerSize, CFrame* frame, CBitmap* background)
    : CViewContainer(size, frame, background), containerSize_(containerSize)
{
}

void CScrollContainer::setContainerSize(const CRect& containerSize)
{
    containerSize_ = containerSize;
    // Re-clamps the current offset to the new size; children move only if the clamp changes it.
    setScrollOffset(offset_, false);
}

void CScrollContainer::setScrollOffset(CPoint point, bool)
{
    const CRect& c = containerSize_;
    // The horizontal offset lies between 2*left - right and right, the vertical one between top
    // and bottom: for a container of (0,0,400,600), x runs from -400 to 400 and y from 0 to 600.
    // The second argument is ignored.
    long x = std::max(point.h, 2 * c.left - c.right);
    x = std::min(x, c.right);
    long y = std::max(point.v, c.top);
    y = std::min(y, c.bottom);
    if (x == offset_.h && y == offset_.v)
        return;

    // dy is reversed: a larger vertical offset moves the children up, while a larger horizontal
    // one moves them right.
    const long dx = x - offset_.h;
    const long dy = offset_.v - y;
    for (CCView* node = firstChild_; node; node = node->next) {
        CView* child = node->view;
        CRect size = child->getViewSize();
        CRect area = child->getMouseableArea();
        size.offset(dx, dy);
        area.offset(dx, dy);
        // Moved without invalidating; the redraw comes from the blit or the invalid call below.
        child->setViewSize(size, false);
        child->setMouseableArea(area);
    }
    offset_ = CPoint(x, y);

    // A transparent container shows what lies behind it, so its pixels cannot just be shifted and
    // the whole area is redrawn.
    if (getTransparency()) {
        invalid();
        return;
    }
    CFrame* frame = getFrame();
    // A detached container has nothing on screen to move.
    if (!frame || !isAttached())
        return;
    // The window in the parent's coordinates, cut to what shows, then in the frame's.
    CRect shown = getVisibleSize();
    CPoint topLeft = shown.getTopLeft();
    CPoint bottomRight = shown.getBottomRight();
    if (const CViewContainer* parent = asContainer(parentView_)) {
        parent->localToFrame(topLeft);
        parent->localToFrame(bottomRight);
    }
    CRect moved(topLeft.h, topLeft.v, bottomRight.h, bottomRight.v);
    // Only the part whose pixels stay inside the window moves.
    if (dx > 0)
        moved.right -= dx;
    else if (dx < 0)
        moved.left -= dx;
    if (dy > 0)
        moved.bottom -= dy;
    else if (dy < 0)
        moved.top -= dy;
    // For a window 200 wide and dx = 30, the moved part is 170 wide; a shift as large as the
    // window leaves nothing to move, so all of it is invalidated.
    if (moved.width() <= 0 || moved.height() <= 0) {
        invalid();
        return;
    }
    frame->scrollRect(moved, CPoint(dx, dy));
}

bool CScrollContainer::isDirty() const
{
    if (dirty_)
        return true;
    // All children are visited without stopping at the first hit, so each dirty child that is not
    // visible gets cleared and stops reporting; this changes child state from a const method.
    bool dirty = false;
    for (CCView* node = firstChild_; node; node = node->next) {
        CView* child = node->view;
        if (!child->isDirty())
            continue;
        const CRect shown = child->getVisibleSize();
        if (shown.width() > 0 && shown.height() > 0)
            dirty = true;
        else
            child->setDirty(false);
    }
    return dirty;
}

// Scroll view --------------------------------------------------------------------------------------

CScrollView::CScrollView(const CRect& size, const CRect& containerSize, CFrame* frame, long style,
                         long scrollbarWidth, CBitmap* background)
    : CViewContainer(size, frame, background), containerSize_(containerSize), style_(style)
{
    const long W = size.width();
    const long H = size.height();
    const long w = scrollbarWidth;
    // The window is inset one pixel on each side for the outline that drawBackgroundRect strokes,
    // unless kNoFrame is set.
    CRect window = (style & kNoFrame) ? CRect(0, 0, W, H) : CRect(1, 1, W - 1, H - 1);
    if (style & kHorizontalScrollbar) {
        // With both bars, each runs one pixel past the other's edge: for W = 200, H = 100 and w =
        // 16, the horizontal bar is (0,84,185,100), the vertical bar (184,0,200,85) and the window
        // (1,1,184,84).
        CRect r(0, H - w, W, H);
        if (style & kVerticalScrollbar)
            r.right = W - w + 1;
        // Tag 0 marks the horizontal bar and tag 1 the vertical one; valueChanged tells them apart
        // by these tags.
        horizontalBar_ = new CScrollbar(r, this, 0, CScrollbar::kHorizontal, containerSize);
        horizontalBar_->setAutosizeFlags(kAutosizeKeepLeft | kAutosizeFollowRight | kAutosizeFollowBottom);
        window.bottom = H - w;
        // The base addView is called because this class's own overloads put views into the scroll
        // container.
        CViewContainer::addView(horizontalBar_, static_cast<CView*>(nullptr));
    }
    if (style & kVerticalScrollbar) {
        CRect r(W - w, 0, W, H);
        if (style & kHorizontalScrollbar)
            r.bottom = H - w + 1;
        verticalBar_ = new CScrollbar(r, this, 1, CScrollbar::kVertical, containerSize);
        verticalBar_->setAutosizeFlags(kAutosizeKeepTop | kAutosizeFollowRight | kAutosizeFollowBottom);
        window.right = W - w;
        CViewContainer::addView(verticalBar_, static_cast<CView*>(nullptr));
    }
    scrollContainer_ = new CScrollContainer(window, containerSize, frame);
    scrollContainer_->setAutosizeFlags(kAutosizeKeepLeft | kAutosizeKeepTop | kAutosizeFollowRight |
                                       kAutosizeFollowBottom);
    CViewContainer::addView(scrollContainer_, static_cast<CView*>(nullptr));
}

CScrollView::CScrollView(const CScrollView& other)
    : CViewContainer(other), CControlListener(other), containerSize_(other.containerSize_), style_(other.style_)
{
    // Clears what the base copy brought in through the base removeAll (the class's own removeAll
    // forwards to the scroll container), then rebuilds the bars and the container as fresh copies.
    CViewContainer::removeAll(true);
    if (other.horizontalBar_) {
        horizontalBar_ = static_cast<CScrollbar*>(other.horizontalBar_->newCopy());
        // The copied bar would otherwise report to the original view, so it is pointed at this
        // one.
        horizontalBar_->setListener(this);
        CViewContainer::addView(horizontalBar_, static_cast<CView*>(nullptr));
    }
    if (other.verticalBar_) {
        verticalBar_ = static_cast<CScrollbar*>(other.verticalBar_->newCopy());
        verticalBar_->setListener(this);
        CViewContainer::addView(verticalBar_, static_cast<CView*>(nullptr));
    }
    scrollContainer_ = static_cast<CScrollContainer*>(other.scrollContainer_->newCopy());
    CViewContainer::addView(scrollContainer_, static_cast<CView*>(nullptr));
}

const CPoint& CScrollView::getScrollOffset() const
{
    return scrollContainer_->getScrollOffset();
}

// The content -------------------------------------------------------------------------------------

bool CScrollView::addView(CView* view)
{
    // Content goes to the scroll container, so the counts and lookups below never include the
    // bars.
    return scrollContainer_->addView(view);
}

bool CScrollView::addView(CView* view, CRect& mouseableArea, bool mouseEnabled)
{
    return scrollContainer_->addView(view, mouseableArea, mouseEnabled);
}

bool CScrollView::addView(CView* view, CView* before)
{
    return scrollContainer_->addView(view, before);
}

bool CScrollView::removeView(CView* view, const bool& withForget)
{
    return scrollContainer_->removeView(view, withForget);
}

bool CScrollView::removeAll(const bool& withForget)
{
    return scrollContainer_->removeAll(withForget);
}

bool CScrollView::isChild(CView* view) const
{
    return scrollContainer_->isChild(view);
}

long CScrollView::getNbViews() const
{
    return scrollContainer_->getNbViews();
}

CView* CScrollView::getView(long index) const
{
    return scrollContainer_->getView(index);
}

// Scrolling ----------------------------------------------------------------------------------------

void CScrollView::setContainerSize(const CRect& rect, bool keepVisibleArea)
{
    containerSize_ = rect;
    scrollContainer_->setContainerSize(rect);
    const CRect& window = scrollContainer_->getViewSize();
    // The vertical bar is handled first; lengthOf picks height for it and width for the horizontal
    // bar.
    for (CScrollbar* bar : {verticalBar_, horizontalBar_}) {
        if (!bar)
            continue;
        const bool vertical = bar == verticalBar_;
        auto lengthOf = [vertical](const CRect& r) { return vertical ? r.height() : r.width(); };
        const long oldLength = lengthOf(bar->getScrollSize());
        const float oldValue = bar->getValue();
        bar->setScrollSize(rect);
        const long newLength = lengthOf(rect);
        const long windowLength = lengthOf(window);
        // A content no longer than the window (also one as long as it: 0 / 0) shows from its start.
        if (newLength < lengthOf(size_) || newLength <= windowLength) {
            bar->setValue(0.0f);
        } else if (keepVisibleArea && newLength != oldLength) {
            // Keeps the same pixel offset: with old length 1000, window 200 and value 0.5 the
            // offset is 400, so a new length of 600 gives 400 / 400 = 1.0; the clamp catches
            // larger results.
            const float value =
                oldValue * float(oldLength - windowLength) / float(newLength - windowLength);
            bar->setValue(std::min(1.0f, std::max(0.0f, value)));
        }
        // Applied for each bar even when its value did not change, so the offset is re-clamped to
        // the new size.
        valueChanged(bar);
    }
}

void CScrollView::valueChanged(CControl* control)
{
    const float value = control->getValue();
    const CRect& window = scrollContainer_->getViewSize();
    CPoint offset = scrollContainer_->getScrollOffset();
    switch (control->getTag()) {
    case 1: {
        const long excess = containerSize_.height() - window.height();
        if (excess > 0) {
            // For top 0, height 1000 and a window of 200, excess is 800, and value 0.25 gives
            // offset 200.
            offset.v = CControl::truncateToLong(double(containerSize_.top) + double(value) * double(excess));
        } else {
            // Content that fits pulls only a positive offset back to 0; at or below 0, nothing
            // moves.
            if (offset.v <= 0)
                return;
            offset.v = 0;
        }
        break;
    }
    case 0: {
        const long excess = containerSize_.width() - window.width();
        if (excess > 0) {
            // Subtracted, so the horizontal offset goes negative as the bar moves right, within
            // the lower bound that setScrollOffset allows.
            offset.h = CControl::truncateToLong(double(containerSize_.left) - double(value) * double(excess));
        } else {
            if (offset.h <= 0)
                return;
            offset.h = 0;
        }
        break;
    }
    default:
        return;
    }
    scrollContainer_->setScrollOffset(offset);
}

void CScrollView::makeRectVisible(const CRect& rect)
{
    const CRect& window = scrollContainer_->getViewSize();
    const long V = window.height();
    // The horizontal test counts the two frame pixels as inside the window unless kNoFrame is set.
    const long Wv = window.width() + ((style_ & kNoFrame) ? 0 : 2);
    const CPoint offset = scrollContainer_->getScrollOffset();

    // Each bar's value is the inverse of valueChanged's formula for the wanted offset, so that
    // valueChanged lands on it.
    long y = offset.v;
    // The offset moves by how far the rect lies above or below the window: with V = 200, offset
    // 100 and a rect from 180 to 250, y becomes 150.
    if (rect.top < 0)
        y += rect.top;
    else if (rect.bottom > V)
        y += rect.bottom - V;
    long x = offset.h;
    // x grows as the rect lies further left; a rect that starts at 0 but is too wide does not
    // scroll.
    if (rect.left < 0)
        x -= rect.left;
    else if (rect.right > Wv && rect.left != 0)
        x -= rect.right - Wv;

    if (y != offset.v) {
        const long excess = containerSize_.height() - window.height();
        // With a bar but no excess, nothing happens; without a bar, the offset is set directly and
        // clamped by setScrollOffset.
        if (verticalBar_ && excess > 0) {
            // valueFor keeps the truncated product in valueChanged from landing one pixel short of
            // y.
            verticalBar_->setValue(valueFor(double(y - containerSize_.top), excess));
            valueChanged(verticalBar_);
        } else if (!verticalBar_) {
            scrollContainer_->setScrollOffset(CPoint(scrollContainer_->getScrollOffset().h, y));
        }
    }
    if (x != offset.h) {
        const long excess = containerSize_.width() - window.width();
        if (horizontalBar_ && excess > 0) {
            horizontalBar_->setValue(valueFor(double(containerSize_.left - x), excess));
            valueChanged(horizontalBar_);
        } else if (!horizontalBar_) {
            scrollContainer_->setScrollOffset(CPoint(x, scrollContainer_->getScrollOffset().v));
        }
    }
}

// View ---------------------------------------------------------------------------------------------

bool CScrollView::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                          const long& buttons)
{
    // The base container gets the wheel first; only if it declines does a bar scroll.
    if (CViewContainer::onWheel(where, axis, distance, buttons))
        return true;
    // Any axis other than vertical goes to the horizontal bar.
    CScrollbar* bar = axis == kWheelVertical ? verticalBar_ : horizontalBar_;
    if (!bar)
        return false;
    // The point is made relative to this view's top left before the bar sees it.
    CPoint local(where.h - size_.left, where.v - size_.top);
    return bar->onWheel(local, axis, distance, buttons);
}

void CScrollView::setViewSize(const CRect& rect, bool invalid)
{
    CViewContainer::setViewSize(rect, invalid);
    // Re-fits both bars to the new window length while keeping the shown pixel offset.
    setContainerSize(containerSize_, true);
}

void CScrollView::setTransparency(bool transparent)
{
    CViewContainer::setTransparency(transparent);
    // The content area gets the same setting, so it matches the surrounding view.
    scrollContainer_->setTransparency(transparent);
}

void CScrollView::setBackgroundColor(CColor color)
{
    CViewContainer::setBackgroundColor(color);
    scrollContainer_->setBackgroundColor(color);
}

void CScrollView::drawBackgroundRect(CDrawContext* context, CRect& update)
{
    CViewContainer::drawBackgroundRect(context, update);
    if (style_ & kNoFrame)
        return;
    context->setLineWidth(1);
    context->setFrameColor(kBlackCColor);
    // A one-pixel black outline in local coordinates, drawn on the inset the constructor left
    // around the window.
    context->drawRect(CRect(0, 0, size_.width(), size_.height()), kDrawStroked);
}

} // namespace GUI
