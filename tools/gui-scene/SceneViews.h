#pragma once

#include "CColor.h"
#include "CView.h"

#include <string>

namespace GUI {
class CFrame;
}

namespace scene {

// A flat box in one colour with a centred label in black, framed in dark grey.
class LabelBox : public GUI::CView {
public:
    LabelBox(const GUI::CRect& size, GUI::CColor colour, std::string label);
    void draw(GUI::CDrawContext* context) override;

private:
    GUI::CColor colour_;
    std::string label_;
};

// Adds view to frame with a caption above its top left, captionWidth pixels wide.
void placeWithCaption(GUI::CFrame* frame, GUI::CView* view, const char* caption, long captionWidth = 90);

// A caption in black on the frame's background, left aligned.
class Caption : public GUI::CView {
public:
    Caption(const GUI::CRect& size, std::string text);
    void draw(GUI::CDrawContext* context) override;

private:
    std::string text_;
};

} // namespace scene
