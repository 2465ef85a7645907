/*
 * Press, move and release form one edit gesture. A left press saves the value and calls beginEdit.
 * Each move sets the opposite of that saved value while the point is inside and restores it
 * outside. Release reports, resets to 0 and calls endEdit.
 */
#include "CKickButton.h"

namespace GUI {

CKickButton::CKickButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                         const CPoint& offset)
    : CKickButton(size, listener, tag, size.height(), background, offset)
{
}

CKickButton::CKickButton(const CRect& size, CControlListener* listener, long tag, long heightOfOneImage,
                         CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background), offset_(offset)
{
    this->heightOfOneImage = heightOfOneImage;
}

void CKickButton::draw(CDrawContext* context)
{
    bounceValue();
    CPoint source = offset_;
    // A non-zero value draws from heightOfOneImage lower in the bitmap.
    if (value_ != 0.0f)
        source.v += heightOfOneImage;
    drawBackground(context, size_, source);
    setDirty(false);
}

CMouseEventResult CKickButton::onMouseDown(CPoint& where, const long& buttons)
{
    // Other buttons leave the value untouched and open no gesture.
    if (!(buttons & kButtonLeft))
        return kMouseNotHandled;
    entryValue_ = value_;
    beginEdit();
    return onMouseMoved(where, buttons);
}

CMouseEventResult CKickButton::onMouseMoved(CPoint& where, const long& buttons)
{
    if (!(buttons & kButtonLeft))
        return kMouseHandled;
    // Edges count as inside, so a point on the right or bottom edge still flips the value.
    const bool inside = where.h >= size_.left && where.h <= size_.right && where.v >= size_.top && where.v <= size_.bottom;
    if (inside)
        value_ = entryValue_ == 0.0f ? 1.0f : 0.0f;
    else
        value_ = entryValue_;
    if (isDirty())
        invalid();
    return kMouseHandled;
}

CMouseEventResult CKickButton::onMouseUp(CPoint&, const long&)
{
    if (value_ != 0.0f)
        tellListener();
    value_ = 0.0f;
    tellListener();
    if (isDirty())
        invalid();
    endEdit();
    return kMouseHandled;
}

} // namespace GUI
