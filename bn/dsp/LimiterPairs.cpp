#include "LimiterPairs.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define BN_LIMITER_AVX2 1
#endif

namespace bn {
namespace dsp {

#ifdef BN_LIMITER_AVX2
namespace {

const bool cpuHasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

#define BN_AVX2 __attribute__((target("avx2")))

// Rows become columns: in[k] holds four frames of pair k, out[j] four pairs of frame j.
BN_AVX2 inline void transpose(const __m256d in[4], __m256d out[4]) noexcept
{
    const __m256d a0 = _mm256_unpacklo_pd(in[0], in[1]);
    const __m256d a1 = _mm256_unpackhi_pd(in[0], in[1]);
    const __m256d a2 = _mm256_unpacklo_pd(in[2], in[3]);
    const __m256d a3 = _mm256_unpackhi_pd(in[2], in[3]);
    out[0] = _mm256_permute2f128_pd(a0, a2, 0x20);
    out[1] = _mm256_permute2f128_pd(a1, a3, 0x20);
    out[2] = _mm256_permute2f128_pd(a0, a2, 0x31);
    out[3] = _mm256_permute2f128_pd(a1, a3, 0x31);
}

// Four pairs, from pair `first` on.
struct Quad {
    __m256d drive[4]; // per pair, broadcast over four frames
    __m256d makeUp[4];
    __m256d attack;   // per pair, one lane each
    __m256d release;
    __m256d gain;
    double* left[4];
    double* right[4];
};

BN_AVX2 inline Quad quadOf(double* const* buffers, const PullPairs& pairs, int first) noexcept
{
    Quad q;
    for (int k = 0; k < 4; ++k) {
        q.drive[k] = _mm256_set1_pd(pairs.drive[first + k]);
        q.makeUp[k] = _mm256_set1_pd(pairs.makeUp[first + k]);
        q.left[k] = buffers[2 * (first + k)];
        q.right[k] = buffers[2 * (first + k) + 1];
    }
    q.attack = _mm256_loadu_pd(pairs.attack + first);
    q.release = _mm256_loadu_pd(pairs.release + first);
    q.gain = _mm256_loadu_pd(pairs.gains + first);
    return q;
}

// The targets of frames i .. i + 3 of the four pairs, one vector per frame.
BN_AVX2 inline void targetsOfFour(const Quad& q, int i, __m256d frameTargets[4]) noexcept
{
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d signBit = _mm256_set1_pd(-0.0);
    __m256d targets[4];
    for (int k = 0; k < 4; ++k) {
        const __m256d sum = _mm256_add_pd(_mm256_loadu_pd(q.left[k] + i), _mm256_loadu_pd(q.right[k] + i));
        const __m256d s = _mm256_andnot_pd(signBit, sum);
        targets[k] = _mm256_div_pd(one, _mm256_add_pd(_mm256_mul_pd(s, q.drive[k]), one));
    }
    transpose(targets, frameTargets);
}

// The gains of frames i .. i + 3 from their targets, and the scaled samples.
BN_AVX2 inline void limitFour(Quad& q, int i, const __m256d frameTargets[4]) noexcept
{
    __m256d frameGains[4];
    for (int j = 0; j < 4; ++j) {
        const __m256d falling = _mm256_cmp_pd(q.gain, frameTargets[j], _CMP_GT_OQ);
        const __m256d coefficient = _mm256_blendv_pd(q.release, q.attack, falling);
        q.gain = _mm256_add_pd(q.gain, _mm256_mul_pd(_mm256_sub_pd(frameTargets[j], q.gain), coefficient));
        frameGains[j] = q.gain;
    }
    __m256d gains[4];
    transpose(frameGains, gains);
    for (int k = 0; k < 4; ++k) {
        double* left = q.left[k] + i;
        double* right = q.right[k] + i;
        _mm256_storeu_pd(left, _mm256_mul_pd(_mm256_mul_pd(_mm256_loadu_pd(left), q.makeUp[k]), gains[k]));
        _mm256_storeu_pd(right, _mm256_mul_pd(_mm256_mul_pd(_mm256_loadu_pd(right), q.makeUp[k]), gains[k]));
    }
}

BN_AVX2 int limitPullPairsAvx2(double* const* buffers, int frames, const PullPairs& pairs) noexcept
{
    // Two independent gain chains in flight, and the next four frames' divisions issued ahead of
    // the current frames' gain steps: the divider works while the chains wait on their last step.
    Quad low = quadOf(buffers, pairs, 0);
    Quad high = quadOf(buffers, pairs, 4);
    const int done = frames / 4 * 4;
    __m256d lowTargets[4], highTargets[4];
    targetsOfFour(low, 0, lowTargets);
    targetsOfFour(high, 0, highTargets);
    for (int i = 0; i < done; i += 4) {
        __m256d lowNow[4], highNow[4];
        for (int j = 0; j < 4; ++j) {
            lowNow[j] = lowTargets[j];
            highNow[j] = highTargets[j];
        }
        if (i + 4 < done) {
            targetsOfFour(low, i + 4, lowTargets);
            targetsOfFour(high, i + 4, highTargets);
        }
        limitFour(low, i, lowNow);
        limitFour(high, i, highNow);
    }
    _mm256_storeu_pd(pairs.gains, low.gain);
    _mm256_storeu_pd(pairs.gains + 4, high.gain);
    return done;
}

} // namespace
#endif

int limitPullPairs(double* const* buffers, int frames, const PullPairs& pairs) noexcept
{
#ifdef BN_LIMITER_AVX2
    if (cpuHasAvx2 && frames >= 4)
        return limitPullPairsAvx2(buffers, frames, pairs);
#endif
    (void)buffers;
    (void)frames;
    (void)pairs;
    return 0;
}

} // namespace dsp
} // namespace bn
