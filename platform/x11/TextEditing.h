#pragma once

#include <cstddef>
#include <string>

namespace platform {
namespace x11 {

// The editing state of a one-line text field: well-formed UTF-8 text of at most a byte limit,
// a caret and the selection between the caret and an anchor, all at character boundaries (a
// character is one code point). Insertions that would pass the limit are cut at a character
// boundary. GUI thread only.
class TextEditing {
public:
    explicit TextEditing(std::size_t maxBytes) : maxBytes_(maxBytes) {}

    const std::string& text() const { return text_; }
    // Replaces the text (cut to the limit; malformed bytes become U+FFFD) and puts the caret at
    // its end with nothing selected.
    void setText(const std::string& utf8);

    std::size_t caret() const { return caret_; }
    std::size_t anchor() const { return anchor_; }
    std::size_t selectionStart() const { return caret_ < anchor_ ? caret_ : anchor_; }
    std::size_t selectionEnd() const { return caret_ < anchor_ ? anchor_ : caret_; }
    bool hasSelection() const { return caret_ != anchor_; }
    std::string selectedText() const { return text_.substr(selectionStart(), selectionEnd() - selectionStart()); }

    // Replaces the selection (or inserts at the caret); true when the text changed. What does
    // not fit under the limit is left out.
    bool insert(const std::string& utf8);
    // Backspace and Delete: the selection, else the character before or after the caret.
    bool deleteBackward();
    bool deleteForward();

    // Caret moves by a character or to an end; extend keeps the anchor (Shift), otherwise a
    // selection collapses to its side in the direction of the move.
    void moveLeft(bool extend);
    void moveRight(bool extend);
    void moveHome(bool extend);
    void moveEnd(bool extend);
    // The caret at byte offset (moved back to a character boundary).
    void placeCaret(std::size_t offset, bool extend);
    void selectAll();
    // Selects the word around offset: a run of letters and digits (any non-ASCII character
    // counts as a letter), or a run of the other characters.
    void selectWordAt(std::size_t offset);

private:
    std::size_t previousBoundary(std::size_t offset) const;
    std::size_t nextBoundary(std::size_t offset) const;

    std::string text_;
    std::size_t caret_ = 0;
    std::size_t anchor_ = 0;
    std::size_t maxBytes_;
};

} // namespace x11
} // namespace platform
