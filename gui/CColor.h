#pragma once

#include <cstdint>

namespace GUI {

// Four bytes in this order; alpha 255 is opaque. As one 32-bit word (how it is passed by value)
// red is the lowest byte and alpha the highest.
struct CColor {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    std::uint8_t alpha;
};
static_assert(sizeof(CColor) == 4, "CColor travels as one 32-bit word");

inline bool operator==(const CColor& a, const CColor& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}
inline bool operator!=(const CColor& a, const CColor& b) { return !(a == b); }

} // namespace GUI
