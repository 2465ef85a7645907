/*
 * Draws, tracks and configures several control editor views: a slider, a dial, a radio group,
 * text-entry fields and a text pop-up menu. Each editor turns a mouse position or key into a
 * control value or step index and hands it to SetValue or SetIndex. It then redraws in
 * UpdateFromControl, which may draw at once, or in ControlValueChanged, which only moves or
 * invalidates. Values are signed 32-bit, and the dial and text field use the high 16 bits as the
 * step. Each InitFromDescription runs the base parse, then reads one required group of words,
 * codes or strings. The pop-up menu finds its editor through item 0's refcon, and Track must fill
 * and insert it before PopUpMenuSelect.
 */
#include "CControlEditors.h"

#include "CDescriptionParser.h"
#include "CStaticTextView.h"
#include "DAEError.h"
#include "FourCharCode.h"
#include "LibHelpers.h"
#include "MacCore.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double pi = 3.14159265358979323846;
// Mask for the command key in an event's modifiers; while it is held, slider drags are multiplied
// by the fine scale.
constexpr uint16_t commandKeyModifier = 0x0100;
// Word values that may appear in a description group, switching on reverse and cyclical behaviour.
constexpr int32_t reverseWord = 6, cyclicalWord = 7;

// Throws NullOrZero when no group follows. Otherwise it returns the group's first child node,
// which is null for an empty group, so callers must handle null.
const SDescriptionNode* RequiredGroup(CDescriptionParser& parser)
{
    const SDescriptionNode* group = parser.NextGroup();
    if (!group)
        throw CDAEError(DAEErr::NullOrZero);
    return group->group;
}

} // namespace

// ---- Slider ----

int16_t CSliderControlEditor::GetKnobLength() const
{
    // Knob length is three quarters of the cross dimension, so a vertical slider 16 pixels wide
    // gets a 12-pixel knob.
    const int thickness = IsHorizontal() ? rect_.bottom - rect_.top : rect_.right - rect_.left;
    return int16_t(thickness * 3 / 4);
}

int16_t CSliderControlEditor::GetTravel() const
{
    // Pixels the knob can move, clamped at 0; a 100-pixel-tall slider with a 12-pixel knob has 88.
    const int length = IsHorizontal() ? rect_.right - rect_.left : rect_.bottom - rect_.top;
    return int16_t(std::max(0, length - GetKnobLength()));
}

void CSliderControlEditor::GetKnobRect(Rect* knob)
{
    // Maps the signed 32-bit value onto 0..32767: 0 gives (32768>>17)+16384 = 16384, INT_MIN gives
    // 0, and INT_MAX skips the +32768 rounding so it cannot overflow and gives 32767.
    int32_t value = GetValue();
    if (value < 0x7FFF8000)
        value += 32768;
    const int32_t scaled = (value >> 17) + 16384;   // 0 .. 32767
    // Done in 64 bits so scaled times travel cannot overflow; the middle value with travel 88
    // gives 16384*88/32767 = 44.
    int32_t position = int32_t(int64_t(scaled) * GetTravel() / 32767);
    if (reverse_)
        position = GetTravel() - position;
    const int16_t length = GetKnobLength();
    // Horizontal position counts from the left edge, vertical from the bottom, so larger values
    // sit further right or higher up.
    if (IsHorizontal()) {
        const int16_t left = int16_t(rect_.left + position);
        *knob = {rect_.top, left, rect_.bottom, int16_t(left + length)};
    } else {
        const int16_t bottom = int16_t(rect_.bottom - position);
        *knob = {int16_t(bottom - length), rect_.left, bottom, rect_.right};
    }
}

// Moves the knob view to the rect the current value calls for. It redraws through MoveAndRedraw,
// which takes offsets, only when asked and a port exists; otherwise it only repositions.
void CSliderControlEditor::PlaceKnob(bool redraw)
{
    if (!knob_)
        return;
    Rect wanted, now;
    GetKnobRect(&wanted);
    knob_->GetRectCopy(&now);
    if (redraw && port_)
        knob_->MoveAndRedraw(int16_t(wanted.left - now.left), int16_t(wanted.top - now.top));
    else
        knob_->MoveTo(wanted.left, wanted.top);
}

void CSliderControlEditor::Open()
{
    // The knob view is made once, disabled and not draggable. It is sized from the current value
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
    // A control update redraws the knob at once, while a value change from the editor itself only
    // repositions it.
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
    // Point is {v, h}; the hot spot is the knob's centre.
    return {int16_t((knob.top + knob.bottom) / 2), int16_t((knob.left + knob.right) / 2)};
}

void CSliderControlEditor::DrawBackground(const Rect* rect)
{
    // With no parent, the slider fills its whole rect with grey instead of the base background.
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
    // The groove is a dark one-pixel line with a light line beside it, centred across the slider
    // and inset 2 pixels at the start and 3 at the end.
    const RGBColor dark{0x3333, 0x3333, 0x3333}, light{0x9999, 0x9999, 0x9999};
    PenNormal();
    if (IsHorizontal()) {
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
    // An empty group leaves reverse off; a non-empty one must be exactly one reverse word, and
    // anything else throws CheckFailed.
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
    // Synthetic events and clicks off the knob fall through to the base editor's tracking.
    if (synthetic || !PtInRect(event->where, &knob)) {
        CControlEditor::Track(event, synthetic);
        return;
    }
    // One pixel of mouse movement moves one step; travel 88 with fine scale 4 gives 352 steps, so
    // the knob moves a quarter pixel per pixel of mouse movement. No travel means nothing to drag.
    const int32_t steps = GetTravel() * ((event->modifiers & commandKeyModifier) ? GetFineScale() : 1);
    if (steps <= 0)
        return;
    // The drag is relative: the start index comes from the current value, and the pixel movement
    // is added to it.
    const int32_t start = ControlValueToIndex(GetValue(), 0, steps);
    const Point from = event->where;
    if (knob_)
        knob_->SetHilite(true);
    while (StillDown()) {
        Point mouse;
        GetMouse(&mouse);
        // Upward movement counts as positive for vertical sliders because screen v grows downward.
        int32_t movement = IsHorizontal() ? mouse.h - from.h : from.v - mouse.v;
        if (reverse_)
            movement = -movement;
        // The index is clamped to 0..steps before conversion, so dragging past either end pins the
        // value.
        const int32_t value = IndexToControlValue(std::clamp(start + movement, 0, steps), 0, steps);
        // When the value has not changed, the control view or the idle pump is still run so the
        // host keeps working during the drag.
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

// ---- Dial ----

bool CDialControlEditor::ComputePointer()
{
    // The full value range spans ±180° when cyclical, or ±144° otherwise, leaving a gap at the
    // bottom. Subtracting 90° puts value 0 at the top, because screen v grows downward, and larger
    // values turn clockwise.
    double angle = GetValue() / 2147483647.0 * pi;
    if (!cyclical_)
        angle *= 0.8;
    if (reverse_)
        angle = -angle;
    angle -= pi / 2;
    // The pointer runs from a quarter of the radius to the edge of an ellipse inset 8 pixels.
    // Point literals are {v, h}.
    Rect face = rect_;
    InsetRect(&face, 8, 8);
    const double ch = (face.left + face.right) / 2.0, cv = (face.top + face.bottom) / 2.0;
    const double halfWidth = (face.right - face.left) / 2.0, halfHeight = (face.bottom - face.top) / 2.0;
    const double dx = halfWidth * std::cos(angle), dy = halfHeight * std::sin(angle);
    const Point start{int16_t(std::lround(cv + dy / 4)), int16_t(std::lround(ch + dx / 4))};
    const Point end{int16_t(std::lround(cv + dy)), int16_t(std::lround(ch + dx))};
    // Reports whether either end moved and stores the new ends; callers that erase must copy the
    // old ends first.
    const bool moved = start.h != pointerStart_.h || start.v != pointerStart_.v || end.h != pointerEnd_.h ||
                       end.v != pointerEnd_.v;
    pointerStart_ = start;
    pointerEnd_ = end;
    return moved;
}

void CDialControlEditor::ErasePointer(Point start, Point end)
{
    // Erasing redraws the line in the face grey used by DrawContent.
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
    CControlEditor::OffsetBy(dh, dv);
    // The cached ends move with the view so a later erase hits the line actually drawn.
    pointerStart_.h = int16_t(pointerStart_.h + dh);
    pointerStart_.v = int16_t(pointerStart_.v + dv);
    pointerEnd_.h = int16_t(pointerEnd_.h + dh);
    pointerEnd_.v = int16_t(pointerEnd_.v + dv);
}

void CDialControlEditor::GetForeColor(RGBColor* color)
{
    // The style's foreground colour wins when it has one; otherwise the base colour is used.
    if (!StyledForeColor(*this, style_, color))
        CControlEditor::GetForeColor(color);
}

void CDialControlEditor::DrawContent(const Rect* rect)
{
    CControlEditor::DrawContent(rect);
    // The pointer is recomputed before drawing so the cached ends match what is drawn.
    ComputePointer();
    Rect face = rect_;
    // The face is inset 4 pixels, the pointer only 8, so the pointer tip stays inside the 2-pixel
    // frame.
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
    // Every node must be the cyclical or reverse word, and any other node throws CheckFailed. An
    // empty group is accepted and repeats are harmless.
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
    // The old ends are kept so the previous line can be painted over. Nothing is drawn when the
    // pointer did not move or there is no port, though the new ends are still stored.
    const Point oldStart = pointerStart_, oldEnd = pointerEnd_;
    if (!ComputePointer() || !port_)
        return;
    CFocusGuard focus(*this, nullptr);
    ErasePointer(oldStart, oldEnd);
    DrawPointer(pointerStart_, pointerEnd_);
}

void CDialControlEditor::ControlValueChanged()
{
    // Unlike UpdateFromControl, this only invalidates and leaves drawing to the next update.
    if (ComputePointer())
        Invalidate();
}

Point CDialControlEditor::GetHotSpot()
{
    // The hot spot is the pointer tip, recomputed so it tracks the current value.
    ComputePointer();
    return pointerEnd_;
}

int32_t CDialControlEditor::ValueAtPoint(Point point)
{
    const double ch = (rect_.left + rect_.right) / 2.0, cv = (rect_.top + rect_.bottom) / 2.0;
    // Degrees clockwise from the top, 0 .. 359.
    double angle = std::atan2(point.h - ch, cv - point.v) * 180.0 / pi;
    if (angle < 0)
        angle += 360.0;
    // Rounded to a whole degree, then folded to -180..180 so left of the top is negative.
    angle = std::floor(angle + 0.5);
    if (angle >= 360.0)
        angle -= 360.0;
    if (angle > 180.0)
        angle -= 360.0;
    if (reverse_)
        angle = -angle;
    // The inverse of the 0.8 in ComputePointer; points in the bottom gap then clamp to ±180.
    if (!cyclical_)
        angle = angle * 10.0 / 8.0;
    angle = std::clamp(angle, -180.0, 180.0);
    // 90° clockwise on a cyclical dial gives 16383 from 16383.5 truncated. The result puts that
    // step in the high 16 bits, and positive steps add 2*value16 to the low half, so +180° yields
    // 0x7FFFFFFE.
    const int32_t value16 = int32_t(angle * 32767.0 / 180.0);
    return int32_t(uint32_t(value16) << 16) + (value16 > 0 ? 2 * value16 : 0);
}

void CDialControlEditor::Track(const EventRecord* event, bool synthetic)
{
    // Synthetic events do nothing on a dial.
    if (synthetic)
        return;
    SetHilite(true);
    Point mouse = event->where;
    // The click point is applied before the button check, so a single click still sets the value.
    // Only a change in the high 16 bits calls SetValue, so moving within one step does not reset
    // the value.
    do {
        const int32_t value = ValueAtPoint(mouse);
        if ((value >> 16) != (GetValue() >> 16))
            SetValue(value);
        if (!StillDown())
            break;
        RunIdlePump();
        GetMouse(&mouse);
    } while (true);
    SetHilite(false);
}

// ---- Radio group ----

void CRadioGroupControlEditor::Track(const EventRecord* event, bool synthetic)
{
    (void)synthetic;
    Point mouse = event->where;
    do {
        int32_t index = 0;
        // Children are counted from 0 in sibling order; a hit on a child numbered at or past
        // GetNumSteps, or on the already selected child, changes nothing.
        for (CPlugInView* child = firstChild_; child; child = child->GetNextSibling(), ++index) {
            Rect r;
            child->GetRectCopy(&r);
            if (PtInRect(mouse, &r)) {
                if (index < GetNumSteps() && child != selected_) {
                    SetIndex(index);
                    RunIdlePump();
                }
                break;
            }
        }
        // Tracking ends on release or once the mouse leaves the group's rect.
        if (!StillDown() || !PtInRect(mouse, &rect_))
            break;
        GetMouse(&mouse);
    } while (true);
}

void CRadioGroupControlEditor::UpdateFromControl()
{
    // Walks to the child numbered by the index; with fewer children, chosen becomes null and no
    // child stays highlighted.
    const int32_t wanted = GetIndex();
    CPlugInView* chosen = firstChild_;
    for (int32_t index = 0; chosen && index < wanted; ++index)
        chosen = chosen->GetNextSibling();
    if (chosen == selected_)
        return;
    if (selected_)
        selected_->SetHilite(false);
    selected_ = chosen;
    if (selected_)
        selected_->SetHilite(true);
}

void CRadioGroupControlEditor::DrawContent(const Rect* rect)
{
    CControlEditor::DrawContent(rect);
    // The frame is drawn only when the description enabled it and the control reports a highlight.
    if (!highlight_ || !GetHighlight())
        return;
    int16_t hostColor = 0;
    int32_t value = 0;
    unsigned char text[256] = {};
    GetHighlightInfo(&hostColor, &value, text);
    RGBColor frame{0, 0xDDDD, 0};
    // Host colour 0 gives red, 1 dark blue, 3 orange-yellow, and any other value green.
    if (hostColor == 0)
        frame = {0xFFFF, 0, 0};
    else if (hostColor == 1)
        frame = {0, 0, 0xAAAA};
    else if (hostColor == 3)
        frame = {0xFFFF, 0xCCCC, 0};
    RGBForeColor(&frame);
    PenNormal();
    FrameRect(&rect_);
}

void CRadioGroupControlEditor::InitFromDescription(CDescriptionParser& parser)
{
    CControlEditor::InitFromDescription(parser);
    for (const SDescriptionNode* node = RequiredGroup(parser); node; node = node->next) {
        // Every node must be a string. Only the length-prefixed "EnableHighlight" switches
        // highlighting on; other strings are accepted and ignored.
        if (node->kind != SDescriptionNode::kString)
            throw CDAEError(DAEErr::CheckFailed);
        if (node->string[0] == 15 && std::memcmp(node->string + 1, "EnableHighlight", 15) == 0)
            highlight_ = true;
    }
}

Point CRadioGroupControlEditor::GetHotSpot()
{
    // Points at the selected child's centre, or the base hot spot when none is selected.
    if (!selected_)
        return CControlEditor::GetHotSpot();
    Rect r;
    selected_->GetRectCopy(&r);
    return {int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)};
}

// ---- Text fields ----

CTextEditEditor::~CTextEditEditor()
{
    TEDispose(edit_);
}

std::string CTextEditEditor::GetEditText() const
{
    // Without a record the text is empty; otherwise teLength bytes are copied from the record's
    // text handle.
    if (!edit_)
        return std::string();
    Handle text = TEGetText(edit_);
    return std::string(text ? *text : "", size_t((*edit_)->teLength));
}

void CTextEditEditor::CloseRecord()
{
    // A null edit_ marks "not editing" for every other method, and the edited flag resets with it.
    TEDispose(edit_);
    edit_ = nullptr;
    edited_ = false;
}

void CTextEditEditor::Deactivate()
{
    // The active flag is kept even without a record or port; the record itself is only changed
    // with a port, inside a focus guard.
    active_ = 0;
    if (edit_ && port_) {
        CFocusGuard focus(*this, nullptr);
        TEDeactivate(edit_);
    }
}

void CTextEditEditor::Activate()
{
    active_ = 1;
    if (edit_ && port_) {
        CFocusGuard focus(*this, nullptr);
        TEActivate(edit_);
    }
}

void CTextEditEditor::HandleKey(char key, bool* handled)
{
    *handled = false;
    bool accepted = false;
    if (controlView_)
        controlView_->IsKeyAccepted(key, &accepted);
    // Backspace and the left and right arrows edit what is typed; so does Command-V.
    const bool editing = edit_ && (key == 8 || key == 28 || key == 29 || ((key == 'v' || key == 'V') && IsKeyCodeDown(55)));
    // Typed keys go to the record only while editing, and any such key marks the text as edited.
    if (edit_ && (accepted || editing)) {
        if (port_) {
            CFocusGuard focus(*this, nullptr);
            TypeIntoEditRecord(edit_, key);
        } else {
            TypeIntoEditRecord(edit_, key);
        }
        edited_ = true;
        *handled = true;
        return;
    }
    // Otherwise only the up (30) and down (31) arrows step the index. Reverse swaps their
    // direction.
    if (key != 30 && key != 31)
        return;
    int32_t step = key == 30 ? 1 : -1;
    if (reverse_)
        step = -step;
    // The index is clamped to 0..steps-1: at index 4 of 5, up stays 4 and SetIndex is skipped, but
    // the key still counts as handled.
    const int32_t index = std::clamp(GetIndex() + step, 0, std::max(0, GetNumSteps() - 1));
    if (index != GetIndex())
        SetIndex(index);
    *handled = true;
}

void CTextEditEditor::Track(const EventRecord* event, bool synthetic)
{
    // Clicks reach the record only while editing.
    if (!edit_ || synthetic)
        return;
    CFocusGuard focus(*this, nullptr);
    ClickIntoEditRecord(edit_, event);
}

void CTextEditEditor::Idle(int32_t arg)
{
    // TEIdle blinks the caret, and only when a record and port exist; the base idle always
    // follows.
    if (edit_ && port_) {
        CFocusGuard focus(*this, nullptr);
        TEIdle(edit_);
    }
    CControlEditor::Idle(arg);
}

void CTextEditEditor::EndKeyFocus(bool)
{
    // Ending key focus here discards any typed text; the text field's override commits it first.
    CloseRecord();
}

void CTextEditEditor::InitFromDescription(CDescriptionParser& parser)
{
    // Calls the custom view's parse and skips the control editor's own parse. The group must be
    // non-empty and hold at least one code naming the control view, where the last code wins; the
    // reverse word is also allowed.
    CCustomView::InitFromDescription(parser);
    const SDescriptionNode* node = RequiredGroup(parser);
    if (!node)
        throw CDAEError(DAEErr::CheckFailed);
    bool named = false;
    for (; node; node = node->next) {
        if (node->kind == SDescriptionNode::kCode) {
            controlViewID_ = uint32_t(node->value);
            named = true;
        } else if (node->kind == SDescriptionNode::kWord && node->value == reverseWord) {
            reverse_ = true;
        } else {
            throw CDAEError(DAEErr::CheckFailed);
        }
    }
    if (!named)
        throw CDAEError(DAEErr::CheckFailed);
}

void CTextControlEditor::BeginKeyFocus()
{
    // Nothing happens when editing is already under way or there is no text view to edit over.
    if (edit_ || !textView_)
        return;
    Rect box;
    textView_->GetTextBox(&box);
    // The record covers the text view's box and takes its font, size and face, so editing looks
    // like the shown text.
    edit_ = TENew(&box, &box);
    if (!edit_)
        throw CDAEError(DAEErr::NullOrZero);
    TERec& record = **edit_;
    record.inPort = port_;   // drawn in this field's port only (none: not drawn)
    record.txFont = textView_->GetFont();
    record.txSize = textView_->GetSize();
    record.txFace = textView_->GetFace();
    TESetAlignment(teFlushLeft, edit_);
    const std::string text = textView_->GetText();
    TESetText(text.data(), int32_t(text.size()), edit_);
    edited_ = false;
    // All text starts selected. Without a port, the record is marked active directly because
    // nothing can be drawn.
    if (port_) {
        CFocusGuard focus(*this, nullptr);
        const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
        RGBForeColor(&black);
        RGBBackColor(&white);
        TESetSelect(0, int32_t(text.size()), edit_);
        TEActivate(edit_);
    } else {
        TESetSelect(0, int32_t(text.size()), edit_);
        (*edit_)->active = 1;
    }
    // The text view stays highlighted while editing and is cleared in EndKeyFocus.
    textView_->SetHilite(true);
}

void CTextControlEditor::EndKeyFocus(bool accept)
{
    // The value is committed only when focus ends with acceptance, the text was edited and a
    // control view exists to convert it.
    if (accept && edited_ && controlView_) {
        int32_t value = 0;
        // The text is cut to 30 characters; a non-zero result leaves the value unchanged.
        if (controlView_->TextToValue(GetEditText().substr(0, 30), &value) == 0) {
            CloseRecord();
            SetValue(value);
        }
    }
    CTextEditEditor::EndKeyFocus(accept);
    // Refreshes the shown text from the value, which also restores the old text after a failed
    // conversion.
    UpdateFromControl();
    if (textView_) {
        textView_->SetHilite(false);
        if (port_)
            Update(nullptr);
    }
}

void CTextControlEditor::DrawTree(const Rect* rect)
{
    // Children are drawn by DrawContent itself, so the tree drawing goes straight to it.
    DrawContent(rect);
}

void CTextControlEditor::ResolveLinks()
{
    // The first child with ID "text" that is a static text view becomes the display and is
    // stretched over this editor's rect.
    for (CPlugInView* child = firstChild_; child; child = child->GetNextSibling())
        if (child->GetID() == FourCharCode("text"))
            if (auto* text = dynamic_cast<CStaticTextView*>(child)) {
                textView_ = text;
                textView_->SetRect(rect_);
                break;
            }
    CTextEditEditor::ResolveLinks();
}

void CTextControlEditor::ReleaseLinks()
{
    // Links are released in the base first, then the text view pointer is dropped.
    CTextEditEditor::ReleaseLinks();
    textView_ = nullptr;
}

void CTextControlEditor::DrawContent(const Rect* rect)
{
    // The plate first, then the children (the text view draws the text); while editing, the
    // record draws over them.
    CCustomView::DrawContent(rect);
    DrawSubViews(rect);
    if (edit_) {
        CFocusGuard focus(*this, rect);
        const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
        RGBForeColor(&black);
        RGBBackColor(&white);
        TEUpdate(rect, edit_);
    }
}

void CTextControlEditor::UpdateFromControl()
{
    std::string text;
    // Without a control view the text is the signed step in the high 16 bits, so 0x00050000 shows
    // "5".
    if (controlView_)
        controlView_->ValueToText(GetValue(), &text, 255);
    else
        text = std::to_string(int16_t(uint32_t(GetValue()) >> 16));
    if (textView_)
        textView_->SetText(text);
    // An open record gets the new text too, so edits in progress are replaced.
    if (edit_) {
        TESetText(text.data(), int32_t(text.size()), edit_);
        if (port_)
            Update(nullptr);
    }
}

// ---- Text pop-up ----

namespace {

// The menu is drawn and measured in the same font the scope switches the system menu font to.
constexpr int16_t menuFontFamily = CMenuFontScope::kFamily, menuFontSize = CMenuFontScope::kSize;

} // namespace

CMenuFontScope::CMenuFontScope()
{
    // The system menu font is switched only when it differs, and the old one is remembered so the
    // destructor restores it.
    GetSystemMenuFont(&family_, &size_);
    switched_ = family_ != kFamily || size_ != kSize;
    if (switched_)
        SetSystemMenuFont(kFamily, kSize);
}

CMenuFontScope::~CMenuFontScope()
{
    if (switched_)
        SetSystemMenuFont(family_, size_);
}

CTextPopupControlEditor::~CTextPopupControlEditor()
{
    // The menu is removed from the menu list before it is disposed.
    if (menu_) {
        DeleteMenu(kMenuID);
        DisposeMenu(menu_);
    }
}

void CTextPopupControlEditor::AttachedToParent()
{
    CControlEditor::AttachedToParent();
    // The menu is created once, on first attachment.
    if (menu_)
        return;
    NewEmptyMenu();
}

void CTextPopupControlEditor::NewEmptyMenu()
{
    menu_ = nullptr;
    // On failure menu_ stays null. On success, item 0's refcon holds this so MenuDefinition can
    // find the editor.
    if (CreateNewMenu(kMenuID, 0, &menu_) != 0 || !menu_)
        return;
    SetMenuDefinition(menu_, &CTextPopupControlEditor::MenuDefinition);
    SetMenuItemRefCon(menu_, 0, reinterpret_cast<intptr_t>(this));
}

std::string CTextPopupControlEditor::StepText(int32_t index)
{
    std::string text;
    if (controlView_)
        controlView_->ValueToText(controlView_->IndexToValue(index), &text, 255);
    return text;
}

void CTextPopupControlEditor::FillMenu()
{
    // The menu is rebuilt from scratch on each fill so its items match the current step texts; at
    // most 1000 items are added.
    if (!menu_)
        AttachedToParent();
    DisposeMenu(menu_);
    NewEmptyMenu();
    const int32_t steps = GetNumSteps();
    for (int32_t index = 0; index < steps && index < 1000; ++index) {
        AppendMenuItemTextWithCFString(menu_, StepText(index).c_str(), 0, 0, nullptr);
    }
}

int16_t CTextPopupControlEditor::ItemHeight()
{
    // Sets the port's font as a side effect; height is ascent plus descent plus 4 pixels.
    TextFont(menuFontFamily);
    TextSize(menuFontSize);
    FontInfo info;
    GetFontInfo(&info);
    return int16_t(info.ascent + info.descent + 4);
}

void CTextPopupControlEditor::MeasureItem(int16_t item, int16_t* width, int16_t* height)
{
    Str255 text;
    GetMenuItemText(menu_, item, text);
    TextFont(menuFontFamily);
    TextSize(menuFontSize);
    TextFace(bold);
    *width = int16_t(TextWidth(text + 1, 0, text[0]) + 14);
    TextFace(normal);
    *height = ItemHeight();
}

void CTextPopupControlEditor::GetMenuSize(Point* size)
{
    int16_t widest = 0, total = 0;
    // With three items of height 16, the size is the widest item by 48.
    for (int16_t item = 1; item <= CountMenuItems(menu_); ++item) {
        int16_t width = 0, height = 0;
        MeasureItem(item, &width, &height);
        widest = std::max(widest, width);
        total = int16_t(total + height);
    }
    size->h = widest;
    size->v = total;
}

void CTextPopupControlEditor::PlaceMenu(Rect* rect, Point point, int16_t* item)
{
    // The marked item lies under the point, the menu kept on the screen; one taller than the
    // screen is cut to it and scrolled to keep the marked item under the point where it can.
    Point size;
    GetMenuSize(&size);
    contentHeight_ = size.v;
    const int16_t marked = std::max<int16_t>(1, *item);
    Rect screen;
    GetScreenBounds(&screen);
    const int screenHeight = screen.bottom - screen.top;
    // A point at v 300 with item 4 marked and height 16 gives wantedTop 252, which puts item 4's
    // top under the point.
    const int wantedTop = point.v - (marked - 1) * ItemHeight();
    int top = wantedTop;
    int height = size.v;
    scroll_ = 0;
    // Content 1200 high on an 800-pixel screen starting at 0, with wantedTop -324, gives top 0,
    // height 800 and scroll clamp(324, 0, 400) = 324.
    if (size.v > screenHeight) {
        top = screen.top;
        height = screenHeight;
        scroll_ = int16_t(std::clamp(top - wantedTop, 0, size.v - height));
    } else {
        top = std::clamp(top, int(screen.top), int(screen.bottom) - size.v);
    }
    const int16_t left = std::clamp<int16_t>(point.h, screen.left, int16_t(std::max<int>(screen.left, screen.right - size.h)));
    *rect = {int16_t(top), left, int16_t(top + height), int16_t(left + size.h)};
    // Kept for the scroll-area tests and for redraws while scrolling.
    menuRect_ = *rect;
}

Rect CTextPopupControlEditor::ItemRect(int16_t item, const Rect& menuRect)
{
    const int16_t height = ItemHeight();
    // Items sit scroll_ pixels higher than their unscrolled place.
    const int16_t top = int16_t(menuRect.top - scroll_ + (item - 1) * height);
    return {top, menuRect.left, int16_t(top + height), menuRect.right};
}

bool CTextPopupControlEditor::InTopScrollArea(Point point) const
{
    // The top area counts only when content is hidden above; the bottom area counts only when
    // content is hidden below.
    return scroll_ > 0 && PtInRect(point, &menuRect_) && point.v < menuRect_.top + kScrollArea;
}

bool CTextPopupControlEditor::InBottomScrollArea(Point point) const
{
    const int hiddenBelow = contentHeight_ - (menuRect_.bottom - menuRect_.top) - scroll_;
    return hiddenBelow > 0 && PtInRect(point, &menuRect_) && point.v >= menuRect_.bottom - kScrollArea;
}

void CTextPopupControlEditor::AutoScroll(Point point)
{
    const int hiddenBelow = contentHeight_ - (menuRect_.bottom - menuRect_.top) - scroll_;
    // Each step moves at most kMaxScrollStep toward the hidden items and never past them. A
    // positive amount reveals items above.
    if (InTopScrollArea(point))
        ScrollMenuBy(int16_t(std::min<int>(kMaxScrollStep, scroll_)));
    else if (InBottomScrollArea(point))
        ScrollMenuBy(int16_t(-std::min<int>(kMaxScrollStep, hiddenBelow)));
}

void CTextPopupControlEditor::ScrollMenuBy(int16_t amount)
{
    if (amount == 0)
        return;
    // Drawn only while PopUpMenuSelect runs.
    scroll_ = int16_t(scroll_ - amount);
    if (poppedUp_)   // the Menu Manager keeps the menu's port current while it tracks
        DrawMenu(menuRect_);
}

void CTextPopupControlEditor::DrawMenu(const Rect& menuRect)
{
    // The clip is saved and restored so the menu drawing cannot spill outside menuRect.
    RgnHandle saved = NewRgn();
    GetClip(saved);
    ClipRect(&menuRect);
    EraseRect(&menuRect);
    for (int16_t item = 1; item <= CountMenuItems(menu_); ++item) {
        const Rect r = ItemRect(item, menuRect);
        // Only items overlapping the visible menu are drawn.
        if (r.bottom > menuRect.top && r.top < menuRect.bottom)
            DrawItem(item, &r, false);
    }
    // The scroll areas cover the items beside the hidden ones, each with an arrow.
    RGBColor fore;
    GetMenuForeColor(&fore);
    const int hiddenBelow = contentHeight_ - (menuRect.bottom - menuRect.top) - scroll_;
    for (int area = 0; area < 2; ++area) {
        if (area == 0 ? scroll_ <= 0 : hiddenBelow <= 0)
            continue;
        const int16_t top = area == 0 ? menuRect.top : int16_t(menuRect.bottom - kScrollArea);
        const Rect band{top, menuRect.left, int16_t(top + kScrollArea), menuRect.right};
        EraseRect(&band);
        RGBForeColor(&fore);
        const int16_t middle = int16_t((menuRect.left + menuRect.right) / 2);
        for (int16_t row = 0; row < 4; ++row) {
            // Four rows widening by one pixel each side form an up arrow in the top band and a
            // down arrow in the bottom band.
            const int16_t v = area == 0 ? int16_t(top + 4 + row) : int16_t(top + 7 - row);
            ::MoveTo(int16_t(middle - row), v);
            ::LineTo(int16_t(middle + row), v);
        }
    }
    SetClip(saved);
    DisposeRgn(saved);
}

void CTextPopupControlEditor::DrawItem(int16_t item, const Rect* rect, bool onFace)
{
    // The face shows the control view's text for the current step; menu rows use the menu's own
    // item text.
    const std::string text = onFace ? StepText(item - 1) : [&] {
        Str255 t;
        GetMenuItemText(menu_, item, t);
        return std::string(reinterpret_cast<const char*>(t + 1), t[0]);
    }();
    RGBColor fore;
    GetMenuForeColor(&fore);
    RGBForeColor(&fore);
    TextFont(menuFontFamily);
    TextSize(menuFontSize);
    FontInfo info;
    GetFontInfo(&info);
    ::MoveTo(int16_t(rect->left + 7), int16_t(rect->top + 2 + info.ascent));
    DrawText(text.data(), 0, int16_t(text.size()));
}

void CTextPopupControlEditor::DrawItemHilited(int16_t item, const Rect* rect)
{
    RGBColor fore, back;
    GetMenuForeColor(&fore);
    GetBackColor(&back);
    // The highlighted item swaps colours, drawing back-colour text on a foreground-colour fill.
    RGBBackColor(&fore);
    EraseRect(rect);
    RGBForeColor(&back);
    Str255 t;
    GetMenuItemText(menu_, item, t);
    ::MoveTo(int16_t(rect->left + 7), int16_t(rect->bottom - 4));
    DrawText(t + 1, 0, t[0]);
}

void CTextPopupControlEditor::MenuDefinition(int16_t message, MenuRef menu, Rect* menuRect, Point hitPt,
                                             int16_t* whichItem)
{
    // The editor is recovered from item 0's refcon; it may be null.
    intptr_t refCon = 0;
    GetMenuItemRefCon(menu, 0, &refCon);
    auto* editor = reinterpret_cast<CTextPopupControlEditor*>(refCon);
    switch (message) {
    case kMenuThemeSavvyMsg:
        *whichItem = kThemeSavvyMenuResponse;
        return;
    // A hit 40 pixels below the top with scroll 32 and height 16 gives item (40+32)/16+1 = 5. Hits
    // in a scroll area scroll the menu and select no item.
    case kMenuFindItemMsg:
        *whichItem = 0;
        if (editor && PtInRect(hitPt, menuRect)) {
            const int16_t height = editor->ItemHeight();
            if (editor->InTopScrollArea(hitPt) || editor->InBottomScrollArea(hitPt))
                editor->AutoScroll(hitPt);
            else if (height > 0)
                *whichItem = int16_t((hitPt.v - menuRect->top + editor->scroll_) / height + 1);
        }
        // The control view idles on every find so the host keeps running while the menu is open.
        if (editor && editor->controlView_)
            editor->controlView_->Idle(0);
        return;
    default:
        break;
    }
    if (!editor)
        return;
    switch (message) {
    case kMenuDrawMsg:
        // The rect is stored so later scrolls redraw the same area.
        editor->menuRect_ = *menuRect;
        editor->DrawMenu(*menuRect);
        break;
    case kMenuSizeMsg: {
        Point size;
        editor->GetMenuSize(&size);
        SetMenuWidth(menu, size.h);
        SetMenuHeight(menu, size.v);
        break;
    }
    case kMenuPopUpMsg:
        editor->PlaceMenu(menuRect, hitPt, whichItem);
        break;
    case kMenuHiliteItemMsg:
        // Only real items are highlighted; 0 means no item.
        if (*whichItem > 0) {
            const Rect r = editor->ItemRect(*whichItem, *menuRect);
            editor->DrawItemHilited(*whichItem, &r);
        }
        break;
    default:
        break;
    }
}

void CTextPopupControlEditor::GetFaceRect(Rect* rect)
{
    *rect = rect_;
    InsetRect(rect, 1, 1);
    // The face is inset 1 pixel with one more pixel off the bottom.
    rect->bottom = int16_t(rect->bottom - 1);
}

void CTextPopupControlEditor::DrawContent(const Rect* rect)
{
    CControlEditor::DrawContent(rect);
    Rect face;
    GetFaceRect(&face);
    DrawPlate(&face);
    DrawItem(int16_t(GetIndex() + 1), &face, true);
    // The shown index is recorded so UpdateFromControl redraws only on change.
    shownIndex_ = GetIndex();
}

void CTextPopupControlEditor::UpdateFromControl()
{
    if (GetIndex() != shownIndex_ && port_)
        Update(nullptr);
    shownIndex_ = GetIndex();
}

void CTextPopupControlEditor::Track(const EventRecord* event, bool synthetic)
{
    if (synthetic)
        return;
    SetHilite(true);
    // The menu is refilled and inserted into the pop-up list (-1) each time, then removed after
    // selection.
    FillMenu();
    InsertMenu(menu_, -1);
    Point where = event->where;
    LocalToGlobal(&where);
    const int32_t index = GetIndex();
    int32_t chosen = 0;
    {
        CMenuFontScope font;
        poppedUp_ = true;
        // PopUpMenuSelect takes global coordinates and the 1-based current item. poppedUp_ is set
        // only during the call, so scrolling draws only then, and the menu font is switched for
        // its duration.
        chosen = PopUpMenuSelect(menu_, where.v, where.h, int16_t(index + 1));
        poppedUp_ = false;
    }
    const int16_t item = int16_t(chosen & 0xFFFF);
    // The result carries the menu ID in the high word and the item in the low word. No item,
    // another menu or the current item leaves the index alone.
    if ((chosen >> 16) == kMenuID && item > 0 && item != index + 1)
        SetIndex(item - 1);
    SetHilite(false);
    DeleteMenu(kMenuID);
    SetObscuringArea(nullptr, nullptr);
}
