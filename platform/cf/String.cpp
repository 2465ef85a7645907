/*
 * Stores text as UTF-16 units and converts it at the edges: UTF-8 and Mac Roman bytes come in
 * through the create functions and go out through getCString and utf8, by way of the decodeUtf8,
 * appendUtf8 and encodeUtf8 helpers. Each caller of the UTF-8 helpers chooses whether they stop at
 * the first ill-formed sequence or unpaired surrogate or put U+FFFD in its place. Trimming,
 * splitting and comparison build new values or answers from units_ and never change it. Comparison
 * can fold case through a C.UTF-8 locale made once per process, and can read runs of digits as
 * numbers.
 */
#include "String.h"

#include "Collections.h"
#include "MacRoman.h"

#include <cstring>
#include <cwctype>
#include <locale.h>
#include <vector>

namespace platform {
namespace cf {

namespace {

constexpr char16_t replacementCharacter = 0xFFFD;

// Decodes UTF-8; false on the first ill-formed sequence unless replaceInvalid, which puts one
// U+FFFD for it and goes on after its first byte. Overlong forms, surrogates and code points past
// U+10FFFF are ill formed.
bool decodeUtf8(const unsigned char* bytes, std::size_t length, bool replaceInvalid, std::u16string& out)
{
    std::size_t i = 0;
    while (i < length) {
        const unsigned char lead = bytes[i];
        char32_t code = 0;
        std::size_t extra = 0;
        char32_t minimum = 0;
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        // The lead byte's top bits give the sequence length: 110xxxxx has one continuation byte,
        // 1110xxxx two, 11110xxx three; a stray continuation byte or a lead of 0xF8 and above
        // leaves extra at zero and so fails below.
        if ((lead & 0xE0) == 0xC0) {
            code = lead & 0x1F;
            extra = 1;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            code = lead & 0x0F;
            extra = 2;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            code = lead & 0x07;
            extra = 3;
            minimum = 0x10000;
        }
        // Every continuation byte must lie inside the input: with the lead at i and extra 2, bytes
        // i+1 and i+2 need i+2 < length.
        bool good = extra > 0 && i + extra < length;
        for (std::size_t k = 1; good && k <= extra; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80)
                good = false;
            else
                code = (code << 6) | (bytes[i + k] & 0x3F);
        }
        // minimum rejects overlong forms: C0 80 decodes to 0 from a two-byte lead, which is below
        // 0x80.
        if (good && (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)))
            good = false;
        if (!good) {
            if (!replaceInvalid)
                return false;
            out.push_back(replacementCharacter);
            // Resuming after the lead byte alone means each continuation byte of a broken sequence
            // then earns its own U+FFFD: a cut-short E2 82 gives two.
            ++i;
            continue;
        }
        // Code points above the BMP become a surrogate pair: U+1F600 minus 0x10000 is 0xF600,
        // giving 0xD83D and 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(char16_t(0xD800 + (code >> 10)));
            out.push_back(char16_t(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(char16_t(code));
        }
        i += extra + 1;
    }
    return true;
}

void appendUtf8(char32_t code, std::string& out)
{
    if (code < 0x80) {
        out.push_back(char(code));
    } else if (code < 0x800) {
        out.push_back(char(0xC0 | (code >> 6)));
        out.push_back(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(char(0xE0 | (code >> 12)));
        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (code >> 18)));
        out.push_back(char(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    }
}

// False at an unpaired surrogate unless replaceInvalid, which writes U+FFFD for it.
bool encodeUtf8(const std::u16string& units, bool replaceInvalid, std::string& out)
{
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        // A high surrogate followed by a low one joins into one code point, and the loop skips the
        // low unit it consumed.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            appendUtf8(0x10000 + ((char32_t(unit) - 0xD800) << 10) + (units[i + 1] - 0xDC00), out);
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            if (!replaceInvalid)
                return false;
            appendUtf8(replacementCharacter, out);
        } else {
            appendUtf8(unit, out);
        }
    }
    return true;
}

bool isTrimmed(char16_t unit)
{
    return unit == u' ' || unit == u'\t';
}

// Case folding by the C.UTF-8 locale's lower-case map, which does not depend on the user's
// locale. Units of surrogate pairs are left as they are.
char16_t folded(char16_t unit)
{
    if (unit < 0x80)
        return (unit >= u'A' && unit <= u'Z') ? char16_t(unit + 32) : unit;
    // Made on first use, once per process; if C.UTF-8 cannot be made, non-ASCII units compare
    // unchanged.
    static const locale_t utf8Locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    if (utf8Locale == locale_t(0) || (unit >= 0xD800 && unit <= 0xDFFF))
        return unit;
    const wint_t lower = towlower_l(wint_t(unit), utf8Locale);
    // A lower-case form outside the BMP cannot fit in one unit, so the unit stays as it is.
    return lower <= 0xFFFF ? char16_t(lower) : unit;
}

bool isDigit(char16_t unit)
{
    return unit >= u'0' && unit <= u'9';
}

} // namespace

String* String::create(const char* text, Encoding encoding)
{
    if (text == nullptr)
        return nullptr;
    const std::size_t length = std::strlen(text);
    // No replacement here, so ill-formed UTF-8 makes the answer null.
    if (encoding == Encoding::Utf8)
        return createWithUtf8(text, length, false);
    std::u16string units;
    units.reserve(length);
    // Mac Roman maps each byte to exactly one unit, so the string has strlen(text) units.
    for (std::size_t i = 0; i < length; ++i)
        units.push_back(macRomanToUnit(static_cast<unsigned char>(text[i])));
    return new String(std::move(units));
}

String* String::createWithUtf8(const char* bytes, std::size_t length, bool replaceInvalid)
{
    std::u16string units;
    // With length zero, bytes is not read and the result is an empty string.
    if (length > 0 && !decodeUtf8(reinterpret_cast<const unsigned char*>(bytes), length, replaceInvalid, units))
        return nullptr;
    return new String(std::move(units));
}

String* String::createWithUnits(const char16_t* units, std::size_t count)
{
    // units is not read when count is zero.
    return new String(count > 0 ? std::u16string(units, count) : std::u16string());
}

String* String::createWithUnits(std::u16string units)
{
    return new String(std::move(units));
}

bool String::getCString(char* buffer, std::size_t capacity, Encoding encoding) const
{
    // The whole text is converted before buffer is touched, so a failure leaves buffer as it was.
    std::string bytes;
    if (encoding == Encoding::Utf8) {
        if (!encodeUtf8(units_, false, bytes))
            return false;
    } else {
        bytes.reserve(units_.size());
        for (char16_t unit : units_) {
            unsigned char byte = 0;
            if (!unitToMacRoman(unit, &byte))
                return false;
            bytes.push_back(char(byte));
        }
    }
    // The terminating zero needs room too: "abc" needs a capacity of at least 4.
    if (buffer == nullptr || bytes.size() + 1 > capacity)
        return false;
    std::memcpy(buffer, bytes.c_str(), bytes.size() + 1);
    return true;
}

std::string String::utf8() const
{
    std::string bytes;
    // With replaceInvalid set, encodeUtf8 cannot fail, so its answer is not checked.
    encodeUtf8(units_, true, bytes);
    return bytes;
}

String* String::createTrimmed() const
{
    std::size_t begin = 0;
    std::size_t end = units_.size();
    // A string of only spaces and tabs ends with begin equal to end and gives an empty string.
    while (begin < end && isTrimmed(units_[begin]))
        ++begin;
    while (end > begin && isTrimmed(units_[end - 1]))
        --end;
    return new String(units_.substr(begin, end - begin));
}

Array* String::createSplit(char16_t separator) const
{
    Array* pieces = Array::create();
    std::size_t start = 0;
    for (;;) {
        // An empty string, or one ending in the separator, still yields a final empty piece: "a:"
        // gives "a" and "".
        const std::size_t end = units_.find(separator, start);
        // The Ref drops the reference that new hands out at the end of each loop step, after
        // append.
        Ref<String> piece(new String(units_.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start)));
        pieces->append(piece.get());
        if (end == std::u16string::npos)
            break;
        start = end + 1;
    }
    return pieces;
}

int String::compare(const String& other, unsigned options) const
{
    const std::u16string& a = units_;
    const std::u16string& b = other.units_;
    const bool fold = (options & compareCaseInsensitive) != 0;
    const bool numeric = (options & compareNumerically) != 0;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        // Numeric mode takes over only where both sides stand at a digit; elsewhere units compare
        // one by one.
        if (numeric && isDigit(a[i]) && isDigit(b[j])) {
            // Compare the digit runs by value: without leading zeros the longer run is larger,
            // runs of one length compare digit by digit.
            std::size_t endA = i;
            std::size_t endB = j;
            while (endA < a.size() && isDigit(a[endA]))
                ++endA;
            while (endB < b.size() && isDigit(b[endB]))
                ++endB;
            // Leading zeros are skipped but the last digit of a run is kept, so "00" reduces to
            // "0", and "007" and "7" compare equal here.
            while (i + 1 < endA && a[i] == u'0')
                ++i;
            while (j + 1 < endB && b[j] == u'0')
                ++j;
            // Example: "file10" and "file9" reach the runs "10" and "9"; two digits against one
            // gives 1.
            if (endA - i != endB - j)
                return endA - i < endB - j ? -1 : 1;
            for (; i < endA; ++i, ++j) {
                if (a[i] != b[j])
                    return a[i] < b[j] ? -1 : 1;
            }
            // Runs of equal length leave i at endA and j at endB, so scanning resumes after both
            // runs.
            continue;
        }
        const char16_t x = fold ? folded(a[i]) : a[i];
        const char16_t y = fold ? folded(b[j]) : b[j];
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    // When one string is a prefix of the other, the shorter one sorts first.
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

} // namespace cf
} // namespace platform
