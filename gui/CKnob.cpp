/*
 * Maps the value linearly onto an angle measured counter-clockwise with y up. compute turns the
 * start and range angles into valuePerRadian_ and valueOffset_, which valueToPoint uses to place
 * the handle and valueFromPoint inverts. A press picks either a circular drag that follows the
 * pointer's angle or a linear one driven by pixel distance; both report through tellListener
 * inside one beginEdit/endEdit gesture.
 */
#include "CKnob.h"

#include "CBitmap.h"
#include "CDrawContext.h"
#include "CFrame.h"

#include <cmath>

namespace GUI {

namespace {

// 2π as the knobs add and subtract it (32-bit), and as the one wrap test compares it (64-bit).
constexpr float twoPi = 6.2831855f;
constexpr double twoPiWide = 6.283185307179586;

// Half the handle width plus 2.5, truncated: a 10 px wide handle gives 7, pulling its centre 7 px
// inside the radius.
long handleInset(const CBitmap* handle)
{
    return long(float(handle->getWidth()) * 0.5f + 2.5f);
}

} // namespace

CKnob::CKnob(const CRect& size, CControlListener* listener, long tag, CBitmap* background, CBitmap* handle,
             const CPoint& offset)
    : CControl(size, listener, tag, background), offset_(offset), handleBitmap_(handle),
      radius_(float(size.width()) * 0.5f)
{
    if (handleBitmap_) {
        handleBitmap_->remember();
        inset_ = handleInset(handleBitmap_);
    }
    setStartAngle(3.9269907f);
    setRangeAngle(-4.712389f);
    setWantsFocus(true);
}

CKnob::CKnob(const CKnob& other)
    : CControl(other), offset_(other.offset_), colorHandle_(other.colorHandle_),
      colorShadowHandle_(other.colorShadowHandle_), handleBitmap_(other.handleBitmap_), inset_(other.inset_),
      startAngle_(other.startAngle_), rangeAngle_(other.rangeAngle_), deadZoneHalf_(other.deadZoneHalf_),
      valuePerRadian_(other.valuePerRadian_), valueOffset_(other.valueOffset_), radius_(other.radius_),
      zoomFactor_(other.zoomFactor_)
{
    if (handleBitmap_)
        handleBitmap_->remember();
}

CKnob::~CKnob()
{
    if (handleBitmap_)
        handleBitmap_->forget();
}

void CKnob::setStartAngle(float angle)
{
    startAngle_ = angle;
    compute();
}

void CKnob::setRangeAngle(float angle)
{
    rangeAngle_ = angle;
    compute();
}

void CKnob::compute()
{
    // For range 0..1 with the constructor's angles, valuePerRadian_ ≈ -0.2122 and valueOffset_ ≈
    // 0.8333, so 0 maps to the start angle and 1 to start plus range; deadZoneHalf_ ≈ 0.785.
    valuePerRadian_ = (maxValue_ - minValue_) / rangeAngle_;
    valueOffset_ = minValue_ - valuePerRadian_ * startAngle_;
    deadZoneHalf_ = (twoPi - std::fabs(rangeAngle_)) * 0.5f;
    setDirty(true);
}

void CKnob::setColorShadowHandle(CColor color)
{
    colorShadowHandle_ = color;
    setDirty(true);
}

void CKnob::setColorHandle(CColor color)
{
    colorHandle_ = color;
    setDirty(true);
}

void CKnob::setHandleBitmap(CBitmap* bitmap)
{
    // Remembering before forgetting keeps the count above zero when the same bitmap is set again;
    // a null bitmap keeps the old inset_.
    if (bitmap)
        bitmap->remember();
    if (handleBitmap_)
        handleBitmap_->forget();
    handleBitmap_ = bitmap;
    if (bitmap)
        inset_ = handleInset(bitmap);
}

void CKnob::valueToPoint(CPoint& point) const
{
    const float alpha = (value_ - valueOffset_) / valuePerRadian_;
    const float reach = radius_ - float(inset_);
    // Adding 0.5 before truncating rounds non-negative coordinates, and y grows downwards. Radius
    // 20, inset 7, value 0 with the default angles gives (11, 29).
    point.h = truncateToLong(std::cos(alpha) * reach + radius_ + 0.5f);
    point.v = truncateToLong(radius_ - std::sin(alpha) * reach + 0.5f);
}

float CKnob::valueFromPoint(CPoint& point) const
{
    float alpha = float(std::atan2(double(radius_ - float(point.v)), double(float(point.h) - radius_)));
    if (alpha < 0.0f)
        alpha += twoPi;
    alpha -= startAngle_;
    auto wrapped = [](float a) {
        if (a < 0.0f)
            return a + twoPi;
        if (double(a) > twoPiWide)
            return a - twoPi;
        return a;
    };
    if (rangeAngle_ < 0.0f) {
        // For a negative range, this shift puts max at 0 and min at -range. A wrapped position up
        // to half the dead zone beyond -range snaps to min, and one further on snaps to max.
        // Otherwise, a 2π step moves the angle into the arc before mapping.
        alpha -= rangeAngle_;
        const float beta = wrapped(alpha);
        if (beta > deadZoneHalf_ - rangeAngle_)
            return maxValue_;
        if (beta > -rangeAngle_)
            return minValue_;
        if (alpha > deadZoneHalf_ - rangeAngle_)
            alpha -= twoPi;
        else if (alpha < -deadZoneHalf_)
            alpha += twoPi;
        return alpha * valuePerRadian_ + maxValue_;
    }
    const float beta = wrapped(alpha);
    // With a positive range the dead zone is split the same way: its first half past the arc gives
    // max, and the rest gives min.
    if (beta > rangeAngle_ + deadZoneHalf_)
        return minValue_;
    if (beta > rangeAngle_)
        return maxValue_;
    if (alpha > rangeAngle_ + deadZoneHalf_)
        alpha -= twoPi;
    else if (alpha < -deadZoneHalf_)
        alpha += twoPi;
    return alpha * valuePerRadian_ + minValue_;
}

void CKnob::draw(CDrawContext* context)
{
    drawBackground(context, size_, offset_);
    drawHandle(context);
    setDirty(false);
}

void CKnob::drawHandle(CDrawContext* context)
{
    CPoint p;
    valueToPoint(p);
    if (handleBitmap_) {
        const long w = handleBitmap_->getWidth();
        const long h = handleBitmap_->getHeight();
        p.h += size_.left - w / 2;
        p.v += size_.top - h / 2;
        CRect r(p.h, p.v, p.h + w, p.v + h);
        handleBitmap_->drawTransparent(context, r, CPoint(0, 0));
        return;
    }
    // Without a bitmap, the handle is a shadow line to the centre, with a handle-coloured line
    // drawn one pixel right and up over it.
    CPoint origin(size_.left + size_.width() / 2 - 1, size_.top + size_.height() / 2);
    p.h += size_.left - 1;
    p.v += size_.top;
    context->setFrameColor(colorShadowHandle_);
    context->moveTo(p);
    context->lineTo(origin);
    p.offset(1, -1);
    origin.offset(1, -1);
    context->setFrameColor(colorHandle_);
    context->moveTo(p);
    context->lineTo(origin);
}

CMouseEventResult CKnob::onMouseDown(CPoint& where, const long& buttons)
{
    beginEdit();
    // A click taken by checkDefaultValue closes its gesture at once and asks for no tracking.
    if (checkDefaultValue(buttons)) {
        endEdit();
        return kMouseHandledNoTracking;
    }
    pressPoint_ = where;
    lastMousePoint_ = CPoint(-1, -1);
    lastAngleValue_ = oldValue_;
    linearDrag_ = false;
    anchorValue_ = value_;
    dragRange_ = 200.0f;
    valuePerPixel_ = (maxValue_ - minValue_) / 200.0f;
    anchorButtons_ = buttons;

    const long mode = parentFrame_ ? parentFrame_->getKnobMode() : 0;
    const long leftAndAlt = buttons & (kButtonLeft | kModifierOption);
    // Knob mode 2 makes a plain left drag linear and an Option drag circular; any other mode does
    // the reverse.
    const bool linear = mode == 2 ? leftAndAlt == kButtonLeft : leftAndAlt == (kButtonLeft | kModifierOption);
    if (linear) {
        if (buttons & kModifierShift)
            dragRange_ = zoomFactor_ * dragRange_;
        // Storing the press point makes the forwarded move return early, so a linear press leaves
        // the value unchanged.
        lastMousePoint_ = where;
        linearDrag_ = true;
        valuePerPixel_ = (maxValue_ - minValue_) / dragRange_;
    } else {
        CPoint local(where.h - size_.left, where.v - size_.top);
        lastAngleValue_ = valueFromPoint(local);
    }
    return onMouseMoved(where, buttons);
}

CMouseEventResult CKnob::onMouseMoved(CPoint& where, const long& buttons)
{
    if (!(buttons & kButtonLeft))
        return kMouseHandled;
    if (where == lastMousePoint_)
        return kMouseHandled;
    lastMousePoint_ = where;

    if (linearDrag_) {
        // Right and up both count: 30 px right and 10 up give 40, which adds 0.2 over a 0..1
        // range.
        const float diff = float((where.h - pressPoint_.h) + (pressPoint_.v - where.v));
        if (buttons != anchorButtons_) {
            // Shift pressed or released mid-drag: a new scale, anchored so the value stays put.
            dragRange_ = (buttons & kModifierShift) ? zoomFactor_ * 200.0f : 200.0f;
            const float newValuePerPixel = (maxValue_ - minValue_) / dragRange_;
            // For 0..1 with diff 40, pressing Shift with a zoomFactor_ of 10 drops the step per
            // pixel from 0.005 to 0.0005 and raises the anchor by 0.18, so the value stays at the
            // anchor plus 0.2.
            anchorValue_ += (valuePerPixel_ - newValuePerPixel) * diff;
            valuePerPixel_ = newValuePerPixel;
            anchorButtons_ = buttons;
        }
        value_ = valuePerPixel_ * diff + anchorValue_;
        bounceValue();
    } else {
        const float half = (maxValue_ - minValue_) * 0.5f;
        where.offset(-size_.left, -size_.top);
        value_ = valueFromPoint(where);
        // A jump of over half the range between moves means the pointer crossed the dead zone.
        // With 0..1, last 0.9 and new 0.1, the value holds at max and lastAngleValue_ stays, so
        // moving back resumes.
        if (lastAngleValue_ - value_ > half)
            value_ = maxValue_;
        else if (value_ - lastAngleValue_ > half)
            value_ = minValue_;
        else
            lastAngleValue_ = value_;
    }
    if (value_ != oldValue_)
        tellListener();
    if (isDirty())
        invalid();
    return kMouseHandled;
}

CMouseEventResult CKnob::onMouseUp(CPoint&, const long&)
{
    endEdit();
    return kMouseHandled;
}

bool CKnob::onWheel(const CPoint&, const float& distance, const long& buttons)
{
    return stepValueByWheel(distance, buttons);
}

long CKnob::onKeyDown(VstKeyCode& key)
{
    return stepValueByArrowKey(key);
}

long convertPoint2Angle(CPoint& centre, CPoint& point)
{
    if (point.h == centre.h)
        return point.v < centre.v ? 5760 : 17280;
    if (point.v == centre.v)
        return point.h < centre.h ? 11520 : 0;
    // A full turn is 23040 units counter-clockwise from the right with y up, 5760 per quarter.
    // 3666.9298 scales radians at 11520 per π, and the cast truncates toward zero.
    const long x = long(std::atan(double(centre.v - point.v) / double(point.h - centre.h)) * 3666.9298);
    if (point.v < centre.v)
        return point.h < centre.h ? x + 11520 : x;
    return point.h < centre.h ? x + 11520 : x + 23040;
}

} // namespace GUI
