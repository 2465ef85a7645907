/*
 * Lays out and draws an alert's picture. create wraps the title and text with wrapText, which
 * splits each paragraph at blanks and hands every word to addWord. Text past maxTextLines lines is
 * cut, with an ellipsis on the last kept line. The content is as wide as the widest line, but
 * never narrower than narrowest, and the text area, button and surface size are derived from it.
 * paint redraws the whole surface from the stored lines, fonts and boxes, so it needs a successful
 * create and can run any number of times.
 */
#include "AlertPicture.h"

#include "GraphicsContext.h"
#include "ImageSurface.h"
#include "TextFont.h"
#include "Utf8Text.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace x11 {

using draw::Color;
using draw::Point;
using draw::Rect;

namespace {

constexpr const char* systemFont = "sans-serif";
constexpr double titleSize = 14;
constexpr double textSize = 13;
constexpr int margin = 20;
constexpr int wrapWidth = 400;        // about sixty characters of the text
constexpr int narrowest = 280;        // the content's least width
constexpr int titleGap = 10;          // between the title and the text
constexpr int buttonGap = 20;         // between the text and the button
constexpr int buttonWidth = 84;
constexpr int buttonHeight = 28;
constexpr const char* ellipsis = "\xE2\x80\xA6";

constexpr Color background{0.93, 0.93, 0.93, 1};
constexpr Color frameLine{0.6, 0.6, 0.6, 1};
constexpr Color ink{0.08, 0.08, 0.08, 1};
constexpr Color buttonFill{0.2, 0.43, 0.8, 1};
constexpr Color buttonPressed{0.13, 0.3, 0.6, 1};
constexpr Color buttonEdge{0.1, 0.25, 0.55, 1};
constexpr Color buttonInk{1, 1, 1, 1};

// The byte count of the character at the start of valid UTF-8 text.
std::size_t characterLength(unsigned char lead)
{
    // Expects valid UTF-8, which create ensures with replaceMalformedUtf8 before wrapping; a lead
    // byte 0xC3 gives 2, and 0xE2 gives 3.
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

double widthOf(const draw::TextFont& font, const std::string& text)
{
    // The width used for fitting never goes below zero, whatever textWidth answers.
    return std::max(0.0, font.textWidth(text.c_str()));
}

// Adds word to the lines being built, breaking it between characters where it is wider than the
// width by itself.
void addWord(const draw::TextFont& font, const std::string& word, double width, std::vector<std::string>& lines,
             std::string& line)
{
    // Case one: the word fits after the line's last word and one blank, so the line just grows.
    const std::string joined = line.empty() ? word : line + " " + word;
    if (widthOf(font, joined) <= width) {
        line = joined;
        return;
    }
    // Case two: the word does not fit, so the current line is finished first and the word starts a
    // new line, where it is broken by characters if still too wide.
    if (!line.empty()) {
        lines.push_back(line);
        line.clear();
    }
    for (std::size_t at = 0; at < word.size();) {
        // The min keeps a character whose bytes run past the word's end from reading beyond it.
        const std::size_t length = std::min(characterLength(static_cast<unsigned char>(word[at])), word.size() - at);
        const std::string longer = line + word.substr(at, length);
        // A line gets at least one character even when that character alone is wider than the
        // width, so the loop always advances. The last piece stays in line, so the next word can
        // join it.
        if (!line.empty() && widthOf(font, longer) > width) {
            lines.push_back(line);
            line.clear();
            continue;
        }
        line = longer;
        at += length;
    }
}

void roundedRect(draw::GraphicsContext& g, const Rect& r, double radius)
{
    const double pi = 3.14159265358979323846;
    g.beginPath();
    // Four quarter arcs, from the top-right corner around to the top-left, with angles rising
    // through y-down coordinates. The path's joins draw the straight edges; radius must not exceed
    // half the width or height.
    g.addArc({r.x + r.width - radius, r.y + radius}, radius, -pi / 2, 0, draw::ArcDirection::increasing);
    g.addArc({r.x + r.width - radius, r.y + r.height - radius}, radius, 0, pi / 2, draw::ArcDirection::increasing);
    g.addArc({r.x + radius, r.y + r.height - radius}, radius, pi / 2, pi, draw::ArcDirection::increasing);
    g.addArc({r.x + radius, r.y + radius}, radius, pi, 3 * pi / 2, draw::ArcDirection::increasing);
    g.closePath();
}

} // namespace

std::vector<std::string> wrapText(const draw::TextFont& font, const std::string& text, double width)
{
    std::vector<std::string> lines;
    std::string paragraph;
    // Runs of blanks give empty pieces, which are skipped. The line is pushed even when empty, so
    // "a\n\nb" gives the lines "a", "", "b".
    const auto endParagraph = [&] {
        std::string line;
        std::size_t at = 0;
        while (at < paragraph.size()) {
            const std::size_t blank = paragraph.find(' ', at);
            const std::size_t end = blank == std::string::npos ? paragraph.size() : blank;
            if (end > at)
                addWord(font, paragraph.substr(at, end - at), width, lines, line);
            at = end + 1;
        }
        lines.push_back(line);
        paragraph.clear();
    };
    for (char c : text) {
        if (c == '\n')
            endParagraph();
        else if (c == '\t')
            paragraph += ' ';
        else if (c != '\r')
            paragraph += c;
    }
    // A text ending in "\n" adds no empty last line: "abc\n" gives one line, and "" gives none.
    if (!paragraph.empty())
        endParagraph();
    return lines;
}

std::unique_ptr<AlertPicture> AlertPicture::create(const std::string& title, const std::string& text)
{
    std::unique_ptr<AlertPicture> p(new AlertPicture);
    // The title is kept with malformed bytes replaced, so the window's name shows what the picture
    // shows.
    p->title_ = draw::replaceMalformedUtf8(title);
    p->titleFont_ = draw::TextFont::create(systemFont, titleSize, true, false);
    p->textFont_ = draw::TextFont::create(systemFont, textSize, false, false);
    if (!p->titleFont_ || !p->textFont_)
        return nullptr;
    p->titleLines_ = wrapText(*p->titleFont_, p->title_, wrapWidth);
    p->textLines_ = wrapText(*p->textFont_, draw::replaceMalformedUtf8(text), wrapWidth);
    if (p->textLines_.size() > std::size_t(maxTextLines)) {
        p->textCut_ = true;
        p->textLines_.resize(maxTextLines);
        std::string& last = p->textLines_.back();
        // Drops whole characters from the end until the line plus the ellipsis fits the wrap
        // width.
        while (!last.empty() && widthOf(*p->textFont_, last + ellipsis) > wrapWidth) {
            std::size_t cut = last.size() - 1;
            // Steps back over continuation bytes (10xxxxxx) to the character's lead byte, so the
            // erase never splits a character.
            while (cut > 0 && (static_cast<unsigned char>(last[cut]) & 0xC0) == 0x80)
                --cut;
            last.erase(cut);
        }
        last += ellipsis;
    }

    double widest = narrowest;
    for (const std::string& line : p->titleLines_)
        widest = std::max(widest, widthOf(*p->titleFont_, line));
    for (const std::string& line : p->textLines_)
        widest = std::max(widest, widthOf(*p->textFont_, line));
    // With one title line at spacing 17 and two text lines at spacing 16: titleHeight is 17,
    // textHeight is 32, the area is 59 high at (20, 20), and a content of 280 makes the picture
    // 320 wide.
    const int content = int(std::ceil(widest));
    const int titleHeight = int(std::ceil(p->titleLines_.size() * p->titleFont_->lineSpacing()));
    const int textHeight = int(std::ceil(p->textLines_.size() * p->textFont_->lineSpacing()));
    // The gap is kept only when both the title and the text have lines, as in paint.
    const int gap = titleHeight > 0 && textHeight > 0 ? titleGap : 0;
    p->textArea_ = Box{margin, margin, content, titleHeight + gap + textHeight};
    p->width_ = content + 2 * margin;
    p->button_ = Box{p->width_ - margin - buttonWidth, p->textArea_.bottom() + buttonGap, buttonWidth, buttonHeight};
    p->height_ = p->button_.bottom() + margin;
    p->picture_ = draw::ImageSurface::create(p->width_, p->height_);
    if (!p->picture_)
        return nullptr;
    return p;
}

AlertPicture::~AlertPicture() = default;

const draw::ImageSurface& AlertPicture::paint(bool pressed)
{
    draw::GraphicsContext g(*picture_);
    // Fills the whole picture with frameLine, then its one-pixel inset with the background,
    // leaving a one-pixel frame.
    g.fillRect(Rect{0, 0, double(width_), double(height_)}, frameLine);
    g.fillRect(Rect{1, 1, double(width_ - 2), double(height_ - 2)}, background);

    // Each line moves down by the ascent to its baseline and then by the rest of its spacing,
    // matching the heights create reserved.
    double baseline = textArea_.y;
    for (const std::string& line : titleLines_) {
        baseline += titleFont_->ascent();
        g.drawText(*titleFont_, line.c_str(), Point{double(textArea_.x), baseline}, ink, false);
        baseline += titleFont_->lineSpacing() - titleFont_->ascent();
    }
    if (!titleLines_.empty() && !textLines_.empty())
        baseline += titleGap;
    for (const std::string& line : textLines_) {
        baseline += textFont_->ascent();
        g.drawText(*textFont_, line.c_str(), Point{double(textArea_.x), baseline}, ink, false);
        baseline += textFont_->lineSpacing() - textFont_->ascent();
    }

    // The half-pixel inset puts the one-pixel edge on pixel centres inside the button's box.
    const Rect button{button_.x + 0.5, button_.y + 0.5, button_.width - 1.0, button_.height - 1.0};
    g.setFillColor(pressed ? buttonPressed : buttonFill);
    g.setStrokeColor(buttonEdge);
    roundedRect(g, button, 5);
    g.drawPath(draw::PathMode::fillStroke);
    const char* ok = "OK";
    const double okWidth = widthOf(*textFont_, ok);
    const double okBaseline = button_.y + button_.height / 2.0 + (textFont_->ascent() - textFont_->descent()) / 2.0;
    g.drawText(*textFont_, ok, Point{button_.x + (button_.width - okWidth) / 2.0, okBaseline}, buttonInk, false);
    // Flushed so the surface holds the drawing before callers copy it to the window.
    g.flush();
    return *picture_;
}

} // namespace x11
} // namespace platform
