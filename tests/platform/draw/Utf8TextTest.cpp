/*
 * Checks the UTF-8 helpers: validation of whole strings, replacement of malformed bytes, and
 * prefix lengths that never end inside a character. Null input is treated as invalid for
 * validation and as length 0 for prefixes.
 */
#include "Utf8Text.h"

#include <gtest/gtest.h>

using platform::draw::isValidUtf8;

TEST(Utf8Text, AcceptsWellFormedAndRefusesMalformedText)
{
    struct Case {
        const char* label;
        const char* text;
        bool valid;
    };
    // The cases cover overlong forms, a surrogate, a code point above U+10FFFF, a sequence cut
    // short, and a lone Latin-1 byte, all of which must be refused.
    const Case cases[] = {
        {"null", nullptr, false},
        {"empty", "", true},
        {"ascii", "Maksum 4/4", true},
        {"degree sign", "20\xC2\xB0", true},
        {"three bytes", "\xE2\x82\xAC", true},
        {"four bytes", "\xF0\x9F\x8E\xB5", true},
        {"lone continuation", "a\x80", false},
        {"cut short before the end", "\xC3", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"latin-1 byte", "caf\xE9", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(isValidUtf8(c.text), c.valid);
    }
}

TEST(Utf8Text, ReplacesEachMalformedByteWithTheReplacementCharacter)
{
    struct Case {
        std::string text;
        std::string shown;
    };
    // Each malformed byte becomes EF BF BD: two leftover bytes give two replacements, and the
    // three surrogate bytes give three.
    const Case cases[] = {
        {"plain", "plain"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
        {"\xC3", "\xEF\xBF\xBD"},                          // cut short at the end
        {"\xE2\x82" "x", "\xEF\xBF\xBD\xEF\xBF\xBD" "x"},  // cut short inside
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},   // a surrogate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::draw::replaceMalformedUtf8(c.text), c.shown);
        // Whatever the input, the replaced text must pass validation.
        EXPECT_TRUE(isValidUtf8(platform::draw::replaceMalformedUtf8(c.text).c_str()));
    }
}

TEST(Utf8Text, PrefixNeverSplitsACharacter)
{
    using platform::draw::utf8PrefixLength;
    // A limit of 4 falls inside the two-byte é that starts at byte 3, so the prefix stops at 3; a
    // limit of 5 takes the whole é.
    EXPECT_EQ(utf8PrefixLength("abc\xC3\xA9" "d", 4), 3u);
    EXPECT_EQ(utf8PrefixLength("abc\xC3\xA9" "d", 5), 5u);
    // A limit of 7 falls inside the second four-byte character, so only the first, 4 bytes long,
    // fits.
    EXPECT_EQ(utf8PrefixLength("\xF0\x9F\x8E\xB5\xF0\x9F\x8E\xB5", 7), 4u);
    EXPECT_EQ(utf8PrefixLength("ab", 10), 2u);
    // A malformed byte counts as a character of its own, so it is kept in the prefix.
    EXPECT_EQ(utf8PrefixLength("a\xFF" "b", 2), 2u);
    EXPECT_EQ(utf8PrefixLength(nullptr, 10), 0u);
}
