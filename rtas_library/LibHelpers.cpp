#include "LibHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kRange = 4294967295.0;
constexpr double kOffset = 2147483648.0;

// Clamped into the 32-bit range before the cast; NaN gives the bottom.
int32_t ToLong(double x)
{
    if (!(x >= -kOffset))
        return INT32_MIN;
    if (x > 2147483647.0)
        return INT32_MAX;
    return int32_t(x);
}

} // namespace

void FitLineToLength(char* destination, const char* text, int32_t maximum)
{
    destination[0] = 0;
    if (!text || maximum < 0)
        return;
    const char* line = text;
    for (;;) {
        const char* end = std::strchr(line, '\n');
        const size_t length = end ? size_t(end - line) : std::strlen(line);
        if (length <= size_t(maximum) || !end) {
            const size_t copied = std::min(length, size_t(maximum));
            std::memcpy(destination, line, copied);
            destination[copied] = 0;
            return;
        }
        line = end + 1;
    }
}

int32_t ControlValueToIndex(int32_t value, int32_t minimum, int32_t maximum)
{
    return ToLong(std::floor(minimum + (value + kOffset) / kRange * (double(maximum) - minimum) + 0.5));
}

int32_t IndexToControlValue(int32_t index, int32_t minimum, int32_t maximum)
{
    if (maximum == minimum)
        return INT32_MIN;
    const int32_t clamped = std::clamp(index, std::min(minimum, maximum), std::max(minimum, maximum));
    return ToLong((double(clamped) - minimum) / (double(maximum) - minimum) * kRange - kOffset);
}

double ControlValueToDouble(int32_t value, double minimum, double maximum)
{
    return minimum + (value + kOffset) / kRange * (maximum - minimum);
}

int32_t DoubleToControlValue(double x, double minimum, double maximum)
{
    x = maximum > minimum ? std::max(std::min(x, maximum), minimum) : std::min(std::max(x, maximum), minimum);
    double t = (x - minimum) / (maximum - minimum);
    if (!std::isfinite(t))
        t = 0;
    return ToLong(std::floor(-kOffset + t * kRange + 0.5));
}
