#pragma once

#include "Box.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
namespace draw {
class ImageSurface;
class TextFont;
} // namespace draw

namespace x11 {

// Splits UTF-8 text into lines no wider than width in font: at its line ends, then between
// words, and a word wider than the width between characters. Tabs read as blanks, carriage
// returns are dropped; an empty text gives no line.
std::vector<std::string> wrapText(const draw::TextFont& font, const std::string& text, double width);

// What an alert window shows: the title in bold over the text, both wrapped to a readable width
// in the system font (sans-serif), and one "OK" button at the bottom right, drawn with the
// project's drawing layer into a picture the window copies. Bytes of title and text that are no
// UTF-8 show as U+FFFD. A text too long for the screen is cut after maxTextLines lines, its last
// one ending in an ellipsis. Any one thread.
class AlertPicture {
public:
    static constexpr int maxTextLines = 30;

    // Null when no font or picture can be had.
    static std::unique_ptr<AlertPicture> create(const std::string& title, const std::string& text);
    ~AlertPicture();
    AlertPicture(const AlertPicture&) = delete;
    AlertPicture& operator=(const AlertPicture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    const std::string& title() const { return title_; }   // with malformed bytes replaced
    // The button, and the area the title and text lines take, in the picture.
    const Box& okButton() const { return button_; }
    const Box& textArea() const { return textArea_; }
    const std::vector<std::string>& textLines() const { return textLines_; }
    // Whether the text was cut after maxTextLines lines.
    bool textCut() const { return textCut_; }

    // Draws the picture, the button shown pressed or not, and answers it.
    const draw::ImageSurface& paint(bool pressed);
    // The picture as last painted.
    const draw::ImageSurface& picture() const { return *picture_; }

private:
    AlertPicture() = default;

    std::string title_;
    std::unique_ptr<draw::TextFont> titleFont_;
    std::unique_ptr<draw::TextFont> textFont_;
    std::vector<std::string> titleLines_;
    std::vector<std::string> textLines_;
    std::unique_ptr<draw::ImageSurface> picture_;
    int width_ = 0;
    int height_ = 0;
    Box button_;
    Box textArea_;
    bool textCut_ = false;
};

} // namespace x11
} // namespace platform
