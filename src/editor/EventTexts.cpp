/*
 * Turns a number into label text: tiny nonzero values go through fixed notation, all others
 * through lexical_cast, and the text is then cut and given its unit.
 */
#include "EventTexts.h"

#include <boost/lexical_cast.hpp>

#include <cmath>
#include <cstdio>

namespace {

constexpr std::size_t shownCharacters = 5;
constexpr double smallestPlainValue = 1e-4;

} // namespace

std::string eventText(double value, const char* unit)
{
    std::string text;
    if (value != 0.0 && std::fabs(value) < smallestPlainValue) {
        char fixed[64];
        std::snprintf(fixed, sizeof fixed, "%.6f", value);
        text = fixed;
    } else {
        text = boost::lexical_cast<std::string>(value);
    }
    return text.substr(0, shownCharacters) + unit;
}
