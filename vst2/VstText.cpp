#include "VstText.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace vst2 {

namespace {

constexpr int kFloatChars = 8;
constexpr char kHuge[] = "Huge!";

int digitCount(unsigned long long value) noexcept
{
    int digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

unsigned long long powerOfTen(int exponent) noexcept
{
    unsigned long long result = 1;
    while (exponent-- > 0)
        result *= 10;
    return result;
}

// Writes value as exactly `width` decimal digits (leading zeros) and returns the end.
char* appendDigits(char* out, unsigned long long value, int width) noexcept
{
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return out + width;
}

} // namespace

void copyText(char* text, const char* source, int32_t maxLen) noexcept
{
    if (!text || maxLen < 0)
        return;
    const std::size_t length = source ? strnlen(source, static_cast<std::size_t>(maxLen)) : 0;
    std::memcpy(text, source ? source : "", length);
    text[length] = '\0';
}

void formatFloat(float value, char* text, int32_t maxLen) noexcept
{
    // Compared in double: 99999999 is not a float, and 1e8f must already be too large.
    const double v = value;
    if (!(v <= 99999999.0 && v >= -9999999.0)) {
        copyText(text, kHuge, maxLen);
        return;
    }
    const bool negative = v < 0.0;
    const double magnitude = std::fabs(v);
    const int signChars = negative ? 1 : 0;

    // Fraction digits are what the 8 characters leave after sign, integer digits and point.
    // Rounding may carry into one more integer digit; then one fraction digit less fits.
    int integerDigits = digitCount(static_cast<unsigned long long>(magnitude));
    unsigned long long integerPart = 0;
    unsigned long long fractionPart = 0;
    int fractionDigits = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int room = kFloatChars - signChars - integerDigits;
        fractionDigits = room >= 2 ? room - 1 : 0;
        const unsigned long long scale = powerOfTen(fractionDigits);
        const auto scaled = static_cast<unsigned long long>(std::llround(magnitude * static_cast<double>(scale)));
        integerPart = scaled / scale;
        fractionPart = scaled % scale;
        if (digitCount(integerPart) <= integerDigits)
            break;
        integerDigits = digitCount(integerPart);
    }

    char buffer[32];  // 8 characters by construction; room to spare
    char* out = buffer;
    if (negative)
        *out++ = '-';
    out = appendDigits(out, integerPart, digitCount(integerPart));
    if (fractionDigits > 0) {
        *out++ = '.';
        out = appendDigits(out, fractionPart, fractionDigits);
    }
    *out = '\0';
    copyText(text, buffer, maxLen);
}

void formatInt(int32_t value, char* text, int32_t maxLen) noexcept
{
    if (value > 99999999) {
        copyText(text, kHuge, maxLen);
        return;
    }
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(value));
    copyText(text, buffer, maxLen);
}

} // namespace vst2
