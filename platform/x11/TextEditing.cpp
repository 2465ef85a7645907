/*
 * Keeps the caret and the anchor as byte offsets into UTF-8 text and moves them by code points,
 * found by skipping continuation bytes. Every edit goes through insert, which replaces the span
 * between the caret and the anchor with text cut to the byte limit. The deletes first stretch the
 * anchor over one character and then insert nothing.
 */
#include "TextEditing.h"

#include "Utf8Text.h"

#include <algorithm>
#include <cctype>

namespace platform {
namespace x11 {

namespace {

bool isContinuation(char c)
{
    // Continuation bytes are 0x80 to 0xBF (10xxxxxx).
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Letters and digits make words; a byte of a multi-byte character counts as a letter.
bool isWordByte(char c)
{
    const auto b = static_cast<unsigned char>(c);
    // The underscore also joins words.
    return b >= 0x80 || std::isalnum(b) || c == '_';
}

} // namespace

void TextEditing::setText(const std::string& utf8)
{
    const std::string clean = draw::replaceMalformedUtf8(utf8);
    // The text is cut to at most maxBytes_ bytes by utf8PrefixLength, after malformed bytes are
    // replaced.
    text_ = clean.substr(0, draw::utf8PrefixLength(clean.c_str(), maxBytes_));
    caret_ = anchor_ = text_.size();
}

bool TextEditing::insert(const std::string& utf8)
{
    const std::string clean = draw::replaceMalformedUtf8(utf8);
    const std::size_t start = selectionStart();
    const std::size_t end = selectionEnd();
    // The room is the limit less the bytes that remain once the selection is removed. Example:
    // limit 10, text 8, selection 3 gives room 5. This stays non-negative because the text never
    // exceeds the limit.
    const std::size_t room = maxBytes_ - (text_.size() - (end - start));
    const std::string fitting = clean.substr(0, draw::utf8PrefixLength(clean.c_str(), room));
    // With a selection, an empty insertion still deletes it and counts as a change.
    if (fitting.empty() && start == end)
        return false;
    text_.replace(start, end - start, fitting);
    caret_ = anchor_ = start + fitting.size();
    return true;
}

bool TextEditing::deleteBackward()
{
    if (!hasSelection()) {
        if (caret_ == 0)
            return false;
        // The anchor goes back one character so that the empty insert removes it. Example: in "aé"
        // with the caret at 3, the anchor moves to 1 and both bytes of é go.
        anchor_ = previousBoundary(caret_);
    }
    return insert({});
}

bool TextEditing::deleteForward()
{
    if (!hasSelection()) {
        if (caret_ >= text_.size())
            return false;
        anchor_ = nextBoundary(caret_);
    }
    return insert({});
}

void TextEditing::moveLeft(bool extend)
{
    // A plain Left over a selection only collapses it to its start, without moving a further
    // character.
    if (!extend && hasSelection()) {
        caret_ = anchor_ = selectionStart();
        return;
    }
    caret_ = previousBoundary(caret_);
    if (!extend)
        anchor_ = caret_;
}

void TextEditing::moveRight(bool extend)
{
    if (!extend && hasSelection()) {
        caret_ = anchor_ = selectionEnd();
        return;
    }
    caret_ = nextBoundary(caret_);
    if (!extend)
        anchor_ = caret_;
}

void TextEditing::moveHome(bool extend)
{
    placeCaret(0, extend);
}

void TextEditing::moveEnd(bool extend)
{
    placeCaret(text_.size(), extend);
}

void TextEditing::placeCaret(std::size_t offset, bool extend)
{
    offset = std::min(offset, text_.size());
    // An offset inside a multi-byte character moves back to that character's lead byte; 0 and the
    // end are already boundaries.
    while (offset > 0 && offset < text_.size() && isContinuation(text_[offset]))
        --offset;
    caret_ = offset;
    if (!extend)
        anchor_ = caret_;
}

void TextEditing::selectAll()
{
    anchor_ = 0;
    caret_ = text_.size();
}

void TextEditing::selectWordAt(std::size_t offset)
{
    placeCaret(offset, false);
    if (text_.empty())
        return;
    // The character at the offset decides the kind of run (at the end: the one before it).
    const std::size_t at = caret_ < text_.size() ? caret_ : previousBoundary(caret_);
    const bool word = isWordByte(text_[at]);
    std::size_t start = at;
    while (start > 0) {
        const std::size_t before = previousBoundary(start);
        if (isWordByte(text_[before]) != word)
            break;
        start = before;
    }
    std::size_t end = at;
    // Example: in "foo bar" at offset 5, 'a' is a word byte, start runs back to 4 and end forward
    // to 7, so "bar" is selected. At offset 3 the space alone is selected (3 to 4).
    while (end < text_.size() && isWordByte(text_[end]) == word)
        end = nextBoundary(end);
    anchor_ = start;
    caret_ = end;
}

std::size_t TextEditing::previousBoundary(std::size_t offset) const
{
    if (offset == 0)
        return 0;
    --offset;
    // Stops at a lead or ASCII byte, or at 0.
    while (offset > 0 && isContinuation(text_[offset]))
        --offset;
    return offset;
}

std::size_t TextEditing::nextBoundary(std::size_t offset) const
{
    // At or past the end, the result is clamped to the text's length.
    if (offset >= text_.size())
        return text_.size();
    ++offset;
    while (offset < text_.size() && isContinuation(text_[offset]))
        ++offset;
    return offset;
}

} // namespace x11
} // namespace platform
