/*
 * Checks the helpers for control values, length-prefixed strings, line fitting, stem formats and
 * the Option key against fixed expectations. Two local helpers move std::string data into and out
 * of buffers whose first byte is the length. The Option key test changes MacCore's shared input
 * state, so it resets that state before and after.
 */
#include "DAEError.h"
#include "LibHelpers.h"
#include "MacCore.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// Reads p[0] as the length and takes that many bytes after it, so no terminator is needed.
std::string text(ConstPString p)
{
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// The value must be at most 255 bytes, since the length is one byte, and p must have room for it
// after the length byte.
void set(PString p, const std::string& value)
{
    p[0] = uint8_t(value.size());
    std::copy(value.begin(), value.end(), p + 1);
}

TEST(RtasHelpers, ControlValues)
{
    struct Case {
        const char* what;
        int32_t got;
        int32_t expected;
    };
    // The cases together show that the full signed range spans the scale: the minimum maps to the
    // low end and the maximum to the high end. A half-way double maps to 0. Values outside the
    // scale clamp to a limit, even for a reversed range like (1, 0).
    const Case cases[] = {
        {"ControlValueToIndex(min, 0, 10)", ControlValueToIndex(INT32_MIN, 0, 10), 0},
        {"ControlValueToIndex(max, 0, 10)", ControlValueToIndex(INT32_MAX, 0, 10), 10},
        {"IndexToControlValue(12, 0, 10), clamped", IndexToControlValue(12, 0, 10), INT32_MAX},
        {"IndexToControlValue(1, 0, 2), -0.5 truncated", IndexToControlValue(1, 0, 2), 0},
        {"IndexToControlValue(0, 0, 1)", IndexToControlValue(0, 0, 1), INT32_MIN},
        {"DoubleToControlValue(0.5, 0, 1)", DoubleToControlValue(0.5, 0.0, 1.0), 0},
        {"DoubleToControlValue(2, 1, 0), clamped either way", DoubleToControlValue(2.0, 1.0, 0.0), INT32_MIN},
        {"DoubleToControlValue(-1, 0, 1)", DoubleToControlValue(-1.0, 0.0, 1.0), INT32_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.got, c.expected);
    }
    EXPECT_DOUBLE_EQ(ControlValueToDouble(INT32_MAX, 20.0, 320.0), 320.0);
    EXPECT_DOUBLE_EQ(ControlValueToDouble(INT32_MIN, 20.0, 320.0), 20.0);
}

TEST(RtasHelpers, LengthPrefixedStrings)
{
    unsigned char a[256], b[256];
    a[0] = 0;
    // The third argument is a minimum width: 7 at width 3 gives "007", and width 0 leaves "-12" as
    // it is.
    NumToPStringPadded(7, a, 3);
    EXPECT_EQ(text(a), "007");
    a[0] = 0;
    NumToPStringPadded(-12, a, 0);
    EXPECT_EQ(text(a), "-12");

    set(a, "abc");
    set(b, "xyz");
    // The first argument caps the result's length: "xyz" plus "abc" capped at 5 takes only "ab"
    // from the source.
    PStringAppend(5, a, b);
    EXPECT_EQ(text(b), "xyzab");
    PStringAppend(2, a, b);  // already past the limit: nothing
    EXPECT_EQ(text(b), "xyzab");

    set(a, std::string(70, 'q'));
    // 70 bytes in gives 63 out, because the copy keeps at most 63 characters; shorter strings are
    // copied whole.
    PStringCopyMax64(a, b);
    EXPECT_EQ(text(b), std::string(63, 'q'));
    set(a, "short");
    PStringCopyMax64(a, b);
    EXPECT_EQ(text(b), "short");

    // Two null pointers count as equal and one null as unequal; the comparison is case-sensitive
    // ("short" against "shorT").
    EXPECT_TRUE(PStringEqual(nullptr, nullptr));
    EXPECT_FALSE(PStringEqual(a, nullptr));
    set(b, "shorT");
    EXPECT_FALSE(PStringEqual(a, b));
    PStringCopy(a, b);
    EXPECT_TRUE(PStringEqual(a, b));
}

TEST(RtasHelpers, FitLineToLength)
{
    const char* name = "BrennicRitmovaDrum\nBRD";  // 18 and 3 characters
    char out[64];
    // Picks a line of the newline-separated name that fits: with 8 only "BRD" (3) fits, and with
    // 31 the 18-character first line wins.
    FitLineToLength(out, name, 8);
    EXPECT_STREQ(out, "BRD");
    FitLineToLength(out, name, 31);
    EXPECT_STREQ(out, "BrennicRitmovaDrum");
    FitLineToLength(out, name, 2);
    EXPECT_STREQ(out, "BR");  // no line fits: the last one, cut
    FitLineToLength(out, nullptr, 8);
    EXPECT_STREQ(out, "");
}

TEST(RtasHelpers, StemFormats)
{
    const int32_t channels[13] = {1, 2, 3, 4, 4, 5, 6, 6, 7, 7, 8, 7, 8};
    for (int32_t format = 0; format <= 12; ++format)
        EXPECT_EQ(GetNumChannelsOfStemFormat(format), channels[format]) << format;
    for (int32_t format : {13, -1}) {
        try {
            // Formats outside 0..12 must throw CDAEError with code -7401; reaching FAIL means
            // nothing was thrown.
            GetNumChannelsOfStemFormat(format);
            FAIL() << format;
        } catch (const CDAEError& error) {
            EXPECT_EQ(error.code, -7401);
        }
    }
}

TEST(RtasHelpers, OptionKey)
{
    MacCoreResetInput();
    EXPECT_FALSE(IsOptionKeyDown());
    // Key 58 down must make IsOptionKeyDown true, and key 59 alone must not.
    MacCoreSetKeyDown(58, 1);
    EXPECT_TRUE(IsOptionKeyDown());
    MacCoreSetKeyDown(58, 0);
    MacCoreSetKeyDown(59, 1);
    EXPECT_FALSE(IsOptionKeyDown());
    MacCoreResetInput();
}

} // namespace
