#include "LevelMeter.h"

#include <cmath>

namespace bn {
namespace dsp {

namespace {

template <typename T>
float peakOf(const T* samples, int frames) noexcept
{
    T peak = T(0);
    for (int i = 0; i < frames; ++i) {
        const T m = std::fabs(samples[i]);
        if (m > peak)
            peak = m;
    }
    return static_cast<float>(peak);
}

template <typename T>
MeterPeaks peaksOf(const T* const* buffers, int pairCount, int frames) noexcept
{
    MeterPeaks peaks;
    for (int k = 0; k < pairCount; ++k) {
        const float left = peakOf(buffers[2 * k], frames);
        const float right = peakOf(buffers[2 * k + 1], frames);
        if (left > peaks.left)
            peaks.left = left;
        if (right > peaks.right)
            peaks.right = right;
    }
    return peaks;
}

} // namespace

float peakMagnitude(const double* samples, int frames) noexcept { return peakOf(samples, frames); }
float peakMagnitude(const float* samples, int frames) noexcept { return peakOf(samples, frames); }

MeterPeaks measurePairs(const double* const* buffers, int pairCount, int frames) noexcept
{
    return peaksOf(buffers, pairCount, frames);
}

MeterPeaks measurePairs(const float* const* buffers, int pairCount, int frames) noexcept
{
    return peaksOf(buffers, pairCount, frames);
}

double meterValue(float peak) noexcept
{
    // 8.68588924407959 is 20 / ln(10) as a float: the dB figure is formed in double and
    // rounded to single precision, the scaling to the meter range stays in single.
    const float db = static_cast<float>(std::log(static_cast<double>(peak)) * 8.68588924407959);
    const float value = std::fabs(db) / -40.0f + 1.0f;
    return static_cast<double>(value);
}

} // namespace dsp
} // namespace bn
