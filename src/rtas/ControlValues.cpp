/*
 * Converts between the host's signed 32-bit control values and the engine's 0..1 values by
 * shifting by 2^31 and scaling by 2^32 - 1, both in double precision.
 */
#include "ControlValues.h"

#include <cmath>

namespace {
constexpr double controlOffset = 2147483648.0; // 2^31
constexpr double controlSpan = 4294967295.0;   // 2^32 - 1
} // namespace

float controlLongToFloat(std::int32_t value) noexcept
{
    const double x = static_cast<double>(static_cast<float>(value));
    return static_cast<float>((x + controlOffset) / controlSpan);
}

std::int32_t floatToControlLong(float value) noexcept
{
    const float y = value > 1.0f ? 1.0f : value;
    // NaN fails y >= 0 and so maps to 0; example: 0.5 gives d 2147483647.5, then -0.5 + 0.5 floors
    // to 0.
    const double d = y >= 0.0f ? static_cast<double>(y) * controlSpan : 0.0;
    // d lies in 0 .. 2^32 - 1, so the result lies in -2^31 .. 2^31 - 1.
    return static_cast<std::int32_t>(std::floor(d - controlOffset + 0.5));
}
