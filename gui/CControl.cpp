/*
 * Provides the control base: a value with a range and a default, a dirty test that compares the
 * value with the one last drawn, and an edit bracket that tells the listener and the frame. The
 * order for a user change is beginEdit, tellListener, endEdit. Stepping by the wheel or the arrow
 * keys clamps the value and reports only when isDirty sees a change. Also sets
 * IMultiBitmapControl's frame height from the view it belongs to.
 */
#include "CControl.h"

#include "CBitmap.h"
#include "CFrame.h"

#include <cmath>
#include <cstring>

namespace GUI {

void IMultiBitmapControl::autoComputeHeightOfOneImage()
{
    // Only an object that is also a view gets a height; the frame height becomes the whole view
    // height.
    if (auto* view = dynamic_cast<CView*>(this))
        heightOfOneImage = view->getViewSize().height();
}

CControl::CControl(const CRect& size, CControlListener* listener, long tag, CBitmap* background)
    : CView(size), listener_(listener), tag_(tag), doubleClickDelay_(defaultDoubleClickDelay())
{
    setMouseEnabled(true);
    setTransparency(false);
    setBackground(background);
}

CControl::CControl(const CControl& other)
    : CView(other),
      listener_(other.listener_),
      tag_(other.tag_),
      oldValue_(other.oldValue_),
      defaultValue_(other.defaultValue_),
      value_(other.value_),
      minValue_(other.minValue_),
      maxValue_(other.maxValue_),
      wheelInc_(other.wheelInc_),
      lastClickTime_(other.lastClickTime_),
      doubleClickDelay_(other.doubleClickDelay_)
{
}

bool CControl::isDirty() const
{
    // A NaN differs from everything.
    if (!(oldValue_ == value_))
        return true;
    return CView::isDirty();
}

void CControl::setDirty(bool dirty)
{
    CView::setDirty(dirty);
    if (dirty)
        oldValue_ = value_ == -1.0f ? 0.0f : -1.0f;
    else
        oldValue_ = value_;
}

bool CControl::isTypeOf(const char* name) const
{
    return isClassName(name, "CControl") || CView::isTypeOf(name);
}

void CControl::doIdleStuff()
{
    if (parentFrame_)
        parentFrame_->doIdleStuff();
}

void CControl::bounceValue()
{
    if (value_ > maxValue_)
        value_ = maxValue_;
    else if (value_ < minValue_)
        value_ = minValue_;
}

bool CControl::checkDefaultValue(long buttons)
{
    // The match is exact: left plus command with any other button or modifier does not count.
    if (buttons != (kButtonLeft | kModifierCommand))
        return false;
    beginEdit();
    value_ = getDefaultValue();
    // The listener hears only when the default differs from the value last drawn.
    if (isDirty())
        tellListener();
    endEdit();
    return true;
}

void CControl::beginEdit()
{
    if (listener_)
        listener_->controlBeginEdit(this);
    if (parentFrame_) {
        // The frame takes the focus before the host's bracket opens for tag_.
        parentFrame_->setFocusView(this);
        parentFrame_->beginEdit(tag_);
    }
}

void CControl::endEdit()
{
    if (parentFrame_)
        parentFrame_->endEdit(tag_);
    if (listener_)
        listener_->controlEndEdit(this);
}

void CControl::copyBackOffset()
{
    backOffset_ = size_.getTopLeft();
}

void CControl::drawBackground(CDrawContext* context, CRect rect, const CPoint& offset)
{
    if (!background_)
        return;
    if (transparency_)
        background_->drawTransparent(context, rect, offset);
    else
        background_->draw(context, rect, offset);
}

long CControl::truncateToLong(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double limit = 9.2e18;
    // The bounds sit a little under long's 64-bit limits so that long(value) stays defined; for
    // example, 1e19 gives 9200000000000000000.
    if (value >= limit)
        return 9200000000000000000L;
    if (value <= -limit)
        return -9200000000000000000L;
    return long(value);
}

void CControl::tellListener()
{
    if (listener_)
        listener_->valueChanged(this);
}

namespace {

// value moved by steps increments and kept in range; true when the control shows a change.
bool step(CControl& control, float& value, float steps, float increment)
{
    value += steps * increment;
    // bounceValue clamps value_ itself, which is why step is only ever passed value_.
    control.bounceValue();
    return control.isDirty();
}

} // namespace

bool CControl::stepValueByWheel(float distance, long buttons)
{
    if (!getMouseEnabled())
        return false;
    // The answer is true even when the value did not change, as long as the mouse is enabled.
    if (step(*this, value_, (buttons & kModifierShift) ? distance * 0.1f : distance, wheelInc_) && listener_) {
        beginEdit();
        tellListener();
        endEdit();
    }
    return true;
}

long CControl::stepValueByArrowKey(const VstKeyCode& key)
{
    float steps;
    switch (key.virt) {
    case 11:   // left
    case 14:   // down
        steps = -1.0f;
        break;
    case 12:   // up
    case 13:   // right
        steps = 1.0f;
        break;
    default:
        return -1;
    }
    // Modifier bit 1 selects the tenth step here, as shift does for the wheel.
    if (step(*this, value_, (key.modifier & 1) ? steps * 0.1f : steps, wheelInc_) && listener_) {
        beginEdit();
        tellListener();
        endEdit();
    }
    return 1;
}

} // namespace GUI
