/*
 * Runs in-place editing for a CTextEdit. A click or a focus move opens one edit bracket and a
 * platform field over the control, and looseFocus closes both, takes the field's text and reports
 * any change. While the field is open, draw paints nothing, since the field covers the control.
 * Every text taken in passes through utf8PrefixLength, so text_ holds at most 255 bytes,
 * zero-terminated and ending between characters. textField_ is non-null only while editing, and
 * closeEditBracket ends the bracket once for each opening.
 */
#include "CTextEdit.h"

#include "CFrame.h"
#include "NativeTextField.h"
#include "ToolkitGlobals.h"

#include "Utf8Text.h"

#include <cstring>

namespace GUI {

CTextEdit::CTextEdit(const CRect& size, CControlListener* listener, long tag, const char* text, CBitmap* background,
                     long style)
    : CParamDisplay(size, background, style)
{
    listener_ = listener;
    tag_ = tag;
    // Only the prefix bytes are copied; the zero after them comes from text_'s zero initializer.
    if (text)
        std::memcpy(text_, text, platform::draw::utf8PrefixLength(text, textSize - 1));
    setWantsFocus(true);
}

// The copy starts with no field and no open bracket; only the text and the two edit conversions
// are taken over.
CTextEdit::CTextEdit(const CTextEdit& other)
    : CParamDisplay(other), editConvert2_(other.editConvert2_), editConvert_(other.editConvert_)
{
    setText(other.text_);
    setWantsFocus(true);
}

CTextEdit::~CTextEdit()
{
    // Cleared first so that closing a field still open at destruction tells no listener of a
    // change.
    listener_ = nullptr;
    looseFocus();
}

void CTextEdit::setText(const char* text)
{
    if (!text) {
        if (*text_) {
            *text_ = 0;
            setDirty(true);
        }
        return;
    }
    const std::size_t length = platform::draw::utf8PrefixLength(text, textSize - 1);
    // The same text changes nothing, and the dirty flag stays as it was.
    if (std::strlen(text_) == length && std::memcmp(text_, text, length) == 0)
        return;
    std::memcpy(text_, text, length);
    text_[length] = 0;
    setDirty(true);
}

void CTextEdit::getText(char* text) const
{
    if (text)
        std::strcpy(text, text_);
}

void CTextEdit::draw(CDrawContext* context)
{
    // An open field covers the control, so only the dirty flag is cleared.
    if (!textField_) {
        char shown[textSize] = {};
        if (editConvert2_) {
            editConvert2_(text_, shown, userData_);
        } else if (editConvert_) {
            editConvert_(text_, shown);
        } else if (stringConvert2_ || stringConvert_) {
            if (stringConvert2_)
                stringConvert2_(value_, shown, userData_);
            else
                stringConvert_(value_, shown);
            shown[textSize - 1] = 0;
            const std::size_t length = platform::draw::utf8PrefixLength(shown, textSize - 1);
            std::memcpy(text_, shown, length);
            text_[length] = 0;
        } else {
            std::strcpy(shown, text_);
        }
        shown[textSize - 1] = 0;
        drawText(context, shown);
    }
    setDirty(false);
}

CMouseEventResult CTextEdit::onMouseDown(CPoint&, const long& buttons)
{
    if (!(buttons & kButtonLeft))
        return kMouseNotHandled;
    // The field of the focused control already has the click.
    if (parentFrame_ && parentFrame_->getFocusView() == this)
        return kMouseNotHandled;
    if ((style_ & kDoubleClickStyle) && !(buttons & kClickDouble))
        return kMouseNotHandled;
    // The bracket is opened before takeFocus, so takeFocus finds it open and does not call
    // beginEdit a second time.
    beginEdit();
    editBracketOpen_ = true;
    takeFocus();
    return kMouseHandledNoTracking;
}

void CTextEdit::takeFocus()
{
    if (textField_)
        return;
    returnPressed_ = false;
    if (parentFrame_ && parentFrame_->getNativeView()) {
        if (!editBracketOpen_) {   // the focus came by Tab, not by a click
            beginEdit();
            editBracketOpen_ = true;
        }
        textField_ = addNSTextField(parentFrame_, this);
    }
}

void CTextEdit::closeEditBracket()
{
    if (editBracketOpen_) {
        editBracketOpen_ = false;
        endEdit();
    }
}

void CTextEdit::looseFocus()
{
    if (parentFrame_ && parentFrame_->getFocusView() == this)
        parentFrame_->setFocusView(nullptr);   // comes back here, and closes the field there
    // Read after the frame call: if that call came back here and closed the field, textField_ is
    // null now and only the bracket is left to close.
    void* field = textField_;
    if (!field) {
        closeEditBracket();
        return;
    }
    // Cleared before endEdit and the listener run, so any call back into looseFocus from them
    // finds no field.
    textField_ = nullptr;
    closeEditBracket();

    char old[textSize];
    std::strcpy(old, text_);
    getNSTextFieldText(field, text_, std::int64_t(textSize - 1));
    text_[textSize - 1] = 0;
    removeNSTextField(field);
    setDirty(true);   // the control shows again where the field was

    // The listener hears only after the bracket has closed, and only when the bytes differ.
    if (std::strcmp(old, text_) != 0 && listener_)
        listener_->valueChanged(this);
    for (CView* view = parentView_ ? parentView_ : parentFrame_; view; view = view->getParentView())
        if (view->notify(this, kMsgLooseFocus) == kMessageNotified)
            break;
}

void CTextEdit::setViewSize(const CRect& rect, bool invalid)
{
    CParamDisplay::setViewSize(rect, invalid);
    if (textField_)
        moveNSTextField(textField_, this);
}

void CTextEdit::parentSizeChanged()
{
    if (textField_)
        moveNSTextField(textField_, this);
}

bool CTextEdit::removed(CView* parent)
{
    // Closed before the base clears parentFrame_, which looseFocus needs in order to drop the
    // focus.
    if (textField_)
        looseFocus();
    return CParamDisplay::removed(parent);
}

} // namespace GUI
