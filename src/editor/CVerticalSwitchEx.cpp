/*
 * Maps a press or drag in a vertical band to one of the switch's positions. Each move divides the
 * distance below the band's top by the slice height. It scales that slice to 0..1 over positions -
 * 1, clamps it to the control's range, and tells the listener when the value changed.
 */
#include "CVerticalSwitchEx.h"

#include <cmath>

namespace {

double sliceHeight(int hotHeight, int positions)
{
    // Zero or negative positions divide by 1 instead, which keeps the step finite.
    return double(hotHeight) / double(positions > 0 ? positions : 1);
}

} // namespace

CVerticalSwitchEx::CVerticalSwitchEx(const GUI::CRect& size, CControlListener* listener, long tag,
                                     long imageCount, long heightOfOneImage, long positions,
                                     GUI::CBitmap* background, const GUI::CPoint& offset, int hotHeight, int topMargin)
    : GUI::CVerticalSwitch(size, listener, tag, imageCount, heightOfOneImage, positions, background, offset),
      hotHeight_(hotHeight), topMargin_(topMargin), positions_(int(positions)), step_(sliceHeight(hotHeight, int(positions)))
{
}

GUI::CMouseEventResult CVerticalSwitchEx::onMouseDown(GUI::CPoint& where, const long& buttons)
{
    if (!(buttons & GUI::kButtonLeft))
        return GUI::kMouseNotHandled;
    step_ = sliceHeight(hotHeight_, positions_);
    beginEdit();
    if (checkDefaultValue(buttons)) {
        endEdit();
        return GUI::kMouseHandledNoTracking;
    }
    return onMouseMoved(where, buttons);
}

GUI::CMouseEventResult CVerticalSwitchEx::onMouseMoved(GUI::CPoint& where, const long& buttons)
{
    if (!(buttons & GUI::kButtonLeft))
        return GUI::kMouseHandled;
    // A switch of one position stays on it (the division by positions - 1 has no answer).
    const long slice = long((where.v - getViewSize().top - topMargin_) / step_);
    // For example, 4 positions with hotHeight 80 give a step of 20; a press 45 px below the band's
    // top gives slice 2 and value 2/3.
    float value = positions_ > 1 ? float(slice) / float(positions_ - 1) : 0.0f;
    if (value > getMax())
        value = getMax();
    else if (value < getMin())
        value = getMin();
    setValue(value);
    // Only a real change reaches the listener and redraws.
    if (isDirty()) {
        if (CControlListener* listener = getListener())
            listener->valueChanged(this);
        invalid();
    }
    return GUI::kMouseHandled;
}
