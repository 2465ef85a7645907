/*
 * Holds a control's value, step count, name and default, and keeps a singly linked list of editors
 * that show that value. CControlView stores these itself; CProcessControlView forwards them to one
 * control of a CProcess while bound and falls back to the stored copies otherwise;
 * CScrollControlView maps an item list's scroll offset along one axis onto the whole int32 range.
 * A CControlEditor finds its control view by ID through ResolveLinks, or makes one, then reads and
 * writes through it. After each write every attached editor is refreshed through
 * UpdateFromControl. An editor with no control view keeps its own value.
 */
#include "CControlView.h"

#include "CDescriptionParser.h"
#include "CItemListView.h"
#include "DAEError.h"
#include "FourCharCode.h"
#include "HostServices.h"
#include "LibHelpers.h"
#include "Process.h"
#include "ProcessGroupInterface.h"

#include <algorithm>

namespace {

constexpr uint16_t optionKeyModifier = 0x0800;
constexpr uint16_t mouseDownEvent = 1;

} // namespace

// ---- CControlView ----

CControlView::~CControlView()
{
    // Each editor is unlinked and its back pointer cleared, so an editor destroyed later does not
    // call RemoveEditor on this dead view.
    while (CControlEditor* editor = firstEditor_) {
        firstEditor_ = editor->nextEditor_;
        editor->nextEditor_ = nullptr;
        editor->controlView_ = nullptr;
    }
}

// Prints the high 16 bits as a signed decimal and cuts the result to maximum characters; a
// negative maximum gives an empty text. For example 0x00050000 gives "5" and 0xFFFF0000 gives
// "-1".
void CControlView::ValueToText(int32_t value, std::string* text, int32_t maximum)
{
    *text = std::to_string(int16_t(uint32_t(value) >> 16)).substr(0, size_t(std::max(0, maximum)));
}

// The unbound default accepts no text: the value is always 0 and so is the result.
int32_t CControlView::TextToValue(const std::string&, int32_t* value)
{
    *value = 0;
    return 0;
}

void CControlView::IsKeyAccepted(char, bool* accepted)
{
    *accepted = false;
}

void CControlView::SetHighlight(bool flag)
{
    // Returning early on an unchanged flag stops every editor from redrawing on each repeated
    // call.
    if (flag == highlighted_)
        return;
    highlighted_ = flag;
    for (CControlEditor* editor = firstEditor_; editor; editor = editor->nextEditor_)
        editor->Update(nullptr);
}

void CControlView::SetHighlightInfo(int16_t color, int32_t value, const std::string& text)
{
    // The change is tested before the fields are overwritten, so editors redraw only when one of
    // the three differs.
    const bool changed = color != highlightColor_ || value != highlightValue_ || text != highlightText_;
    highlightColor_ = color;
    highlightValue_ = value;
    highlightText_ = text;
    if (changed)
        for (CControlEditor* editor = firstEditor_; editor; editor = editor->nextEditor_)
            editor->Update(nullptr);
}

void CControlView::GetHighlightInfo(int16_t* color, int32_t* value, unsigned char* text)
{
    *color = highlightColor_;
    *value = highlightValue_;
    // The text is cut to 254 characters and then NUL-terminated, so the caller's buffer must hold
    // 255 bytes.
    const size_t length = std::min<size_t>(highlightText_.size(), 254);
    std::copy_n(highlightText_.data(), length, text);
    text[length] = 0;
}

void CControlView::InitFromDescription(CDescriptionParser& parser)
{
    CCustomView::InitFromDescription(parser);
    // The group is a length-prefixed name (cut to 63 characters), an integer step count, an
    // integer value and an optional integer default; a missing integer or any node after the
    // default throws CheckFailed.
    const SDescriptionNode* node = parser.NextGroupStartingWith(SDescriptionNode::kString);
    name_.assign(reinterpret_cast<const char*>(node->string + 1), std::min<size_t>(node->string[0], 63));
    node = node->next;
    if (!node || node->kind != SDescriptionNode::kInteger)
        throw CDAEError(DAEErr::CheckFailed);
    numSteps_ = node->value;
    node = node->next;
    if (!node || node->kind != SDescriptionNode::kInteger)
        throw CDAEError(DAEErr::CheckFailed);
    // SetValue is virtual, so a subclass that is already bound also passes this initial value on.
    SetValue(node->value);
    node = node->next;
    if (node) {
        if (node->kind != SDescriptionNode::kInteger || node->next)
            throw CDAEError(DAEErr::CheckFailed);
        defaultValue_ = node->value;
    }
}

void CControlView::UpdateEditors()
{
    for (CControlEditor* editor = firstEditor_; editor; editor = editor->nextEditor_)
        editor->UpdateFromControl();
}

void CControlView::AddEditor(CControlEditor* editor)
{
    // A null editor is ignored. An editor already attached to any view, including this one, throws
    // rather than being linked twice.
    if (!editor)
        return;
    if (editor->controlView_)
        throw CDAEError(DAEErr::CheckFailed);
    editor->nextEditor_ = nullptr;
    // Appending at the tail keeps the editors in attach order, and UpdateFromControl is called
    // right away so the new editor shows the current value.
    CControlEditor** link = &firstEditor_;
    while (*link)
        link = &(*link)->nextEditor_;
    *link = editor;
    editor->controlView_ = this;
    editor->UpdateFromControl();
}

void CControlView::RemoveEditor(CControlEditor* editor)
{
    // Walking the links by address unlinks the head the same way as any other node; an editor that
    // is not in the list still has its links cleared.
    for (CControlEditor** link = &firstEditor_; *link; link = &(*link)->nextEditor_)
        if (*link == editor) {
            *link = editor->nextEditor_;
            break;
        }
    editor->nextEditor_ = nullptr;
    editor->controlView_ = nullptr;
}

int32_t CControlView::ValueToIndex(int32_t value)
{
    // With fewer than two steps every value maps to index 0, and every index maps back to
    // INT32_MIN, the bottom of the range.
    const int32_t steps = GetNumSteps();
    return steps < 2 ? 0 : ControlValueToIndex(value, 0, steps - 1);
}

int32_t CControlView::IndexToValue(int32_t index)
{
    const int32_t steps = GetNumSteps();
    return steps < 2 ? INT32_MIN : IndexToControlValue(index, 0, steps - 1);
}

// ---- CProcessControlView ----

int32_t CProcessControlView::GetNumSteps()
{
    if (!process_)
        return CControlView::GetNumSteps();
    // The out value starts at 0, so it stays 0 if the process leaves it unwritten; the process
    // call's result is not checked.
    int32_t steps = 0;
    process_->GetControlNumSteps(controlIndex_, &steps);
    return steps;
}

int32_t CProcessControlView::GetDefaultValue()
{
    if (!process_)
        return CControlView::GetDefaultValue();
    int32_t value = 0;
    process_->GetControlDefaultValue(controlIndex_, &value);
    return value;
}

int32_t CProcessControlView::GetValue()
{
    if (!process_)
        return CControlView::GetValue();
    int32_t value = 0;
    process_->GetControlValue(controlIndex_, &value);
    return value;
}

void CProcessControlView::SetValue(int32_t value)
{
    // The stored copy is kept current too, so the base getters still have a value to return when
    // the view is unbound.
    CControlView::SetValue(value);
    if (process_)
        process_->SetControlValue(controlIndex_, value);
}

void CProcessControlView::ValueToText(int32_t value, std::string* text, int32_t maximum)
{
    if (!process_) {
        CControlView::ValueToText(value, text, maximum);
        return;
    }
    // The process writes a length-prefixed string, and maximum is clamped to 0..255 so the text
    // fits this 256-byte buffer.
    unsigned char buffer[256] = {};
    process_->GetControlValueString(controlIndex_, value, buffer, std::clamp(maximum, 0, 255));
    text->assign(reinterpret_cast<const char*>(buffer + 1), buffer[0]);
}

int32_t CProcessControlView::TextToValue(const std::string& text, int32_t* value)
{
    if (!process_)
        return CControlView::TextToValue(text, value);
    return process_->GetControlValueFromText(controlIndex_, value, text.c_str());
}

void CProcessControlView::IsKeyAccepted(char key, bool* accepted)
{
    if (!process_) {
        CControlView::IsKeyAccepted(key, accepted);
        return;
    }
    uint8_t allowed = 0;
    process_->IsControlKeyAllowed(controlIndex_, key, &allowed);
    *accepted = allowed != 0;
}

void CProcessControlView::Idle(int32_t arg)
{
    if (process_) {
        process_->Idle();
        if (PlugInHostCallback callback = rtas::hostCallback())
            callback(16, nullptr, nullptr);
    }
    CControlView::Idle(arg);
}

// The process's current value is copied into the stored value when binding. Editors are refreshed
// only when update is set, which lets a caller bind first and refresh later.
void CProcessControlView::SetProcessControl(CProcess* process, int32_t index, bool update)
{
    process_ = process;
    controlIndex_ = index;
    if (process) {
        int32_t value = 0;
        process->GetControlValue(index, &value);
        value_ = value;
    }
    if (update)
        UpdateEditors();
}

// ---- CScrollControlView ----

CScrollControlView::~CScrollControlView()
{
    if (list_)
        list_->ForgetScrollControl(this);
}

void CScrollControlView::SetScrolledView(CItemListView* list, int16_t axis)
{
    list_ = list;
    // The axis is reset to 0 when the list is cleared.
    axis_ = list ? axis : 0;
    UpdateEditors();
}

bool CScrollControlView::Measure(int32_t* visible, int32_t* content, int32_t* offset)
{
    if (!list_)
        return false;
    // visible is the list's extent along the axis. content runs from the unscrolled edge to the
    // content's end: with top 100, bottom 200, content bottom 350 and offset 50, visible is 100
    // and content is 300.
    const Rect r = list_->GetRect();
    Rect c;
    list_->GetContentBounds(&c);
    const Point scrolled = list_->GetScrollOffset();
    const bool vertical = axis_ == kVertical;
    *visible = vertical ? r.bottom - r.top : r.right - r.left;
    *offset = vertical ? scrolled.v : scrolled.h;
    if (*offset < 0)
        throw CDAEError(DAEErr::CheckFailed);
    const int32_t end = vertical ? c.bottom : c.right;
    const int32_t edge = vertical ? r.top : r.left;
    *content = EmptyRect(&c) ? 0 : std::max(0, end + *offset - edge);
    return true;
}

int32_t CScrollControlView::GetNumSteps()
{
    int32_t visible = 0, content = 0, offset = 0;
    if (!Measure(&visible, &content, &offset))
        return CControlView::GetNumSteps();
    // The result is content divided by visible, rounded up: 300 over 100 gives 3 and 250 over 100
    // also gives 3. Nothing to scroll gives 1. The result is cached in scrollSteps_.
    if (visible <= 0 || content <= visible)
        scrollSteps_ = 1;
    else
        scrollSteps_ = (content + visible - 1) / visible;
    return scrollSteps_;
}

int32_t CScrollControlView::GetValue()
{
    int32_t visible = 0, content = 0, offset = 0;
    if (!Measure(&visible, &content, &offset))
        return CControlView::GetValue();
    // When there is nothing to scroll, the value sits at the bottom of the range.
    if (visible <= 0 || content <= visible)
        return INT32_MIN;
    const int64_t range = int64_t(content) - visible;
    const int64_t span = int64_t(UINT32_MAX);
    // Maps offsets 0..range linearly and rounded onto INT32_MIN..INT32_MAX; the offset is clamped
    // to range first. With range 200 and offset 100 the division gives 2147483648, so the value is
    // 0.
    return int32_t(int64_t(INT32_MIN) + (std::min<int64_t>(offset, range) * span + range / 2) / range);
}

void CScrollControlView::SetValue(int32_t value)
{
    CControlView::SetValue(value);
    int32_t visible = 0, content = 0, offset = 0;
    if (!Measure(&visible, &content, &offset) || visible <= 0 || content <= visible)
        return;
    const int64_t range = int64_t(content) - visible;
    const int64_t span = int64_t(UINT32_MAX);
    // This is the inverse of GetValue: with value 0 and range 200 the target is 100. The list is
    // scrolled by the difference from the current offset, cut to int16.
    const int32_t target = int32_t(((int64_t(value) - INT32_MIN) * range + span / 2) / span);
    const int16_t move = int16_t(offset - target);
    if (axis_ == kVertical)
        list_->ScrollBy(0, move);
    else
        list_->ScrollBy(move, 0);
}

// ---- CControlEditor ----

CControlEditor::~CControlEditor()
{
    if (controlView_)
        controlView_->RemoveEditor(this);
}

int32_t CControlEditor::GetDefaultValue()
{
    return controlView_ ? controlView_->GetDefaultValue() : 0;
}

void CControlEditor::SetValue(int32_t value)
{
    // An unattached editor stores the value and notifies only itself. An attached one writes
    // through the view and then refreshes every editor, itself included.
    if (!controlView_) {
        ownValue_ = value;
        ControlValueChanged();
        return;
    }
    controlView_->SetValue(value);
    controlView_->UpdateEditors();
}

Point CControlEditor::GetHotSpot()
{
    // Point is vertical first, so this is the centre of rect_.
    return {int16_t((rect_.top + rect_.bottom) / 2), int16_t((rect_.left + rect_.right) / 2)};
}

int32_t CControlEditor::GetNumSteps()
{
    // Without a control view the defaults are 1 step, index 0, value 0 for any index, and SetIndex
    // does nothing.
    return controlView_ ? controlView_->GetNumSteps() : 1;
}

int32_t CControlEditor::GetValue()
{
    return controlView_ ? controlView_->GetValue() : ownValue_;
}

int32_t CControlEditor::GetIndex()
{
    return controlView_ ? controlView_->ValueToIndex(GetValue()) : 0;
}

int32_t CControlEditor::IndexToValue(int32_t index)
{
    return controlView_ ? controlView_->IndexToValue(index) : 0;
}

void CControlEditor::SetIndex(int32_t index)
{
    if (controlView_)
        SetValue(controlView_->IndexToValue(index));
}

void CControlEditor::GetControlIndex(int32_t* index)
{
    *index = 0;
    // Only a process-bound view reports its control index; otherwise the index stays 0.
    if (controlView_ && controlView_->IsBoundToProcess())
        controlView_->GetControlIndex(index);
}

bool CControlEditor::GetHighlight()
{
    return controlView_ ? controlView_->GetHighlight() : false;
}

void CControlEditor::GetHighlightInfo(int16_t* color, int32_t* value, unsigned char* text)
{
    if (controlView_) {
        controlView_->GetHighlightInfo(color, value, text);
        return;
    }
    *color = 0;
    *value = 0;
    text[0] = 0;
}

void CControlEditor::ResolveLinks()
{
    // Nothing is done when the ID is one of the three "no control" codes or a view is already
    // attached.
    const uint32_t id = controlViewID_;
    if (id != FourCharCode("NONE") && id != FourCharCode("NoID") && id != FourCharCode("NoId") && !controlView_) {
        CControlView* found = nullptr;
        bool held = false;
        // The search goes outward through the ancestors and stops at the first one holding the ID.
        // If that view is not a CControlView, found stays null and no view is made.
        for (CPlugInView* ancestor = parent_; ancestor && !held; ancestor = ancestor->GetSuperView())
            if (CPlugInView* view = ancestor->FindSubViewByID(id)) {
                held = true;
                found = dynamic_cast<CControlView*>(view);
            }
        // When no ancestor holds the ID, a process control view with that ID is appended after the
        // root's first subview. This happens only if the root has a subview.
        if (!held) {
            CPlugInView* root = Root();
            if (CPlugInView* first = root->GetFirstSubView()) {
                auto* made = new CProcessControlView;
                made->SetID(id);
                first->AppendSibling(made);
                made->AttachedToParent();
                found = made;
            }
        }
        if (found)
            found->AddEditor(this);
    }
    CCustomView::ResolveLinks();
}

void CControlEditor::ReleaseLinks()
{
    if (controlView_)
        controlView_->RemoveEditor(this);
    CCustomView::ReleaseLinks();
}

void CControlEditor::HandleEvent(const EventRecord* event)
{
    // The process and index are captured before tracking, so the same control is released at the
    // end whichever branch runs.
    CProcess* process = nullptr;
    int32_t index = 0;
    if (auto* bound = dynamic_cast<CProcessControlView*>(controlView_); bound && bound->IsBoundToProcess()) {
        process = bound->GetProcess();
        index = bound->GetProcessControlIndex();
    }
    if (process && event->what == mouseDownEvent)
        process->TouchControl(index);
    // An option-click sets the default value and idles only the control view until the button is
    // released. Any other event is handled normally, and the editor and process are idled until
    // mouse up.
    if ((event->modifiers & optionKeyModifier) != 0 && controlView_) {
        SetValue(controlView_->GetDefaultValue());
        while (StillDown())
            controlView_->Idle(0);
    } else {
        CCustomView::HandleEvent(event);
        while (StillDown()) {
            Idle(0);
            if (process)
                process->Idle();
        }
    }
    if (process)
        process->ReleaseControl(index);
}

void CControlEditor::InitFromDescription(CDescriptionParser& parser)
{
    CCustomView::InitFromDescription(parser);
    // The group must be exactly one four-character code, the ID of the control view; any further
    // node throws CheckFailed.
    const SDescriptionNode* node = parser.NextGroupStartingWith(SDescriptionNode::kCode);
    if (node->next)
        throw CDAEError(DAEErr::CheckFailed);
    controlViewID_ = uint32_t(node->value);
}
