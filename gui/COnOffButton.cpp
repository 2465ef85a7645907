/*
 * Implements a two-image toggle that draws half of its background by value and reports a left
 * click before or after the idle work, depending on style.
 */
#include "COnOffButton.h"

#include "CBitmap.h"

namespace GUI {

COnOffButton::COnOffButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background, long style)
    : CControl(size, listener, tag, background), style_(style)
{
}

void COnOffButton::draw(CDrawContext* context)
{
    if (background_) {
        // A nonzero value shows the lower half. Example: a 40-pixel bitmap gives y = 20.
        const long y = value_ == 0.0f ? 0 : background_->getHeight() / 2;
        drawBackground(context, size_, CPoint(0, y));
    }
    setDirty(false);
}

CMouseEventResult COnOffButton::onMouseDown(CPoint&, const long& buttons)
{
    if (!(buttons & kButtonLeft))
        return kMouseNotHandled;
    // Truncation makes 0.7 count as 0, so it becomes 1.
    value_ = truncateToLong(value_) == 0 ? 1.0f : 0.0f;
    invalid();
    if (listener_ && style_ == 1) {
        beginEdit();
        tellListener();
        endEdit();
    }
    doIdleStuff();
    if (listener_ && style_ == 0) {
        beginEdit();
        tellListener();
        endEdit();
    }
    return kMouseHandledNoTracking;
}

} // namespace GUI
