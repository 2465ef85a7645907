/*
 * Converts a Number between its integer and float forms, reporting whether each conversion is
 * exact, and compares the two forms through floatToInt64.
 */
#include "Number.h"

#include <cmath>
#include <limits>

namespace platform {
namespace cf {

namespace {

// 2^63 as a double: the first value past the 64-bit integers.
constexpr double twoTo63 = 9223372036854775808.0;

// Truncates toward zero and returns true only when the result converts back exactly: 1.5 gives 1
// and false. NaN gives 0; values from 2^63 up, or below -2^63, clamp to the int64 limits; all of
// these return false.
bool floatToInt64(double value, std::int64_t* out)
{
    if (std::isnan(value)) {
        *out = 0;
        return false;
    }
    if (value >= twoTo63) {
        *out = std::numeric_limits<std::int64_t>::max();
        return false;
    }
    if (value < -twoTo63) {
        *out = std::numeric_limits<std::int64_t>::min();
        return false;
    }
    *out = static_cast<std::int64_t>(value);
    return double(*out) == value;
}

} // namespace

bool Number::getInt64(std::int64_t* value) const
{
    if (!isFloat_) {
        *value = integer_;
        return true;
    }
    return floatToInt64(float_, value);
}

bool Number::getInt32(std::int32_t* value) const
{
    // The int64 result is then clamped to the int32 range: 3e9 stores 2147483647 and returns
    // false.
    std::int64_t wide = 0;
    const bool exact = getInt64(&wide);
    constexpr std::int64_t low = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t high = std::numeric_limits<std::int32_t>::max();
    *value = static_cast<std::int32_t>(wide < low ? low : wide > high ? high : wide);
    return exact && wide >= low && wide <= high;
}

bool Number::getFloat64(double* value) const
{
    if (isFloat_) {
        *value = float_;
        return true;
    }
    *value = static_cast<double>(integer_);
    // Exact only if the double converts back to the same integer: 2^53+1 becomes 2^53 and returns
    // false.
    std::int64_t back = 0;
    return floatToInt64(*value, &back) && back == integer_;
}

bool Number::sameValue(const Number& other) const
{
    if (!isFloat_ && !other.isFloat_)
        return integer_ == other.integer_;
    if (isFloat_ && other.isFloat_)
        return float_ == other.float_ || (std::isnan(float_) && std::isnan(other.float_));
    const Number& integer = isFloat_ ? other : *this;
    const Number& real = isFloat_ ? *this : other;
    std::int64_t asInteger = 0;
    return floatToInt64(real.float_, &asInteger) && asInteger == integer.integer_;
}

} // namespace cf
} // namespace platform
