#pragma once

namespace bn {
namespace dsp {

// Level meters over the engine's output buffers, computed on the audio thread after the
// limiters and handed to the editor as kEventLevelMeter values.

// Magnitude of the loudest sample of `samples` over `frames`, in single precision;
// 0 for frames <= 0. The VST 2 engine mixes in double, the RTAS engine in single precision.
float peakMagnitude(const double* samples, int frames) noexcept;
float peakMagnitude(const float* samples, int frames) noexcept;

struct MeterPeaks {
    float left = 0.0f;  // loudest even-numbered buffer (left side of each pair)
    float right = 0.0f; // loudest odd-numbered buffer
};

// Loudest left and right peak over `pairCount` pairs: buffers 2k and 2k + 1.
MeterPeaks measurePairs(const double* const* buffers, int pairCount, int frames) noexcept;
MeterPeaks measurePairs(const float* const* buffers, int pairCount, int frames) noexcept;

// Meter value of a peak: 1 + |20 log10(peak)| / -40, so 0 dBFS gives 1, -20 dB 0.5,
// -40 dB 0, quieter peaks go negative and silence gives minus infinity. Peaks above full
// scale read below 1 as well (the meter shows distance from 0 dB).
double meterValue(float peak) noexcept;

} // namespace dsp
} // namespace bn
