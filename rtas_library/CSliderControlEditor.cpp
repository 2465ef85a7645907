/*
 * Draws a slider as a groove with a knob subview whose position follows the control's value along
 * the long side of the editor rect. GetKnobRect maps the 32-bit value onto the knob's travel, and
 * PlaceKnob, GetHotSpot and Track all rely on it. The knob is made once, in Open, so PlaceKnob
 * does nothing before then. Dragging the knob turns pixels of mouse movement into steps, finer
 * while the command key is held. An optional reverse word in the description flips the direction.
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
using controleditor::reverseWord;

namespace {

constexpr uint16_t commandKeyModifier = 0x0100;

} // namespace

int16_t CSliderControlEditor::GetKnobLength() const
{
    const int thickness = IsHorizontal() ? rect_.bottom - rect_.top : rect_.right - rect_.left;
    // The knob is three quarters of the slider's thickness, e.g. 20 pixels thick gives 15.
    return int16_t(thickness * 3 / 4);
}

int16_t CSliderControlEditor::GetTravel() const
{
    const int length = IsHorizontal() ? rect_.right - rect_.left : rect_.bottom - rect_.top;
    // Travel is the long side minus the knob, never below 0; e.g. 100 long with a 15-pixel knob
    // gives 85.
    return int16_t(std::max(0, length - GetKnobLength()));
}

void CSliderControlEditor::GetKnobRect(Rect* knob)
{
    int32_t value = GetValue();
    // The offset is skipped near the top of the range, so the sum cannot overflow.
    if (value < 0x7FFF8000)
        value += 32768;
    // Shifting by 17 leaves -16384 .. 16383, and the offset moves that to 0 .. 32767. E.g. value 0
    // gives 16384, which with travel 85 gives position 42.
    const int32_t scaled = (value >> 17) + 16384;   // 0 .. 32767
    int32_t position = int32_t(int64_t(scaled) * GetTravel() / 32767);
    // Reverse puts the minimum at the far end.
    if (reverse_)
        position = GetTravel() - position;
    const int16_t length = GetKnobLength();
    if (IsHorizontal()) {
        const int16_t left = int16_t(rect_.left + position);
        *knob = {rect_.top, left, rect_.bottom, int16_t(left + length)};
    } else {
        // Vertical positions count up from the bottom, so higher values sit higher.
        const int16_t bottom = int16_t(rect_.bottom - position);
        *knob = {int16_t(bottom - length), rect_.left, bottom, rect_.right};
    }
}

void CSliderControlEditor::PlaceKnob(bool redraw)
{
    if (!knob_)
        return;
    Rect wanted, now;
    GetKnobRect(&wanted);
    knob_->GetRectCopy(&now);
    // With a port, the knob is moved by the difference and redrawn; otherwise it is only moved.
    if (redraw && port_)
        knob_->MoveAndRedraw(int16_t(wanted.left - now.left), int16_t(wanted.top - now.top));
    else
        knob_->MoveTo(wanted.left, wanted.top);
}

void CSliderControlEditor::Open()
{
    // The knob is made only once, so reopening keeps it. It is placed from the current value
    // before it is added as a subview.
    if (!knob_) {
        knob_ = new CCustomView;
        knob_->SetID(FourCharCode("Knob"));
        knob_->SetEnabled(false);
        knob_->SetDraggable(false);
        knob_->SetPlate(true, 0, IsHorizontal() ? kGripAcross : kGripDown);
        Rect knob;
        GetKnobRect(&knob);
        knob_->SetRect(knob);
        AddSubView(knob_, true);
        knob_->AttachedToParent();
    }
    CControlEditor::Open();
}

void CSliderControlEditor::UpdateFromControl()
{
    // Redraws the knob at its new place, whereas ControlValueChanged only moves it.
    PlaceKnob(true);
}

void CSliderControlEditor::ControlValueChanged()
{
    PlaceKnob(false);
}

Point CSliderControlEditor::GetHotSpot()
{
    Rect knob;
    GetKnobRect(&knob);
    return {int16_t((knob.top + knob.bottom) / 2), int16_t((knob.left + knob.right) / 2)};
}

void CSliderControlEditor::DrawBackground(const Rect* rect)
{
    // Without a parent, the rect is erased in grey instead of getting the base editor's
    // background.
    if (!parent_) {
        const RGBColor grey{0x8888, 0x8888, 0x8888};
        RGBBackColor(&grey);
        EraseRect(&rect_);
        return;
    }
    CControlEditor::DrawBackground(rect);
}

void CSliderControlEditor::DrawContent(const Rect* rect)
{
    CControlEditor::DrawContent(rect);
    const RGBColor dark{0x3333, 0x3333, 0x3333}, light{0x9999, 0x9999, 0x9999};
    PenNormal();
    if (IsHorizontal()) {
        // The groove is a dark line with a light line below it, inset 2 pixels at the start and 3
        // at the end.
        const int16_t middle = int16_t((rect_.top + rect_.bottom) / 2 - 1);
        const int16_t left = int16_t(rect_.left + 2), right = int16_t(rect_.right - 3);
        RGBForeColor(&dark);
        ::MoveTo(left, middle);
        LineTo(right, middle);
        RGBForeColor(&light);
        ::MoveTo(left, int16_t(middle + 1));
        LineTo(right, int16_t(middle + 1));
    } else {
        const int16_t middle = int16_t((rect_.left + rect_.right) / 2 - 1);
        const int16_t top = int16_t(rect_.top + 2), bottom = int16_t(rect_.bottom - 3);
        RGBForeColor(&dark);
        ::MoveTo(middle, top);
        LineTo(middle, bottom);
        RGBForeColor(&light);
        ::MoveTo(int16_t(middle + 1), top);
        LineTo(int16_t(middle + 1), bottom);
    }
}

void CSliderControlEditor::InitFromDescription(CDescriptionParser& parser)
{
    CControlEditor::InitFromDescription(parser);
    const SDescriptionNode* node = RequiredGroup(parser);
    // The group may be empty; if it is not, it must hold the reverse word and nothing else.
    if (node) {
        if (node->kind != SDescriptionNode::kWord || node->value != reverseWord || node->next)
            throw CDAEError(DAEErr::CheckFailed);
        reverse_ = true;
    }
}

void CSliderControlEditor::Track(const EventRecord* event, bool synthetic)
{
    Rect knob;
    GetKnobRect(&knob);
    // Synthetic events and clicks off the knob go to the base editor's tracking.
    if (synthetic || !PtInRect(event->where, &knob)) {
        CControlEditor::Track(event, synthetic);
        return;
    }
    // One step per pixel of travel, or GetFineScale steps per pixel while the command key is held;
    // e.g. travel 85 with scale 10 gives 850 steps.
    const int32_t steps = GetTravel() * ((event->modifiers & commandKeyModifier) ? GetFineScale() : 1);
    // A travel of zero leaves nothing to drag.
    if (steps <= 0)
        return;
    // The starting index within those steps, so pixel movement can be added to it directly.
    const int32_t start = ControlValueToIndex(GetValue(), 0, steps);
    const Point from = event->where;
    if (knob_)
        knob_->SetHilite(true);
    while (StillDown()) {
        Point mouse;
        GetMouse(&mouse);
        // Moving right or up raises the value, unless reverse is set.
        int32_t movement = IsHorizontal() ? mouse.h - from.h : from.v - mouse.v;
        if (reverse_)
            movement = -movement;
        // Clamped to the steps, e.g. start 40 plus movement 60 over 85 steps stays at 85.
        const int32_t value = IndexToControlValue(std::clamp(start + movement, 0, steps), 0, steps);
        // When the value has not changed, idle work still runs, through the control view if there
        // is one.
        if (value != GetValue())
            SetValue(value);
        else if (controlView_)
            controlView_->Idle(0);
        else
            RunIdlePump();
    }
    if (knob_)
        knob_->SetHilite(false);
}
