#pragma once

#include "CParamDisplay.h"

namespace GUI {

// A text the user types in place: a click opens the platform's text field over the control
// (NativeTextField.h), which holds the focus while the user types; when the field closes the
// control takes its text and tells the listener when it changed. The text is UTF-8, at most 255
// bytes, always cut between two characters. GUI thread only.
//
// Editing ends by the frame taking the focus away (looseFocus), by Return or Escape in the
// field, or by taking the control out of its frame. Each editing is one edit bracket for the
// host (beginEdit ... endEdit), whether a click or the focus moving by Tab opened it.
class CTextEdit : public CParamDisplay {
public:
    using EditConvert = void (*)(char* text, char* shown);
    using EditConvert2 = void (*)(char* text, char* shown, void* userData);

    CTextEdit(const CRect& size, CControlListener* listener, long tag, const char* text = nullptr,
              CBitmap* background = nullptr, long style = 0);
    CTextEdit(const CTextEdit& other);
    ~CTextEdit() override;

    // Null empties the text. A change marks the control dirty.
    virtual void setText(const char* text);
    // Copies the text into text (256 bytes); null does nothing.
    virtual void getText(char* text) const;
    virtual const char* getText() const { return text_; }
    // How the text is shown; the second form also sets the display's user data.
    virtual void setTextEditConvert(EditConvert convert) { editConvert_ = convert; }
    virtual void setTextEditConvert(EditConvert2 convert, void* userData)
    {
        editConvert2_ = convert;
        userData_ = userData;
    }

    // Set by the platform's field when the user ends editing with Return; cleared when editing
    // starts.
    void setReturnPressed(bool pressed) { returnPressed_ = pressed; }
    bool isReturnPressed() const { return returnPressed_; }
    // The open platform field; null while not editing.
    void* getTextField() const { return textField_; }

    void draw(CDrawContext* context) override;
    // Opens editing on a left click (a double click with kDoubleClickStyle).
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    void setViewSize(const CRect& rect, bool invalid = true) override;
    void parentSizeChanged() override;
    // Closes the field: the text it holds becomes the control's, the listener hears of a change,
    // and the enclosing views are told (kMsgLooseFocus) until one answers kMessageNotified.
    void looseFocus() override;
    void takeFocus() override;
    // An open field is closed while the control still knows its frame.
    bool removed(CView* parent) override;

    bool isTypeOf(const char* name) const override { return isClassName(name, "CTextEdit") || CParamDisplay::isTypeOf(name); }
    CView* newCopy() const override { return new CTextEdit(*this); }
    const char* getClassName() const override { return "CTextEdit"; }

private:
    static constexpr std::size_t textSize = 256;   // 255 bytes and the terminating zero

    void closeEditBracket();

    void* textField_ = nullptr;
    bool returnPressed_ = false;
    bool editBracketOpen_ = false;
    char text_[textSize] = {};
    EditConvert2 editConvert2_ = nullptr;
    EditConvert editConvert_ = nullptr;
};

} // namespace GUI
