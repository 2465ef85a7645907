#pragma once

#include "Event.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
namespace draw {
class ImageSurface;
}

namespace headless {

// A borderless floating window showing one line of text, as tooltips use. Its picture is made
// whenever the text changes: the background colour, the text in the system font (12 px) in
// black, the window's size fitted to the text. Its frame is in screen coordinates, y down; it
// shows only between orderFront and orderOut. Every live window is listed (tooltipWindows) for
// tests and tools to find and paste onto their pictures.
//
// Main thread only.
class TooltipWindow {
public:
    // Off screen, alpha 1, level 0, a 10 x 10 frame at the origin, white background, no text.
    TooltipWindow();
    ~TooltipWindow();
    TooltipWindow(const TooltipWindow&) = delete;
    TooltipWindow& operator=(const TooltipWindow&) = delete;

    // Colour components 0 .. 1; redraws the picture.
    void setBackgroundColor(double red, double green, double blue, double alpha);
    // Malformed UTF-8 shows as U+FFFD for each bad sequence.
    void setText(const std::string& utf8);
    const std::string& text() const { return text_; }
    // The size that fits the text: its width plus 2 pixels each side, one line of the font.
    double fittingWidth() const { return fitting_.width; }
    double fittingHeight() const { return fitting_.height; }

    void setFrame(Rect onScreen);
    Rect frame() const { return frame_; }
    // The screen rectangle of what the tooltip tells about (empty: none known). A window system
    // that keeps the tooltip on its monitor moves it above this rather than over it.
    void setSubjectFrame(Rect onScreen) { subject_ = onScreen; }
    Rect subjectFrame() const { return subject_; }
    void setAlphaValue(double alpha) { alpha_ = alpha; }
    double alphaValue() const { return alpha_; }
    void setLevel(int level) { level_ = level; }
    int level() const { return level_; }
    void orderFront() { onScreen_ = true; }
    void orderOut() { onScreen_ = false; }
    bool isOnScreen() const { return onScreen_; }

    // The picture at the fitting size; null before any text, or when it cannot be made.
    const draw::ImageSurface* image() const { return image_.get(); }

private:
    void render();

    std::string text_;
    double background_[4] = {1, 1, 1, 1};
    Rect fitting_{0, 0, 10, 10};
    Rect frame_{0, 0, 10, 10};
    Rect subject_{0, 0, 0, 0};
    double alpha_ = 1;
    int level_ = 0;
    bool onScreen_ = false;
    std::unique_ptr<draw::ImageSurface> image_;
};

// The live tooltip windows, oldest first.
const std::vector<TooltipWindow*>& tooltipWindows();

} // namespace headless
} // namespace platform
