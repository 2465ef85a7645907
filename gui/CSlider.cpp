/*
 * Implements the slider's geometry, drawing and mouse dragging. The constructors, setOffsetHandle
 * and setViewSize keep the travel in view-relative pixels (travelStart, rangeHandle) and the
 * handle's limits (handleMin, handleMax), which draw clamps the handle into. draw and the handle
 * hit test in onMouseDown turn the value into a pixel offset through drawnFraction. onMouseMoved
 * turns the pointer back into a value through grabOffset, set at the press, and fineAnchor, the
 * point a shift-held fine drag scales around. A press begins an edit that the release ends, and
 * the handle bitmap is reference counted by the slider and by each copy.
 */
#include "CSlider.h"

#include "CBitmap.h"
#include "CDrawContext.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace GUI {

namespace {

// A pixel position as the handle's arithmetic takes it: truncated toward zero into 32 bits
// (NaN gives 0, values beyond the range its nearest end).
long truncateTo32(double value)
{
    if (std::isnan(value))
        return 0;
    // Clamping before the cast keeps the conversion defined: 3e9 gives 2147483647, and -2.7 gives
    // -2.
    return long(std::int32_t(std::clamp(value, double(INT32_MIN), double(INT32_MAX))));
}

} // namespace

CSlider::CSlider(const CRect& size, CControlListener* listener, long tag, long minPos, long maxPos, CBitmap* handle,
                 CBitmap* background, const CPoint& offset, long style)
    : CControl(size, listener, tag, background), offset_(offset), style_(style), controlWidth_(size.width()),
      controlHeight_(size.height())
{
    // The handle's size is needed first, because the travel and the handle's limits below are
    // computed from it; a null handle keeps the size 1 by 1.
    takeHandle(handle);
    // The travel is stored relative to the view: a vertical view at top 100 with minPos 110 and
    // maxPos 190 gives travelStart 10 and rangeHandle 80, and setOffsetHandle then puts handleMin
    // at 10 and, for a handle 20 high, handleMax at 110.
    travelStart_ = minPos - (isHorizontal() ? size.left : size.top);
    rangeHandle_ = maxPos - minPos;
    setOffsetHandle(CPoint(0, 0));
    setWantsFocus(true);
}

CSlider::CSlider(const CRect& size, CControlListener* listener, long tag, const CPoint& handleOffset, long range,
                 CBitmap* handle, CBitmap* background, const CPoint& offset, long style)
    : CControl(size, listener, tag, background), offset_(offset), style_(style), controlWidth_(size.width()),
      controlHeight_(size.height())
{
    takeHandle(handle);
    travelStart_ = 0;
    // The handle's own length comes off the range: range 100 with a handle 20 wide leaves a travel
    // of 80, and an offset of 5 gives limits of 5 and 105.
    rangeHandle_ = range - (isHorizontal() ? handleWidth_ : handleHeight_);
    setOffsetHandle(handleOffset);
    setWantsFocus(true);
}

CSlider::CSlider(const CSlider& other)
    : CControl(other), offset_(other.offset_), offsetHandle_(other.offsetHandle_), handle_(other.handle_),
      style_(other.style_), handleWidth_(other.handleWidth_), handleHeight_(other.handleHeight_),
      rangeHandle_(other.rangeHandle_), handleMin_(other.handleMin_), handleMax_(other.handleMax_),
      travelStart_(other.travelStart_), controlWidth_(other.controlWidth_), controlHeight_(other.controlHeight_),
      zoomFactor_(other.zoomFactor_), drawTransparentHandle_(other.drawTransparentHandle_),
      freeClick_(other.freeClick_), grabOffset_(other.grabOffset_), fineAnchor_(other.fineAnchor_),
      lastButtons_(other.lastButtons_)
{
    // The copy holds its own reference to the shared handle bitmap, which its destructor gives
    // back.
    if (handle_)
        handle_->remember();
}

CSlider::~CSlider()
{
    if (handle_)
        handle_->forget();
}

void CSlider::takeHandle(CBitmap* handle)
{
    handle_ = handle;
    if (handle_) {
        handle_->remember();
        // A null handle leaves the size of the previous handle in place.
        handleWidth_ = handle_->getWidth();
        handleHeight_ = handle_->getHeight();
    }
}

// The new handle's reference is taken before the old one's goes: they may be the same bitmap.
void CSlider::setHandle(CBitmap* handle)
{
    // The handle's limits keep their values here; only setOffsetHandle recomputes them from the
    // new size.
    CBitmap* old = handle_;
    takeHandle(handle);
    if (old)
        old->forget();
}

void CSlider::setOffsetHandle(const CPoint& offset)
{
    offsetHandle_ = offset;
    if (isHorizontal()) {
        // The limits span the handle's whole sweep, from the travel's start plus the offset to
        // that plus the travel and the handle's length.
        handleMin_ = travelStart_ + offset.h;
        handleMax_ = handleMin_ + rangeHandle_ + handleWidth_;
    } else {
        handleMin_ = travelStart_ + offset.v;
        handleMax_ = handleMin_ + rangeHandle_ + handleHeight_;
    }
}

void CSlider::setViewSize(const CRect& rect, bool invalid)
{
    if (isHorizontal()) {
        // These deltas use the old size_, so they must run before CControl::setViewSize replaces
        // it: a vertical view moved down 5 and made 20 taller gets travelStart +5 and rangeHandle
        // +20.
        travelStart_ += rect.left - size_.left;
        rangeHandle_ += rect.width() - size_.width();
    } else {
        travelStart_ += rect.top - size_.top;
        rangeHandle_ += rect.height() - size_.height();
    }
    controlWidth_ = rect.width();
    controlHeight_ = rect.height();
    CControl::setViewSize(rect, invalid);
}

float CSlider::drawnFraction() const
{
    // Without kLeft or kTop the value is mirrored, so a value of 0.25 is drawn three quarters
    // along the travel.
    return (style_ & (kLeft | kTop)) ? value_ : 1.0f - value_;
}

void CSlider::draw(CDrawContext* context)
{
    const float f = drawnFraction();
    // The background covers controlWidth by controlHeight from the view's top left, offset into
    // the bitmap by offset_.
    drawBackground(context, CRect(size_.left, size_.top, size_.left + controlWidth_, size_.top + controlHeight_),
                   offset_);

    // The handle's offset along the travel: fraction 0.5 over a travel of 80 gives 40, so with
    // offsetHandle.v at 10 the handle's top is at 50, relative to the view.
    const long p = truncateTo32(double(f) * double(rangeHandle_));
    CRect r;
    if (isHorizontal()) {
        r.top = offsetHandle_.v;
        r.bottom = r.top + handleHeight_;
        // The handle's start never falls below handleMin and its end never passes handleMax, which
        // can cut the drawn handle short.
        r.left = std::max(offsetHandle_.h + p, handleMin_);
        r.right = std::min(r.left + handleWidth_, handleMax_);
    } else {
        r.left = offsetHandle_.h;
        r.right = r.left + handleWidth_;
        r.top = std::max(offsetHandle_.v + p, handleMin_);
        r.bottom = std::min(r.top + handleHeight_, handleMax_);
    }
    // Relative positions become the view's coordinates only here.
    r.offset(size_.left, size_.top);
    // Without a handle bitmap only the background is drawn.
    if (handle_) {
        if (drawTransparentHandle_)
            handle_->drawTransparent(context, r);
        else
            handle_->draw(context, r);
    }
    setDirty(false);
}

CMouseEventResult CSlider::onMouseDown(CPoint& where, const long& buttons)
{
    // Any press that includes the left button is taken, modifiers included.
    if (!(buttons & kButtonLeft))
        return kMouseNotHandled;
    const bool horizontal = isHorizontal();
    const long length = horizontal ? handleWidth_ : handleHeight_;
    // grabOffset starts as the absolute position along the axis where the handle's travel begins.
    grabOffset_ = horizontal ? size_.left + offsetHandle_.h : size_.top + offsetHandle_.v;
    if (freeClick_) {
        // With free click the handle's middle goes to the mouse: a handle 20 long gets 9 added.
        grabOffset_ += length / 2 - 1;
    } else {
        const long position = grabOffset_ + truncateTo32(double(drawnFraction()) * double(rangeHandle_));
        const long along = horizontal ? where.h : where.v;
        const long across = horizontal ? where.v : where.h;
        const long crossStart = horizontal ? size_.top + offsetHandle_.v : size_.left + offsetHandle_.h;
        const long crossLength = horizontal ? handleHeight_ : handleWidth_;
        // The hit test uses the handle as drawn, with both edges included; a press elsewhere is
        // refused.
        if (along < position || along > position + length || across < crossStart || across > crossStart + crossLength)
            return kMouseNotHandled;
        // Keeping the distance from the handle's start to the press stops the handle from jumping
        // to the mouse.
        grabOffset_ += along - position;
    }

    // onMouseMoved compares against this same expression to set the anchor on the first move.
    fineAnchor_ = getMin() - 1.0f;   // not set yet
    lastButtons_ = buttons;
    // beginEdit pairs with endEdit in onMouseUp, or with the endEdit just below when
    // checkDefaultValue takes the press, which then ends tracking.
    beginEdit();
    if (checkDefaultValue(buttons)) {
        endEdit();
        return kMouseHandledNoTracking;
    }
    // A press with shift does not move the value, so a fine drag starts from where the value
    // stands; otherwise the handle follows the press at once.
    if (buttons & kModifierShift)
        return kMouseHandled;
    return onMouseMoved(where, buttons);
}

CMouseEventResult CSlider::onMouseMoved(CPoint& where, const long& buttons)
{
    if (!(buttons & kButtonLeft))
        return kMouseHandled;
    const float range = getMax() - getMin();
    if (rangeHandle_ == 0 || range == 0)
        return kMouseHandled;   // no travel, or no range: nothing to move (and no NaN to store)
    // The current value as a share of its range, which becomes the anchor a fine drag scales
    // around.
    const float normalised = (value_ - getMin()) / range;
    const bool shift = buttons & kModifierShift;
    if (fineAnchor_ == getMin() - 1.0f)
        fineAnchor_ = normalised;
    // The anchor moves to the current value on every plain move, and on a change of buttons while
    // shift is held, so a fine drag scales from where the value stood when shift went down.
    if (buttons != lastButtons_ && shift) {
        fineAnchor_ = normalised;
        lastButtons_ = buttons;
    } else if (!shift) {
        fineAnchor_ = normalised;
    }

    // The mouse's distance from the grab point over the travel: a grab point of 100, a travel of
    // 80 and the mouse at 140 give 0.5.
    float v = float((isHorizontal() ? where.h : where.v) - grabOffset_) / float(rangeHandle_);
    // Dragging mirrors with kRight or kBottom, not with the bits draw tests.
    if (style_ & (kRight | kBottom))
        v = 1.0f - v;
    if (shift)
        v = fineAnchor_ + (v - fineAnchor_) / zoomFactor_;
    value_ = getMin() + v * range;
    bounceValue();
    // Only when isDirty holds after bounceValue does the listener hear of it and the view redraw.
    if (isDirty()) {
        tellListener();
        invalid();
    }
    return kMouseHandled;
}

CMouseEventResult CSlider::onMouseUp(CPoint&, const long&)
{
    // Ends the edit that onMouseDown began.
    endEdit();
    return kMouseHandled;
}

bool CSlider::onWheel(const CPoint&, const float& distance, const long& buttons)
{
    return stepValueByWheel(distance, buttons);
}

long CSlider::onKeyDown(VstKeyCode& key)
{
    return stepValueByArrowKey(key);
}

// Adds kVertical to the style, which does not clear kHorizontal, so a style already holding
// kHorizontal stays horizontal.
CVerticalSlider::CVerticalSlider(const CRect& size, CControlListener* listener, long tag, long minPos, long maxPos,
                                 CBitmap* handle, CBitmap* background, const CPoint& offset, long style)
    : CSlider(size, listener, tag, minPos, maxPos, handle, background, offset, style | kVertical)
{
}

CVerticalSlider::CVerticalSlider(const CRect& size, CControlListener* listener, long tag, const CPoint& handleOffset,
                                 long range, CBitmap* handle, CBitmap* background, const CPoint& offset, long style)
    : CSlider(size, listener, tag, handleOffset, range, handle, background, offset, style | kVertical)
{
}

// Adds kHorizontal, which alone sets the axis whatever other bits the style holds.
CHorizontalSlider::CHorizontalSlider(const CRect& size, CControlListener* listener, long tag, long minPos, long maxPos,
                                     CBitmap* handle, CBitmap* background, const CPoint& offset, long style)
    : CSlider(size, listener, tag, minPos, maxPos, handle, background, offset, style | kHorizontal)
{
}

CHorizontalSlider::CHorizontalSlider(const CRect& size, CControlListener* listener, long tag,
                                     const CPoint& handleOffset, long range, CBitmap* handle, CBitmap* background,
                                     const CPoint& offset, long style)
    : CSlider(size, listener, tag, handleOffset, range, handle, background, offset, style | kHorizontal)
{
}

} // namespace GUI
