#pragma once
// The texts the plug-in interface writes into the host's buffers. Every function writes at
// most maxLen characters and a terminating zero (maxLen + 1 bytes); nothing for a null text
// or a negative maxLen. No allocation.

#include <cstdint>

namespace vst2 {

void copyText(char* text, const char* source, int32_t maxLen) noexcept;

// "Huge!" above 99999999, below -9999999 or for NaN. Otherwise at most 8 characters: a minus
// sign for negative values, the integer digits, then a point and as many fraction digits
// (rounded) as fill the 8; no point when no fraction digit fits. 1.5 -> "1.500000".
void formatFloat(float value, char* text, int32_t maxLen) noexcept;

// "Huge!" above 99999999, otherwise the decimal digits with a minus sign when negative.
void formatInt(int32_t value, char* text, int32_t maxLen) noexcept;

} // namespace vst2
