#pragma once
// Measurements on sample blocks for the stream tests.
#include "Int24.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace signalcheck {

// Frequency in Hz from the rising and falling zero crossings (linearly interpolated) of
// samples[begin, end), skipping the outer tenth at each side where filters settle.
inline double zeroCrossingFrequency(const bn::Int24* samples, std::size_t count, double sampleRate)
{
    const std::size_t begin = count / 10;
    const std::size_t end = count - count / 10;
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (std::size_t i = begin + 1; i < end; ++i) {
        const double a = samples[i - 1].toInt();
        const double b = samples[i].toInt();
        if ((a < 0) != (b < 0)) {
            const double at = static_cast<double>(i - 1) + a / (a - b);
            if (first < 0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0.0;
    return (crossings - 1) / 2.0 / ((last - first) / sampleRate);
}

inline std::vector<bn::Int24> sine(double frequency, double sampleRate, std::size_t frames, double amplitude)
{
    std::vector<bn::Int24> out(frames);
    for (std::size_t i = 0; i < frames; ++i)
        out[i] = bn::Int24::fromInt(
            static_cast<int32_t>(std::lround(amplitude * std::sin(2 * M_PI * frequency * i / sampleRate))));
    return out;
}

}  // namespace signalcheck
