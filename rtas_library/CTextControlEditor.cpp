/*
 * Edits and steps a control's value as text. CTextEditEditor holds a TextEdit record, routes keys,
 * clicks, idle time and activation to it, and lets keys 30 and 31 step the index when the record
 * does not take them. CTextControlEditor links to a child static text view with the ID "text" and
 * sizes it to the editor. On key focus it opens a record over that view's text box; on leaving
 * focus it converts an edited text through the control view. UpdateFromControl then pushes the
 * value's text into both the view and the record.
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

CTextEditEditor::~CTextEditEditor()
{
    TEDispose(edit_);
}

std::string CTextEditEditor::GetEditText() const
{
    // Without an open record the text is empty.
    if (!edit_)
        return std::string();
    Handle text = TEGetText(edit_);
    return std::string(text ? *text : "", size_t((*edit_)->teLength));
}

void CTextEditEditor::CloseRecord()
{
    TEDispose(edit_);
    edit_ = nullptr;
    // Closing also forgets that anything was typed, so a later EndKeyFocus has nothing to convert.
    edited_ = false;
}

void CTextEditEditor::Deactivate()
{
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
    // A key goes to the record if the control view accepts it or if it is one of the editing keys.
    // Any typing marks the text as edited.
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
    if (key != 30 && key != 31)
        return;
    // Key 30 steps up and 31 steps down, and reverse_ swaps them.
    int32_t step = key == 30 ? 1 : -1;
    if (reverse_)
        step = -step;
    // The index stays within 0 to steps - 1, and with no steps it stays at 0. At index 0, stepping
    // down gives clamp(-1, 0, 4) = 0, so nothing is set, yet the key still counts as handled.
    const int32_t index = std::clamp(GetIndex() + step, 0, std::max(0, GetNumSteps() - 1));
    if (index != GetIndex())
        SetIndex(index);
    *handled = true;
}

void CTextEditEditor::Track(const EventRecord* event, bool synthetic)
{
    // Synthetic clicks and clicks while not editing are ignored.
    if (!edit_ || synthetic)
        return;
    CFocusGuard focus(*this, nullptr);
    ClickIntoEditRecord(edit_, event);
}

void CTextEditEditor::Idle(int32_t arg)
{
    if (edit_ && port_) {
        CFocusGuard focus(*this, nullptr);
        TEIdle(edit_);
    }
    CControlEditor::Idle(arg);
}

void CTextEditEditor::EndKeyFocus(bool)
{
    CloseRecord();
}

void CTextEditEditor::InitFromDescription(CDescriptionParser& parser)
{
    CCustomView::InitFromDescription(parser);
    const SDescriptionNode* node = RequiredGroup(parser);
    if (!node)
        throw CDAEError(DAEErr::CheckFailed);
    // The group holds one or more codes (the last one names the control view) and an optional
    // reverse word; anything else rejects it.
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
    // A record is only opened once, and only when the text view link has been resolved.
    if (edit_ || !textView_)
        return;
    Rect box;
    textView_->GetTextBox(&box);
    edit_ = TENew(&box, &box);
    if (!edit_)
        throw CDAEError(DAEErr::NullOrZero);
    TERec& record = **edit_;
    record.inPort = port_;   // drawn in this field's port only (none: not drawn)
    // The style is written into the record directly because the port may be null, so it cannot
    // come from a current port.
    record.txFont = textView_->GetFont();
    record.txSize = textView_->GetSize();
    record.txFace = textView_->GetFace();
    TESetAlignment(teFlushLeft, edit_);
    const std::string text = textView_->GetText();
    TESetText(text.data(), int32_t(text.size()), edit_);
    edited_ = false;
    // Without a port nothing can be drawn, so the record is only flagged active; the selection is
    // still set so that typing replaces the whole text.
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
    // The text view is hilited for as long as the record is open.
    textView_->SetHilite(true);
}

void CTextControlEditor::EndKeyFocus(bool accept)
{
    if (accept && edited_ && controlView_) {
        int32_t value = 0;
        // Only the first 30 characters are converted, and only a result of 0 sets the value. On
        // failure the text is dropped: the base EndKeyFocus closes the record and
        // UpdateFromControl restores the text of the current value.
        if (controlView_->TextToValue(GetEditText().substr(0, 30), &value) == 0) {
            CloseRecord();
            SetValue(value);
        }
    }
    CTextEditEditor::EndKeyFocus(accept);
    UpdateFromControl();
    if (textView_) {
        textView_->SetHilite(false);
        if (port_)
            Update(nullptr);
    }
}

void CTextControlEditor::DrawTree(const Rect* rect)
{
    // DrawContent already draws the children, so the tree is drawn through it alone.
    DrawContent(rect);
}

void CTextControlEditor::ResolveLinks()
{
    // The first child with ID "text" that is a static text view becomes the display, sized to
    // cover the whole editor.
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
    if (controlView_)
        controlView_->ValueToText(GetValue(), &text, 255);
    else
        text = std::to_string(int16_t(uint32_t(GetValue()) >> 16));
    if (textView_)
        textView_->SetText(text);
    if (edit_) {
        TESetText(text.data(), int32_t(text.size()), edit_);
        if (port_)
            Update(nullptr);
    }
}
