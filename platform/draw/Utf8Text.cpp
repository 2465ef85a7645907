/*
 * Walks UTF-8 text one sequence at a time with a single decoder that gives each well-formed
 * sequence's byte length, or 0. Validating, replacing malformed bytes and finding a safe cut all
 * share it.
 */
#include "Utf8Text.h"

#include <cstring>

namespace platform {
namespace draw {

namespace {

// The byte count of the well-formed sequence at p (of the available bytes left), else 0.
std::size_t sequenceLength(const unsigned char* p, std::size_t available)
{
    if (available == 0)
        return 0;
    const unsigned char lead = *p;
    std::size_t extra;
    unsigned long code;
    // Leads 0x80 to 0xC1 and 0xF5 upward fall to the last branch: these are continuation bytes,
    // the always-overlong two-byte leads, and leads above U+10FFFF.
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        code = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence needs extra + 1 bytes, so extra equal to the bytes left already runs short.
    if (extra >= available)
        return 0;
    for (std::size_t i = 1; i <= extra; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    const unsigned long smallest[] = {0, 0x80, 0x800, 0x10000};
    // E2 82 AC decodes to 0x20AC, above the three-byte floor 0x800, so its length is 3. E0 80 80
    // decodes to 0 and is refused as overlong, and ED A0 80 is refused as the surrogate 0xD800.
    if (code < smallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return extra + 1;
}

} // namespace

bool isValidUtf8(const char* text)
{
    if (!text)
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const std::size_t n = sequenceLength(p, left);
        if (n == 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

std::string replaceMalformedUtf8(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t left = text.size();
    while (left > 0) {
        std::size_t n = sequenceLength(p, left);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            // Only one byte is skipped, so each bad byte gets its own U+FFFD and a good sequence
            // right after it survives.
            n = 1;
        } else {
            out.append(reinterpret_cast<const char*>(p), n);
        }
        p += n;
        left -= n;
    }
    return out;
}

std::size_t utf8PrefixLength(const char* text, std::size_t maxBytes)
{
    if (!text)
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const std::size_t length = std::strlen(text);
    std::size_t kept = 0;
    while (kept < length) {
        std::size_t n = sequenceLength(p + kept, length - kept);
        if (n == 0)
            n = 1;   // a malformed byte stands for itself
        // With C3 A9 61 and maxBytes 1, the two-byte character does not fit, so the answer is 0.
        if (kept + n > maxBytes)
            break;
        kept += n;
    }
    return kept;
}

} // namespace draw
} // namespace platform
