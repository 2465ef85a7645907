/*
 * Draws a round dial control and converts between its 32-bit value and the angle of its pointer.
 * ComputePointer caches the pointer's two end points from the current value, and drawing, the hot
 * spot and in-place updates all read that cache. OffsetBy moves the cache along with the rect, so
 * the old line can still be erased after a move. ValueAtPoint turns a mouse position back into a
 * value, which Track passes to SetValue while the button is held. The description words cyclical
 * and reverse change both directions of the conversion in the same way.
 */
#include "CControlEditors.h"

#include "CDescriptionParser.h"
#include "CStaticTextView.h"
#include "ControlEditorSupport.h"
#include "DAEError.h"
#include "FourCharCode.h"
#include "LibHelpers.h"
#include "MacCore.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using controleditor::RequiredGroup;
using controleditor::cyclicalWord;
using controleditor::reverseWord;

namespace {

constexpr double pi = 3.14159265358979323846;

} // namespace

bool CDialControlEditor::ComputePointer()
{
    // The full int32 range spans -pi..pi. Without cyclical the range shrinks to 80%, so the
    // extremes stop at ±144 degrees and leave a gap at the bottom.
    double angle = GetValue() / 2147483647.0 * pi;
    if (!cyclical_)
        angle *= 0.8;
    if (reverse_)
        angle = -angle;
    // Subtracting pi/2 puts value 0 straight up, and because v grows downward a larger angle turns
    // clockwise. Example: the largest value, not cyclical, gives 0.8pi - pi/2 = 0.3pi, which is 54
    // degrees below the horizontal on the right.
    angle -= pi / 2;
    Rect face = rect_;
    // The pointer runs from a quarter of the way out to the edge of the rect inset by 8. That edge
    // is an ellipse when the rect is not square, and Point takes v before h.
    InsetRect(&face, 8, 8);
    const double ch = (face.left + face.right) / 2.0, cv = (face.top + face.bottom) / 2.0;
    const double halfWidth = (face.right - face.left) / 2.0, halfHeight = (face.bottom - face.top) / 2.0;
    const double dx = halfWidth * std::cos(angle), dy = halfHeight * std::sin(angle);
    const Point start{int16_t(std::lround(cv + dy / 4)), int16_t(std::lround(ch + dx / 4))};
    const Point end{int16_t(std::lround(cv + dy)), int16_t(std::lround(ch + dx))};
    // The cache is always replaced; the result only tells callers whether the screen must change.
    const bool moved = start.h != pointerStart_.h || start.v != pointerStart_.v || end.h != pointerEnd_.h ||
                       end.v != pointerEnd_.v;
    pointerStart_ = start;
    pointerEnd_ = end;
    return moved;
}

void CDialControlEditor::ErasePointer(Point start, Point end)
{
    // Paints over the old line in the same gray that DrawContent fills the face with, so the face
    // looks untouched.
    const RGBColor face{0xAAAA, 0xAAAA, 0xAAAA};
    RGBForeColor(&face);
    PenSize(1, 1);
    ::MoveTo(start.h, start.v);
    LineTo(end.h, end.v);
}

void CDialControlEditor::DrawPointer(Point start, Point end)
{
    RGBColor fore;
    GetForeColor(&fore);
    RGBForeColor(&fore);
    PenSize(1, 1);
    ::MoveTo(start.h, start.v);
    LineTo(end.h, end.v);
}

void CDialControlEditor::OffsetBy(int16_t dh, int16_t dv)
{
    // Moving the cached points with the rect lets UpdateFromControl erase the line where it was
    // actually drawn.
    CControlEditor::OffsetBy(dh, dv);
    pointerStart_.h = int16_t(pointerStart_.h + dh);
    pointerStart_.v = int16_t(pointerStart_.v + dv);
    pointerEnd_.h = int16_t(pointerEnd_.h + dh);
    pointerEnd_.v = int16_t(pointerEnd_.v + dv);
}

void CDialControlEditor::GetForeColor(RGBColor* color)
{
    // A color from the style wins; otherwise the base color is used, which turns into the hilite
    // color while hilited.
    if (!StyledForeColor(*this, style_, color))
        CControlEditor::GetForeColor(color);
}

void CDialControlEditor::DrawContent(const Rect* rect)
{
    CControlEditor::DrawContent(rect);
    // Refreshes the cache so that the pointer drawn here is the one a later UpdateFromControl
    // erases.
    ComputePointer();
    Rect face = rect_;
    InsetRect(&face, 4, 4);
    const RGBColor faceColor{0xAAAA, 0xAAAA, 0xAAAA};
    RGBBackColor(&faceColor);
    EraseOval(&face);
    RGBColor fore;
    GetForeColor(&fore);
    RGBForeColor(&fore);
    PenSize(2, 2);
    FrameOval(&face);
    DrawPointer(pointerStart_, pointerEnd_);
    PenNormal();
}

void CDialControlEditor::InitFromDescription(CDescriptionParser& parser)
{
    CControlEditor::InitFromDescription(parser);
    // Each node of the dial's own group must be the word cyclical or reverse, and either may
    // repeat. Any other node fails the whole description with CheckFailed.
    for (const SDescriptionNode* node = RequiredGroup(parser); node; node = node->next) {
        if (node->kind == SDescriptionNode::kWord && node->value == cyclicalWord)
            cyclical_ = true;
        else if (node->kind == SDescriptionNode::kWord && node->value == reverseWord)
            reverse_ = true;
        else
            throw CDAEError(DAEErr::CheckFailed);
    }
}

void CDialControlEditor::UpdateFromControl()
{
    // Copied before ComputePointer overwrites the cache, because the old line must still be
    // erased.
    const Point oldStart = pointerStart_, oldEnd = pointerEnd_;
    // Without a port the cache is still brought up to date, so the next DrawContent starts from
    // the current value.
    if (!ComputePointer() || !port_)
        return;
    CFocusGuard focus(*this, nullptr);
    ErasePointer(oldStart, oldEnd);
    DrawPointer(pointerStart_, pointerEnd_);
}

void CDialControlEditor::ControlValueChanged()
{
    if (ComputePointer())
        Invalidate();
}

Point CDialControlEditor::GetHotSpot()
{
    ComputePointer();
    return pointerEnd_;
}

int32_t CDialControlEditor::ValueAtPoint(Point point)
{
    // The angle is measured from the centre of the full rect, not from the centre of the inset
    // face.
    const double ch = (rect_.left + rect_.right) / 2.0, cv = (rect_.top + rect_.bottom) / 2.0;
    // Degrees clockwise from the top, 0 .. 359.
    double angle = std::atan2(point.h - ch, cv - point.v) * 180.0 / pi;
    // atan2(dh, -dv) gives 0 for straight up and grows clockwise; negative results wrap into
    // 0..360.
    if (angle < 0)
        angle += 360.0;
    // Rounds to whole degrees, so 359.6 becomes 360 and then wraps to 0.
    angle = std::floor(angle + 0.5);
    if (angle >= 360.0)
        angle -= 360.0;
    // Angles past 180 become negative, so the left half gives negative values: 270 becomes -90.
    if (angle > 180.0)
        angle -= 360.0;
    if (reverse_)
        angle = -angle;
    // Undoes the 0.8 factor of ComputePointer, so 144 degrees becomes 180. Angles outside the ±144
    // arc are then clamped to its ends.
    if (!cyclical_)
        angle = angle * 10.0 / 8.0;
    angle = std::clamp(angle, -180.0, 180.0);
    const int32_t value16 = int32_t(angle * 32767.0 / 180.0);
    // The high word carries the position. A positive value also gets 2*value16 in its low word, so
    // 180 degrees reaches 0x7FFF0000 + 65534 = 2147483646, next to the divisor ComputePointer
    // uses. Example: 90 degrees gives 16383, so the result is 1073676288 + 32766 = 1073709054.
    return int32_t(uint32_t(value16) << 16) + (value16 > 0 ? 2 * value16 : 0);
}

void CDialControlEditor::Track(const EventRecord* event, bool synthetic)
{
    if (synthetic)
        return;
    SetHilite(true);
    Point mouse = event->where;
    // The loop body runs at least once, so a plain click sets the value under the mouse.
    do {
        const int32_t value = ValueAtPoint(mouse);
        // Only the high words are compared, so a mouse that stays at the same 16-bit position does
        // not call SetValue again.
        if ((value >> 16) != (GetValue() >> 16))
            SetValue(value);
        if (!StillDown())
            break;
        RunIdlePump();
        GetMouse(&mouse);
    } while (true);
    SetHilite(false);
}
