#pragma once

#include "CCustomView.h"

#include <string>

class CDescriptionParser;

// A view showing a fixed text: a dialog item's text, or the string of its description, in font
// family 3, size 9, plain, justified left (-2), right (-1), centred (1) or by default (0, left),
// one line per line break, the first line vertically centred when it is the only one.
class CStaticTextView : public CCustomView {
public:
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
    virtual void DrawStaticText(const Rect* rect);

    void DrawContent(const Rect* rect) override;
    void GetForeColor(RGBColor* color) override;

protected:
    std::string text_;
    int16_t justification_ = 0;
};
