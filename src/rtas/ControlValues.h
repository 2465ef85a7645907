#pragma once
// The host's 32-bit control values and the engine's normalised parameter values. Pure
// functions; any thread.

#include <cstdint>

// -2147483648 .. 2147483647 to 0 .. 1: the value rounded to single precision, then
// (x + 2^31) / (2^32 - 1) in double, rounded to single precision.
float controlLongToFloat(std::int32_t value) noexcept;

// 0 .. 1 to -2147483648 .. 2147483647: floor(x (2^32 - 1) - 2^31 + 0.5) in double. Values above
// 1 count as 1; negative values and NaN as 0.
std::int32_t floatToControlLong(float value) noexcept;
