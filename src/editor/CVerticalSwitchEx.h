#pragma once

#include "CSwitches.h"

// A vertical switch whose positions share a band of their own inside the control: `positions`
// equal slices of `hotHeight` pixels from `topMargin` below its top, whatever the height of the
// skin's images. A press above the band chooses the first position, below it the last.
// GUI thread only.
class CVerticalSwitchEx : public GUI::CVerticalSwitch {
public:
    CVerticalSwitchEx(const GUI::CRect& size, CControlListener* listener, long tag, long imageCount,
                      long heightOfOneImage, long positions, GUI::CBitmap* background,
                      const GUI::CPoint& offset, int hotHeight, int topMargin);

    GUI::CMouseEventResult onMouseDown(GUI::CPoint& where, const long& buttons) override;
    GUI::CMouseEventResult onMouseMoved(GUI::CPoint& where, const long& buttons) override;

private:
    int hotHeight_;
    int topMargin_;
    int positions_;
    // Height of one slice in pixels. Set at construction (a move may come before any press)
    // and again at each press.
    double step_;
};
