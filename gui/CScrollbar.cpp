/*
 * Implements the scrollbar's geometry, drawing and mouse handling around a value from 0 to 1. The
 * scroller's length comes from the bar's length over the content's length, and its position from
 * the value times the room left in the area inset by 2. A length of 0 means there is no scroller
 * and presses are ignored. A press on the scroller starts a drag that onMouseMoved turns into
 * values; a press beside it steps once and starts a timer whose messages reach notify, which steps
 * again and sets the next fire after 80 ms, until onMouseUp or the destructor releases it. Steps
 * and drags go through changeValue, which clamps and reports changes; the wheel sets the value
 * directly and reports it when the bar is dirty.
 */
#include "CScrollbar.h"

#include "CDrawContext.h"
#include "CGUITimer.h"

#include <cmath>

namespace GUI {

namespace {

// Shrinks r by the given amount on every side: a 20-pixel-high bar at top 0 gives a scroller area
// from 2 to 18.
CRect inset(CRect r, long by)
{
    return CRect(r.left + by, r.top + by, r.right - by, r.bottom - by);
}

// Unlike a half-open test, points on the right and bottom edges count as inside, for hits on the
// bar, the scroller and the scroller area alike.
bool insideInclusive(const CRect& r, const CPoint& p)
{
    return r.left <= p.h && p.h <= r.right && r.top <= p.v && p.v <= r.bottom;
}

float clamped(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

constexpr int kFirstRepeatMs = 250;
constexpr int kRepeatMs = 80;

} // namespace

CScrollbar::CScrollbar(const CRect& size, CControlListener* listener, long tag, ScrollbarDirection direction,
                       const CRect& scrollSize)
    : CControl(size, listener, tag, nullptr), direction_(direction), scrollSize_(scrollSize),
      scrollerArea_(inset(size, 2))
{
    setWheelInc(0.05f);
    scrollerLength_ = computeScrollerLength();
    if (scrollerLength_ != 0)
        setDirty(true);
}

CScrollbar::CScrollbar(const CScrollbar& other)
    : CControl(other), direction_(other.direction_), scrollSize_(other.scrollSize_),
      scrollerArea_(other.scrollerArea_), stepValue_(other.stepValue_), scrollerLength_(other.scrollerLength_),
      frameColor_(other.frameColor_), scrollerColor_(other.scrollerColor_),
      backgroundColor_(other.backgroundColor_), drawer_(other.drawer_)
{
}

CScrollbar::~CScrollbar()
{
    // A bar destroyed while the button is held must take its repeat timer with it: the timer
    // would otherwise call a bar that is gone.
    releaseTimer();
}

void CScrollbar::releaseTimer()
{
    // The member is cleared before forget, so a timer message arriving afterwards finds no timer
    // and notify does not step.
    if (CGUITimer* timer = timer_) {
        timer_ = nullptr;
        timer->forget();
    }
}

long CScrollbar::computeScrollerLength() const
{
    // The scroller is the bar's full length, not the scroller area's, times the shown share: a bar
    // 200 long over content 800 gives fraction 0.25 and a scroller of 50.
    const double shown = double(lengthOf(size_));
    const double content = double(lengthOf(scrollSize_));
    const double fraction = shown / content;
    // A fraction of 1 or more means the content fits, so there is no scroller and onMouseDown
    // ignores presses.
    if (!(fraction > 0.0) || fraction >= 1.0)   // also a content of 0 or less (NaN, infinity)
        return 0;
    return CControl::truncateToLong(shown * fraction);
}

void CScrollbar::calculateScrollerLength()
{
    const long length = computeScrollerLength();
    if (length != scrollerLength_) {
        scrollerLength_ = length;
        setDirty(true);
    }
}

void CScrollbar::setScrollSize(const CRect& scrollSize)
{
    scrollSize_ = scrollSize;
    scrollerLength_ = computeScrollerLength();
    setDirty(true);
}

void CScrollbar::setViewSize(const CRect& rect, bool invalid)
{
    // The scroller area follows the new rect before the base call; the scroller's length is left
    // to calculateScrollerLength.
    scrollerArea_ = inset(rect, 2);
    CControl::setViewSize(rect, invalid);
}

CRect CScrollbar::getScrollerRect() const
{
    // p is the scroller's offset in the area, the free room times the value: area 196, scroller 50
    // and value 0.5 give p 73, so the scroller spans 73 to 123 past the area's start; across the
    // axis it fills the area.
    const long p = CControl::truncateToLong(double(lengthOf(scrollerArea_) - scrollerLength_) * double(value_));
    const CRect& a = scrollerArea_;
    if (direction_ == kHorizontal)
        return CRect(a.left + p, a.top, a.left + p + scrollerLength_, a.bottom);
    return CRect(a.left, a.top + p, a.right, a.top + p + scrollerLength_);
}

void CScrollbar::changeValue(float value)
{
    value = clamped(value);
    // A value unchanged after clamping neither reaches the listener nor redraws, so repeated steps
    // at an end stop notifying.
    if (value == value_)
        return;
    value_ = value;
    if (listener_)
        listener_->valueChanged(this);
    invalid();
}

void CScrollbar::doStepping()
{
    const CRect scroller = getScrollerRect();
    // While the repeat timer runs, stepping stops once the press point leaves the bar or the
    // scroller has moved under it, so the scroller halts at the point.
    if (timer_ && (!insideInclusive(size_, startPoint_) || insideInclusive(scroller, startPoint_)))
        return;
    const long area = lengthOf(scrollerArea_);
    // An area with no length would divide by zero below.
    if (area <= 0)
        return;
    // The step is the scroller's length as a share of the area: a scroller of 50 over an area of
    // 200 moves the value by 0.25, toward the press point's side of the scroller.
    const float step = float(scrollerLength_) / float(area);
    const bool before = along(startPoint_) < startOf(scroller);
    changeValue(before ? value_ - step : value_ + step);
}

CMessageResult CScrollbar::notify(CBaseObject* sender, const char* message)
{
    if (message == CGUITimer::kMsgTimer && timer_) {
        // Keep the bar alive through the listener's reaction to the step.
        remember();
        doStepping();
        // Checked again because the step went through the listener; if the timer has gone
        // meanwhile, nothing is rearmed.
        if (timer_)
            timer_->setFireTime(kRepeatMs);
        forget();
        return kMessageNotified;
    }
    return CControl::notify(sender, message);
}

CMouseEventResult CScrollbar::onMouseDown(CPoint& where, const long& buttons)
{
    // Only the left button alone is taken, so any other bit in buttons refuses the press, and a
    // bar with no scroller takes none.
    if (buttons != kButtonLeft || scrollerLength_ == 0)
        return kMouseHandledNoTracking;
    startPoint_ = where;
    const CRect scroller = getScrollerRect();
    if (insideInclusive(scroller, where)) {
        // A drag is measured later from this press point and the scroller's rect at press time.
        scrolling_ = true;
        scrollerRect_ = scroller;
        return kMouseHandled;
    }
    scrolling_ = false;
    // The 2-pixel edge outside the scroller area neither steps nor tracks.
    if (!insideInclusive(scrollerArea_, where))
        return kMouseHandledNoTracking;
    doStepping();
    // Any timer left from an earlier press goes before the new one; the first repeat comes after
    // 250 ms.
    releaseTimer();
    timer_ = new CGUITimer(this, kFirstRepeatMs);
    timer_->start();
    return kMouseHandled;
}

CMouseEventResult CScrollbar::onMouseMoved(CPoint& where, const long& buttons)
{
    if (!(buttons & kButtonLeft))
        return kMouseHandled;
    if (scrolling_) {
        // The scroller moves as far as the mouse has since the press: with the area starting at 2
        // and a range of 146 (area 196, scroller 50), a scroller that started at 75 and is dragged
        // by 30 starts at 105, giving 103 / 146, about 0.71.
        const long newStart = startOf(scrollerRect_) + along(where) - along(startPoint_);
        const long range = lengthOf(scrollerArea_) - scrollerLength_;
        changeValue(range > 0 ? float(newStart - startOf(scrollerArea_)) / float(range) : 0.0f);
        return kMouseHandled;
    }
    const CPoint previous = startPoint_;
    // Outside a drag the press point follows the mouse, so the timer steps toward where the button
    // is now held.
    startPoint_ = where;
    // An extra step happens only when the mouse is in the bar, its previous point lay on the
    // scroller as it stands now, and the new point is outside scrollerRect_, the rect recorded at
    // the last press on the scroller.
    if (insideInclusive(size_, where) && insideInclusive(getScrollerRect(), previous) &&
        !insideInclusive(scrollerRect_, where))
        doStepping();
    return kMouseHandled;
}

CMouseEventResult CScrollbar::onMouseUp(CPoint&, const long&)
{
    releaseTimer();
    scrolling_ = false;
    return kMouseHandled;
}

bool CScrollbar::onWheel(const CPoint&, const CMouseWheelAxis& axis, const float& distance, const long& buttons)
{
    if (!getMouseEnabled())
        return false;
    // A vertical wheel turns a horizontal bar with its sign flipped.
    const float d = (direction_ == kHorizontal && axis == kWheelVertical) ? -distance : distance;
    // A distance of 1 at the increment 0.05 lowers the value by 0.05, or by 0.005 with shift.
    value_ -= d * wheelInc_ * ((buttons & kModifierShift) ? 0.1f : 1.0f);
    bounceValue();
    // Whether the listener hears of it rests on isDirty after bounceValue; the wheel counts as
    // used either way.
    if (isDirty() && listener_) {
        listener_->valueChanged(this);
        invalid();
    }
    return true;
}

void CScrollbar::draw(CDrawContext* context)
{
    // The drawer, when set, replaces both the flat background and the flat scroller; the scroller
    // is drawn only when it has a length.
    if (drawer_) {
        drawer_->drawScrollbarBackground(context, size_, direction_, this);
    } else {
        context->setLineWidth(1);
        context->setFillColor(backgroundColor_);
        context->setFrameColor(frameColor_);
        context->drawRect(size_, kDrawFilledAndStroked);
    }
    if (scrollerLength_ > 0) {
        const CRect scroller = getScrollerRect();
        if (drawer_) {
            drawer_->drawScrollbarScroller(context, scroller, direction_, this);
        } else {
            context->setFillColor(scrollerColor_);
            context->setFrameColor(frameColor_);
            context->drawRect(scroller, kDrawFilledAndStroked);
        }
    }
    setDirty(false);
}

} // namespace GUI
