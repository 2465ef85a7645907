// The X text field's editing without a display: whole characters, selections, words and the
// byte limit cut at a character boundary.

#include "TextEditing.h"

#include <gtest/gtest.h>

#include <functional>

using platform::x11::TextEditing;

// Offsets are bytes, so deleting backward from the end of "aş" (3 bytes) removes both bytes of ş
// and leaves "a" with the caret at 1.
TEST(X11TextEditing, KeysEditWholeCharacters)
{
    struct Case {
        const char* name;
        const char* start;   // the caret at its end
        std::function<void(TextEditing&)> keys;
        const char* text;
        std::size_t selectionStart, selectionEnd;
    };
    // "Maksum " takes 7 bytes, so offset 8 lies inside ğ, and the word "ğüş" spans bytes 7 to 13.
    // Offset 2 of "aş" falls inside ş, which starts at 1.
    const Case cases[] = {
        {"Backspace after a two-byte letter", "aş", [](TextEditing& e) { e.deleteBackward(); }, "a", 1, 1},
        {"Backspace at the start", "ab", [](TextEditing& e) { e.moveHome(false); e.deleteBackward(); }, "ab", 0, 0},
        {"Delete before a two-byte letter", "ğx", [](TextEditing& e) { e.moveHome(false); e.deleteForward(); }, "x",
         0, 0},
        {"Left over a two-byte letter, then typing", "aü", [](TextEditing& e) { e.moveLeft(false); e.insert("b"); },
         "abü", 2, 2},
        {"Shift-Left selects a character, typing replaces it", "xyş",
         [](TextEditing& e) { e.moveLeft(true); e.insert("é"); }, "xyé", 4, 4},
        {"Shift-Home selects to the start", "abc", [](TextEditing& e) { e.moveHome(true); }, "abc", 0, 3},
        {"Left collapses a selection to its start", "abc",
         [](TextEditing& e) { e.moveHome(true); e.moveLeft(false); }, "abc", 0, 0},
        {"Right collapses a selection to its end", "abc",
         [](TextEditing& e) { e.moveHome(false); e.moveRight(true); e.moveRight(true); e.moveRight(false); }, "abc",
         2, 2},
        {"Backspace takes the selection", "abcd",
         [](TextEditing& e) { e.moveLeft(false); e.moveLeft(true); e.moveLeft(true); e.deleteBackward(); }, "ad", 1,
         1},
        {"select all and type", "old", [](TextEditing& e) { e.selectAll(); e.insert("new"); }, "new", 3, 3},
        {"a caret placed inside a character goes to its start", "aş",
         [](TextEditing& e) { e.placeCaret(2, false); }, "aş", 1, 1},
        {"double click in a word", "Maksum ğüş 42", [](TextEditing& e) { e.selectWordAt(8); }, "Maksum ğüş 42", 7,
         13},
        {"double click on the space", "ab  cd", [](TextEditing& e) { e.selectWordAt(2); }, "ab  cd", 2, 4},
        {"double click at the end", "ab cd", [](TextEditing& e) { e.selectWordAt(5); }, "ab cd", 3, 5},
    };
    for (const Case& c : cases) {
        // All cases run in one test, so the trace names the case that failed.
        SCOPED_TRACE(c.name);
        // A fresh field for each case, so no text or selection carries over.
        TextEditing e(255);
        e.setText(c.start);
        c.keys(e);
        EXPECT_EQ(e.text(), c.text);
        EXPECT_EQ(e.selectionStart(), c.selectionStart);
        EXPECT_EQ(e.selectionEnd(), c.selectionEnd);
    }
}

TEST(X11TextEditing, TextStopsAtTheLimitOnACharacterBoundary)
{
    TextEditing e(255);
    // 150 two-byte letters make 300 bytes. Only whole letters are kept, so the field stops at 127
    // of them.
    for (int i = 0; i < 150; ++i)
        e.insert("ş");   // 300 bytes typed
    EXPECT_EQ(e.text().size(), 254u) << "127 whole letters; the 128th would pass 255 bytes";
    // One byte is free, so only "a" fits. insert still answers true because it took something.
    EXPECT_TRUE(e.insert("ab"));
    EXPECT_EQ(e.text().size(), 255u) << "what fits of a longer insertion";
    EXPECT_EQ(e.text().back(), 'a');
    EXPECT_FALSE(e.insert("b")) << "a full field takes nothing more";
    // The first delete removes 'a' and the second a whole ş, leaving 252 bytes, so "abc" fills the
    // field to exactly 255.
    e.deleteBackward();
    e.deleteBackward();
    EXPECT_TRUE(e.insert("abc"));
    EXPECT_EQ(e.text().size(), 255u);
    EXPECT_EQ(e.text().substr(252), "abc");

    // setText is cut to the limit too.
    e.setText(std::string(300, 'x'));
    EXPECT_EQ(e.text().size(), 255u);
    // 0xFF never occurs in UTF-8, so it is replaced by the three-byte replacement character.
    e.setText("a\xff");
    EXPECT_EQ(e.text(), "a\xEF\xBF\xBD") << "malformed bytes show as U+FFFD";
}
