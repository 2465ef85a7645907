/*
 * Implements the spring-back rocker. Mouse down starts an edit, and each move sets -1, +1 or the
 * value from press time, depending on which half holds the pointer. Mouse up sets 0 and ends the
 * edit. The listener hears of moves and wheel steps, not of the release.
 */
#include "CRockerSwitch.h"

namespace GUI {

CRockerSwitch::CRockerSwitch(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                             const CPoint& offset, long style)
    : CRockerSwitch(size, listener, tag, size.height(), background, offset, style)
{
}

CRockerSwitch::CRockerSwitch(const CRect& size, CControlListener* listener, long tag, long heightOfOneImage,
                             CBitmap* background, const CPoint& offset, long style)
    : CControl(size, listener, tag, background), offset_(offset), style_(style)
{
    this->heightOfOneImage = heightOfOneImage;
}

CRockerSwitch::CRockerSwitch(const CRockerSwitch& other)
    : CControl(other), IMultiBitmapControl(other), offset_(other.offset_), style_(other.style_)
{
}

void CRockerSwitch::draw(CDrawContext* context)
{
    // Value +1 picks the third image, 0 the second, and -1 (or any other value) the first.
    CPoint source = offset_;
    if (value_ == 1.0f)
        source.v += 2 * heightOfOneImage;
    else if (value_ == 0.0f)
        source.v += heightOfOneImage;
    drawBackground(context, size_, source);
    setDirty(false);
}

CMouseEventResult CRockerSwitch::onMouseDown(CPoint& where, const long& buttons)
{
    if (!(buttons & kButtonLeft))
        return kMouseNotHandled;
    // Kept so that a drag out of the control restores the value it had at press time.
    pressValue_ = value_;
    beginEdit();
    return onMouseMoved(where, buttons);
}

CMouseEventResult CRockerSwitch::onMouseMoved(CPoint& where, const long& buttons)
{
    if (!(buttons & kButtonLeft))
        return kMouseHandled;
    const CRect& r = size_;
    const long h = where.h;
    const long v = where.v;
    if (style_ & 1) {
        const long half = (r.right - r.left) / 2;
        // Both halves include the midpoint and the first test wins, so the midpoint counts as -1:
        // for width 40, h = left + 20 gives -1.
        if (h >= r.left && h <= r.left + half && v >= r.top && v <= r.bottom)
            value_ = -1.0f;
        else if (h >= r.left + half && h <= r.right && v >= r.top && v <= r.bottom)
            value_ = 1.0f;
        else
            value_ = pressValue_;
    } else {
        const long half = (r.bottom - r.top) / 2;
        if (h >= r.left && h <= r.right && v >= r.top && v <= r.top + half)
            value_ = -1.0f;
        else if (h >= r.left && h <= r.right && v >= r.top + half && v <= r.bottom)
            value_ = 1.0f;
        else
            value_ = pressValue_;
    }
    if (isDirty()) {
        tellListener();
        invalid();
    }
    return kMouseHandled;
}

CMouseEventResult CRockerSwitch::onMouseUp(CPoint&, const long&)
{
    // Set without telling the listener.
    value_ = 0.0f;
    if (isDirty())
        invalid();
    endEdit();
    return kMouseHandled;
}

bool CRockerSwitch::onWheel(const CPoint&, const float& distance, const long&)
{
    if (!getMouseEnabled())
        return false;
    // A positive distance presses the top or left half (-1); then the switch returns to 0 and the
    // listener is told that too.
    value_ = distance > 0 ? -1.0f : 1.0f;
    beginEdit();
    if (isDirty())
        tellListener();
    value_ = 0.0f;
    tellListener();
    endEdit();
    return true;
}

} // namespace GUI
