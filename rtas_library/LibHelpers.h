#pragma once

#include <cstdint>

// Copies into destination (room for maximum + 1 characters) the first line of text of at most
// maximum characters; when no line is that short, the last line cut to maximum. Lines are
// separated by line feeds; a null text gives the empty string.
void FitLineToLength(char* destination, const char* text, int32_t maximum);

// Host control values span -2147483648 .. 2147483647 whatever the control's own range.
int32_t ControlValueToIndex(int32_t value, int32_t minimum, int32_t maximum);
int32_t IndexToControlValue(int32_t index, int32_t minimum, int32_t maximum);
double ControlValueToDouble(int32_t value, double minimum, double maximum);
int32_t DoubleToControlValue(double x, double minimum, double maximum);
