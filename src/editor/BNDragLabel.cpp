/*
 * Names the rhythm file a drag hands out, and arms the drag on a left press and disarms it on
 * release.
 */
#include "BNDragLabel.h"

#include "MainPath.h"
#include "RhythmInfo.h"

std::string BNDragLabel::filePath() const
{
    // A rhythm row outside the table falls back to row 0.
    const int row = rhythm_ >= 0 && rhythm_ < kRhythmCount ? rhythm_ : 0;
    const int k = index_ + (fill_ != 0 ? 24 : 0);
    // For example, variation index 3 gives k 3 and "04", and fill index 2 gives k 26 and "27".
    const std::string number = (k <= 8 ? "0" : "") + std::to_string(k + 1);
    return getMainPath() + "/data/" + g_rhythmInfo[row].identifier + number + ".mid";
}

GUI::CMouseEventResult BNDragLabel::onMouseDown(GUI::CPoint&, const long& buttons)
{
    if (buttons & GUI::kButtonLeft)
        armed_ = true;
    return GUI::kMouseHandled;
}

GUI::CMouseEventResult BNDragLabel::onMouseUp(GUI::CPoint&, const long&)
{
    armed_ = false;
    return GUI::kMouseHandled;
}
