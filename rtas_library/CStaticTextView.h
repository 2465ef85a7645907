#pragma once

#include "CCustomView.h"

#include <string>

class CDescriptionParser;

// Typing into an open edit record: Command-V (the Command key held, as GetKeys tells) pastes
// the scrap's 'TEXT'; any other key goes to TEKey.
void TypeIntoEditRecord(TEHandle edit, char key);
// A click at a local point into an open edit record; Shift (modifier 0x0200) extends the
// selection from its anchor.
void ClickIntoEditRecord(TEHandle edit, const EventRecord* event);

// A view showing a fixed text: a dialog item's text, or the string of its description, in font
// family 3, size 9, plain, justified left (-2), right (-1), centred (1) or by default (0, left),
// one line per line break, the first line vertically centred when it is the only one; a single
// line wider than the box is wrapped in it (TETextBox). The view can also be edited: between
// BeginKeyFocus and EndKeyFocus a TextEdit record over its text box takes keys, clicks and the
// caret's blinking, and at the end its text becomes the view's. It never asks for key focus.
class CStaticTextView : public CCustomView {
public:
    ~CStaticTextView() override;
    void InitFromItem(const SDialogItem* item) override;
    // After the custom view's group, a group (possibly empty) of justification words and the text.
    void InitFromDescription(CDescriptionParser& parser) override;

    // Stores a changed text (at most 255 characters) and has the parent redraw the view.
    void SetText(const std::string& text);
    const std::string& GetText() const { return text_; }
    int16_t GetJustification() const { return justification_; }

    virtual int16_t GetFont() { return 3; }
    virtual int16_t GetSize() { return 9; }
    virtual int16_t GetFace() { return normal; }
    // The view rect inset by 2 across and 1 down.
    virtual void GetTextBox(Rect* box);
    // Replaces the edit record's selection with the scrap's 'TEXT'.
    virtual void Paste();
    virtual void DrawStaticText(const Rect* rect);
    virtual void DrawTextBox(const Rect* rect);

    // Clear or set the active flag (children keep theirs); the record follows and is redrawn.
    void Deactivate() override;
    void Activate() override;
    void HandleKey(char key, bool* handled) override;
    void EndKeyFocus(bool accept) override;
    void BeginKeyFocus() override;
    bool WantsKeyFocus() override { return false; }
    void Track(const EventRecord* event, bool synthetic) override;
    void Idle(int32_t arg) override;
    void DrawContent(const Rect* rect) override;
    void GetForeColor(RGBColor* color) override;

    TEHandle GetEditRecord() const { return edit_; }

protected:
    std::string text_;
    int16_t justification_ = 0;
    TEHandle edit_ = nullptr;
};
