/*
 * Shows a fixed, optionally justified text in a view and lets it be edited in place through a
 * TextEdit record. Text comes from a dialog item or from a description group, capped at 255
 * characters by SetText. While no record exists, DrawContent splits the text on line breaks and
 * draws it line by line, or wraps a single over-wide line with TETextBox. BeginKeyFocus opens a
 * record over the text box, and EndKeyFocus copies its text back and disposes it. In between,
 * keys, clicks, idle time and activation go to the record, each inside a focus guard so the view's
 * port is current.
 */
#include "CStaticTextView.h"

#include "CDescriptionParser.h"
#include "DAEError.h"
#include "DialogItem.h"
#include "LibHelpers.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int32_t leftWord = 0, rightWord = 1, centerWord = 4, defaultWord = 5;

} // namespace

void TypeIntoEditRecord(TEHandle edit, char key)
{
    constexpr int commandKeyCode = 55;
    // Key code 55 is the Command key as named above; the held key is read from the keyboard state
    // rather than from the event, so only a V typed while it is down pastes.
    if ((key == 'v' || key == 'V') && IsKeyCodeDown(commandKeyCode))
        TEPaste(edit);
    else
        TEKey(key, edit);
}

void ClickIntoEditRecord(TEHandle edit, const EventRecord* event)
{
    constexpr uint16_t shiftKeyModifier = 0x0200;
    TEClick(event->where, (event->modifiers & shiftKeyModifier) != 0, edit);
}

CStaticTextView::~CStaticTextView()
{
    TEDispose(edit_);
}

void CStaticTextView::InitFromItem(const SDialogItem* item)
{
    // A null item leaves the view unchanged.
    if (!item)
        return;
    text_.assign(reinterpret_cast<const char*>(item->data), item->dataLength);
    SetRect(GetDialogItemRect(*item));
    // The view is enabled unless the item type carries the disabled flag.
    SetEnabled((item->type & kDisabledDialogItem) == 0);
}

void CStaticTextView::InitFromDescription(CDescriptionParser& parser)
{
    CCustomView::InitFromDescription(parser);
    const SDescriptionNode* group = parser.NextGroup();
    // The description must contain a group after the custom view's own part; an absent group is an
    // error, while an empty group is allowed.
    if (!group)
        throw CDAEError(DAEErr::NullOrZero);
    // The item's text is the description itself: without a string the view shows nothing.
    text_.clear();
    for (const SDescriptionNode* node = group->group; node; node = node->next) {
        if (node->kind == SDescriptionNode::kString) {
            // Strings are length-prefixed: byte 0 holds the count and the characters follow it. A
            // later string replaces an earlier one.
            text_.assign(reinterpret_cast<const char*>(node->string + 1), node->string[0]);
            continue;
        }
        if (node->kind != SDescriptionNode::kWord)
            throw CDAEError(DAEErr::CheckFailed);
        // Each word sets the TextEdit justification, so the last word in the group wins; any other
        // node kind or unknown word rejects the whole description.
        switch (node->value) {
        case leftWord: justification_ = -2; break;
        case rightWord: justification_ = -1; break;
        case centerWord: justification_ = 1; break;
        case defaultWord: justification_ = 0; break;
        default: throw CDAEError(DAEErr::CheckFailed);
        }
    }
}

void CStaticTextView::SetText(const std::string& text)
{
    // Only the first 255 characters are kept; a shorter text is kept whole.
    const std::string cut = text.substr(0, 255);
    if (cut == text_)
        return;
    text_ = cut;
    // Nothing is redrawn while the view has no port. With a parent, the parent redraws the view's
    // rect so that whatever lies behind the text is repainted first.
    if (port_) {
        if (parent_)
            parent_->Update(&rect_);
        else
            Update(nullptr);
    }
}

void CStaticTextView::GetTextBox(Rect* box)
{
    *box = rect_;
    InsetRect(box, 2, 1);
}

void CStaticTextView::GetForeColor(RGBColor* color)
{
    if (!StyledForeColor(*this, style_, color))
        CCustomView::GetForeColor(color);
}

void CStaticTextView::DrawStaticText(const Rect* rect)
{
    if (text_.empty() || !rect)
        return;
    TextFont(GetFont());
    TextSize(GetSize());
    TextFace(GetFace());
    // srcOr draws the glyphs without erasing their boxes, so the plate painted by the base class
    // shows through.
    TextMode(srcOr);
    RGBColor fore;
    GetForeColor(&fore);
    RGBForeColor(&fore);
    FontInfo info;
    GetFontInfo(&info);
    std::vector<std::string> lines;
    size_t start = 0;
    // Splits at every CR or LF, and the end of the text closes the last line. CR LF therefore
    // yields an empty line between its two characters, and a trailing break yields an empty last
    // line.
    for (size_t at = 0; at <= text_.size(); ++at)
        if (at == text_.size() || text_[at] == '\r' || text_[at] == '\n') {
            lines.push_back(text_.substr(start, at - start));
            start = at + 1;
        }
    // Only a single line that is too wide is wrapped by TETextBox; multi-line text is never
    // wrapped.
    if (lines.size() == 1 && TextWidth(text_.data(), 0, int16_t(text_.size())) > rect->right - rect->left) {
        DrawTextBox(rect);
        return;
    }
    const int16_t lineHeight = int16_t(info.ascent + info.descent + info.leading);
    int16_t baseline = int16_t(rect->top + info.ascent);
    if (lines.size() == 1)
        baseline = int16_t(rect->top + (rect->bottom - rect->top + info.ascent - info.descent) / 2);
    for (const std::string& line : lines) {
        const int16_t width = TextWidth(line.data(), 0, int16_t(line.size()));
        int16_t h = rect->left;
        // Right-justified lines end at the right edge. Centred lines share the spare width evenly:
        // a 40-pixel line in a 100-wide box starts 30 pixels in. Every other value starts at the
        // left edge.
        if (justification_ == -1)
            h = int16_t(rect->right - width);
        else if (justification_ == 1)
            h = int16_t(rect->left + (rect->right - rect->left - width) / 2);
        ::MoveTo(h, baseline);
        DrawText(line.data(), 0, int16_t(line.size()));
        baseline = int16_t(baseline + lineHeight);
    }
}

void CStaticTextView::DrawTextBox(const Rect* rect)
{
    TETextBox(text_.data(), int32_t(text_.size()), rect, justification_);
}

void CStaticTextView::DrawContent(const Rect* rect)
{
    CCustomView::DrawContent(rect);
    // While the text is being edited, the record draws the text instead of the static layout.
    if (edit_) {
        TEUpdate(rect, edit_);
        return;
    }
    Rect box;
    GetTextBox(&box);
    DrawStaticText(&box);
}

void CStaticTextView::BeginKeyFocus()
{
    // A record needs a port to draw in, and a second call while editing keeps the existing record.
    if (edit_ || !port_)
        return;
    CFocusGuard focus(*this, nullptr);
    // The port's font is set before TENew, which takes its text style from the current port.
    TextFont(GetFont());
    TextSize(GetSize());
    TextFace(GetFace());
    Rect box;
    GetTextBox(&box);
    edit_ = TENew(&box, &box);
    if (!edit_)
        throw CDAEError(DAEErr::NullOrZero);
    TESetAlignment(justification_, edit_);
    TESetText(text_.data(), int32_t(text_.size()), edit_);
    // The whole text starts selected, so typing replaces it. The record is activated only if the
    // view is currently active.
    TESetSelect(0, int32_t(text_.size()), edit_);
    if (active_)
        TEActivate(edit_);
}

void CStaticTextView::EndKeyFocus(bool)
{
    if (!edit_)
        return;
    Handle text = TEGetText(edit_);
    // The text is copied out of the record before the record is disposed.
    const std::string edited(text ? *text : "", size_t((*edit_)->teLength));
    TEDispose(edit_);
    // edit_ is nulled before SetText so that the redraw it triggers takes the static path in
    // DrawContent.
    edit_ = nullptr;
    text_.clear();   // redrawn below whether or not the text changed
    SetText(edited);
}

void CStaticTextView::HandleKey(char key, bool* handled)
{
    *handled = false;
    if (!edit_)
        return;
    CFocusGuard focus(*this, nullptr);
    // Keys reach the record only while editing; otherwise handled stays false.
    TypeIntoEditRecord(edit_, key);
    *handled = true;
}

void CStaticTextView::Paste()
{
    if (!edit_)
        return;
    CFocusGuard focus(*this, nullptr);
    TEPaste(edit_);
}

void CStaticTextView::Track(const EventRecord* event, bool synthetic)
{
    if (!edit_) {
        // Outside editing, clicks take the base view's behaviour.
        CCustomView::Track(event, synthetic);
        return;
    }
    CFocusGuard focus(*this, nullptr);
    ClickIntoEditRecord(edit_, event);
}

void CStaticTextView::Idle(int32_t arg)
{
    // Caret blinking needs a port; the base idle runs either way.
    if (edit_ && port_) {
        CFocusGuard focus(*this, nullptr);
        TEIdle(edit_);
    }
    CCustomView::Idle(arg);
}

void CStaticTextView::Deactivate()
{
    // The flag is kept even without a record so that a later BeginKeyFocus knows whether to
    // activate the one it creates.
    active_ = 0;
    if (edit_ && port_) {
        CFocusGuard focus(*this, nullptr);
        TEDeactivate(edit_);
    }
}

void CStaticTextView::Activate()
{
    active_ = 1;
    if (edit_ && port_) {
        CFocusGuard focus(*this, nullptr);
        TEActivate(edit_);
    }
}
