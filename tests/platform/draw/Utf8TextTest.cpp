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
