#pragma once
// Eight stereo limiters in mode 1 run together with vector instructions. Audio thread; no
// allocation.
//
// Per frame each limiter computes target = 1 / (|left + right| x drive + 1), then
// gain = gain + (target - gain) x (attack when gain > target, else release), then scales both
// sides by make-up, then gain. The targets do not depend on the gain: they are divided out four
// frames of a pair at a time. The gains are a chain from frame to frame, so they are stepped
// four pairs at a time instead (the targets turned from frames-of-a-pair into pairs-of-a-frame
// and the gains back). With 512-bit vectors all eight pairs are one chain, and the sums of each
// frame's pairs are divided out together. Every operation is the one the frame loop does, in its
// order, so the result is the same bit for bit.

namespace bn {
namespace dsp {

constexpr int vectorPairCount = 8;

// Per-pair settings and gain states, vectorPairCount of each; `gains` is updated.
struct PullPairs {
    const double* drive = nullptr;
    const double* makeUp = nullptr;
    const double* attack = nullptr;
    const double* release = nullptr;
    double* gains = nullptr;
    // Bit k: the buffers of pair k hold 0 in every frame. Such a pair's targets are all 1, and its
    // samples stay 0 (0 x make-up x gain), so its buffers are neither read nor written; only its
    // gain moves.
    unsigned silent = 0;
};

// Limits buffers 2k and 2k + 1 with limiter k over the first frames that this CPU's vector unit
// takes (a multiple of 4) and returns how many; the caller runs the rest frame by frame, from
// the gains left in `pairs`. Returns 0 where the vector unit is missing.
int limitPullPairs(double* const* buffers, int frames, const PullPairs& pairs) noexcept;

// For tests, before any limiting: false keeps to 256-bit vectors where the CPU has 512, so that
// both ways can be checked against the frame loop. On by default.
void useWideLimiterVectors(bool on) noexcept;
// For tests, likewise: false keeps to the frame loop even where the CPU has the vector unit
// (limitPullPairs then takes no frames), as a CPU without it runs. On by default.
void useLimiterVectorUnit(bool on) noexcept;

} // namespace dsp
} // namespace bn
