/*
 * Checks the plug-in base's text formatters against a table of value, length limit and expected
 * text, then checks the float formatter's length and rounding near carry boundaries, then checks
 * how copyText treats null and negative sizes. Each buffer is filled with 'x' beforehand, so a
 * check sees both the terminating zero and any byte written past it. Values pass through float
 * before formatting, which is why 99999999 becomes 1e8 and prints "Huge!".
 */
#include "ProbePlugin.h"
#include "VstText.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

using namespace testing_vst2;

namespace {

// Picks which formatter a table row calls.
enum class Format { dB, Hz, ms, Float, Int };

struct TextCase {
    Format format;
    double value;
    int32_t maxLen;
    const char* text;
};

// Used only to label a failing row; the final return is reached only for a value outside the
// enumerators.
const char* formatName(Format f)
{
    switch (f) {
    case Format::dB: return "dB2string";
    case Format::Hz: return "Hz2string";
    case Format::ms: return "ms2string";
    case Format::Float: return "float2string";
    case Format::Int: return "int2string";
    }
    return "?";
}

// The plug-in's sample rate is the default 44100 Hz.
const TextCase textCases[] = {
    {Format::dB, 0.0, 8, "-oo"},
    {Format::dB, -1.0, 8, "-oo"},
    {Format::dB, 1.0, 8, "0.000000"},
    {Format::dB, 10.0, 8, "20.00000"},
    {Format::dB, 0.5, 8, "-6.02060"},
    {Format::Hz, 0.0, 8, "0.000000"},
    {Format::Hz, 441.0, 8, "100.0000"},
    {Format::ms, 44.1, 8, "1.000000"},
    {Format::ms, 44100.0, 8, "1000.000"},
    {Format::Float, 1.5, 8, "1.500000"},
    {Format::Float, 123.25, 8, "123.2500"},
    {Format::Float, -1.5, 8, "-1.50000"},
    {Format::Float, 0.0, 8, "0.000000"},
    {Format::Float, 0.1, 8, "0.100000"},
    {Format::Float, 2.0 / 3.0, 8, "0.666667"},
    {Format::Float, -9.999999, 8, "-10.0000"},   // rounding carries into a second integer digit
    {Format::Float, 1234567.0, 8, "1234567"},    // no room for a point and a digit
    {Format::Float, 12345678.0, 8, "12345678"},
    {Format::Float, -9999999.0, 8, "-9999999"},
    {Format::Float, 99999992.0, 8, "99999992"},  // the largest float not above 99999999
    {Format::Float, 99999999.0, 8, "Huge!"},     // is 1e8 as a float
    {Format::Float, 123456789.0, 8, "Huge!"},
    {Format::Float, -10000000.0, 8, "Huge!"},
    {Format::Float, std::numeric_limits<double>::infinity(), 8, "Huge!"},
    {Format::Float, std::numeric_limits<double>::quiet_NaN(), 8, "Huge!"},
    {Format::Float, 1.5, 4, "1.50"},              // maxLen cuts, the zero follows
    {Format::Float, 1.5, 0, ""},
    {Format::Int, -42, 8, "-42"},
    {Format::Int, 0, 8, "0"},
    {Format::Int, 99999999, 8, "99999999"},
    {Format::Int, 100000000, 8, "Huge!"},
    {Format::Int, INT_MIN, 20, "-2147483648"},
    {Format::Int, INT_MIN, 8, "-2147483"},
    {Format::Int, 12345, 3, "123"},
};

TEST(VstText, FormattersWriteTheirTextWithinMaxLen)
{
    ProbePlugin plugin(nullptr);
    for (const auto& c : textCases) {
        SCOPED_TRACE(testing::Message() << formatName(c.format) << "(" << c.value << ", maxLen " << c.maxLen << ")");
        char text[32];
        std::memset(text, 'x', sizeof text);
        // Float rows are narrowed as the formatters take them; int rows go through int32_t
        // instead, so INT_MIN stays exact.
        const auto v = static_cast<float>(c.value);
        switch (c.format) {
        case Format::dB: plugin.dB2string(v, text, c.maxLen); break;
        case Format::Hz: plugin.Hz2string(v, text, c.maxLen); break;
        case Format::ms: plugin.ms2string(v, text, c.maxLen); break;
        case Format::Float: plugin.float2string(v, text, c.maxLen); break;
        case Format::Int: plugin.int2string(static_cast<int32_t>(c.value), text, c.maxLen); break;
        }
        EXPECT_STREQ(text, c.text);
        // The byte just past the terminator must still be 'x'; for the row with maxLen 0 this is
        // text[1].
        EXPECT_EQ(text[std::strlen(c.text) + 1], 'x') << "written past the terminating zero";
    }
}

TEST(VstText, FloatTextKeepsToEightCharactersAndRoundsTheLastDigit)
{
    // Values next to every carry and sign boundary.
    const float values[] = {9.99999f, 99.99999f, 999.9999f, 9999.999f, 99999.99f, 999999.9f, 9999999.0f,
                            -0.999999f, -9.999999f, -99.9999f, -999999.9f, 0.0000004f, -0.0000004f, 3.14159265f};
    for (float value : values) {
        SCOPED_TRACE(testing::Message() << value);
        char text[32];
        // A maxLen of 31 exceeds any result, so only the formatter's own eight-character rule
        // limits the text.
        vst2::formatFloat(value, text, 31);
        EXPECT_LE(std::strlen(text), 8u) << text;
        const char* point = std::strchr(text, '.');
        const int fractionDigits = point ? static_cast<int>(std::strlen(point + 1)) : 0;
        // Off by at most half a unit of the last digit shown.
        EXPECT_LE(std::fabs(std::stod(text) - value), 0.5 * std::pow(10.0, -fractionDigits) + 1e-9) << text;
    }
}

// A negative size leaves the buffer untouched, while a null source still writes an empty string
// into a valid target, which the last check shows.
TEST(VstText, CopyTextLeavesANullOrNegativeSizedBufferAlone)
{
    char text[4] = {'x', 'x', 'x', 'x'};
    vst2::copyText(text, "abc", -1);
    EXPECT_EQ(text[0], 'x');
    vst2::copyText(nullptr, "abc", 3);
    vst2::copyText(text, nullptr, 3);
    EXPECT_STREQ(text, "");
}

} // namespace
