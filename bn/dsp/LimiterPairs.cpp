#include "LimiterPairs.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// g++ 12's AVX-512 headers leave some intrinsics' unused inputs undefined on purpose, which its
// own uninitialised-use check then reports at every use.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#include <atomic>
#include <cstdint>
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

const bool cpuHasAvx512 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512bw");
}();

std::atomic<bool> wideWanted{true};
std::atomic<bool> vectorWanted{true};

#define BN_AVX2 __attribute__((target("avx2")))
#define BN_AVX512 __attribute__((target("avx2,avx512f,avx512dq,avx512vl,avx512bw")))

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

// Four pairs, from pair `first` on. Pair k of them runs lead[k] frames behind the clock (see
// limitInterleavedAvx2).
struct Quad {
    __m256d drive[4]; // per pair, broadcast over four frames
    __m256d makeUp[4];
    __m256d start[4]; // the gain each pair starts the block from, broadcast
    __m256d attack;   // per pair, one lane each
    __m256d release;
    __m256d gain;
    double* left[4];
    double* right[4];
    int lead[4];
    bool silent[4];
};

BN_AVX2 inline Quad quadOf(double* const* buffers, const PullPairs& pairs, int first, int leadStep) noexcept
{
    Quad q;
    for (int k = 0; k < 4; ++k) {
        q.drive[k] = _mm256_set1_pd(pairs.drive[first + k]);
        q.makeUp[k] = _mm256_set1_pd(pairs.makeUp[first + k]);
        q.start[k] = _mm256_set1_pd(pairs.gains[first + k]);
        q.left[k] = buffers[2 * (first + k)];
        q.right[k] = buffers[2 * (first + k) + 1];
        q.lead[k] = (first + k) * leadStep;
        q.silent[k] = (pairs.silent >> (first + k)) & 1u;
    }
    q.attack = _mm256_loadu_pd(pairs.attack + first);
    q.release = _mm256_loadu_pd(pairs.release + first);
    q.gain = _mm256_loadu_pd(pairs.gains + first);
    return q;
}

// The targets of pair k of the quad for clock frames v .. v + 3. At an edge of the clock the
// pair's frames may lie before its first frame or from `done` on: before, its target is its
// starting gain, which a step leaves as it is ("gain + (gain - gain) x c" is gain); after, any
// value does (its gain was kept after its last frame).
template <bool SkipsSilent, bool Staggered>
BN_AVX2 inline __m256d pairTargets(const Quad& q, int k, int v, int done, bool edge) noexcept
{
    const __m256d one = _mm256_set1_pd(1.0);
    const int i = v - q.lead[k];
    if (Staggered && edge && i < 0)
        return q.start[k];
    if ((Staggered && edge && i >= done) || (SkipsSilent && q.silent[k]))
        return one; // 1 / (|0 + 0| x drive + 1)
    const __m256d sum = _mm256_add_pd(_mm256_loadu_pd(q.left[k] + i), _mm256_loadu_pd(q.right[k] + i));
    const __m256d s = _mm256_andnot_pd(_mm256_set1_pd(-0.0), sum);
    return _mm256_div_pd(one, _mm256_add_pd(_mm256_mul_pd(s, q.drive[k]), one));
}

// The samples of pair k for clock frames v .. v + 3, scaled by make-up, then by their gains.
template <bool SkipsSilent, bool Staggered>
BN_AVX2 inline void scalePair(const Quad& q, int k, int v, int done, bool edge, __m256d gains) noexcept
{
    const int i = v - q.lead[k];
    if ((Staggered && edge && (i < 0 || i >= done)) || (SkipsSilent && q.silent[k]))
        return;
    double* left = q.left[k] + i;
    double* right = q.right[k] + i;
    _mm256_storeu_pd(left, _mm256_mul_pd(_mm256_mul_pd(_mm256_loadu_pd(left), q.makeUp[k]), gains));
    _mm256_storeu_pd(right, _mm256_mul_pd(_mm256_mul_pd(_mm256_loadu_pd(right), q.makeUp[k]), gains));
}

// One frame's gains of the quad's four pairs from their targets.
BN_AVX2 inline __m256d stepGains(Quad& q, __m256d frameTargets) noexcept
{
    const __m256d falling = _mm256_cmp_pd(q.gain, frameTargets, _CMP_GT_OQ);
    const __m256d coefficient = _mm256_blendv_pd(q.release, q.attack, falling);
    q.gain = _mm256_add_pd(q.gain, _mm256_mul_pd(_mm256_sub_pd(frameTargets, q.gain), coefficient));
    return q.gain;
}

// Stepping all sixteen buffers frame by frame keeps about two cache lines of each in use. Buffers
// a multiple of 4 KiB apart (as a host may lay them out) put all of those lines into one set of
// the first-level cache, which holds eight: they would evict each other at every step. For them
// (Staggered) pair k runs 8k frames (one line) behind the clock, so that the pairs' lines fall
// into different sets. The clock then runs 56 frames past the block: a pair before its first
// frame or after its last one is neither read nor written, and its gain stands still or is no
// longer looked at.
constexpr int staggerFrames = 8;
constexpr int historyGroups = 16; // of four frames: more than the last pair's lead, 56 frames
static_assert((vectorPairCount - 1) * staggerFrames / 4 < historyGroups,
              "the history reaches back to pair 0's last frame");

template <bool SkipsSilent, bool Staggered>
BN_AVX2 int limitInterleavedAvx2(double* const* buffers, int frames, const PullPairs& pairs) noexcept
{
    // Four frames at a time: the two gain chains (four pairs each) step the frames whose targets
    // the previous round divided out. Each chain step is followed by the divisions of two pairs
    // for the next four frames, so that the divider works evenly beside the chains, and the
    // scaling of the previous four frames comes after the steps, when its gains are long known:
    // issued in a burst ahead of the steps, or waiting on their end, such work held the chains'
    // own operations back.
    constexpr int leadStep = Staggered ? staggerFrames : 0;
    Quad quads[2] = {quadOf(buffers, pairs, 0, leadStep), quadOf(buffers, pairs, 4, leadStep)};
    const int done = frames / 4 * 4;
    constexpr int lastLead = (vectorPairCount - 1) * leadStep;
    const int end = done + lastLead;
    // Whether clock frames v .. v + 3 are an edge of some pair's frames.
    const auto isEdge = [done](int v) { return v < lastLead || v >= done; };
    // Each pair's gain after its last frame: the gains of the clock's last groups, by group.
    alignas(32) double history[Staggered ? historyGroups : 1][vectorPairCount];
    __m256d targets[vectorPairCount];    // of the next four frames, per pair
    __m256d gains[vectorPairCount] = {}; // of the previous four frames, per pair
#pragma GCC unroll 8
    for (int k = 0; k < vectorPairCount; ++k)
        targets[k] = pairTargets<SkipsSilent, Staggered>(quads[k / 4], k % 4, 0, done, isEdge(0));
    for (int v = 0; v < end; v += 4) {
        __m256d frameTargets[2][4], frameGains[2][4];
        transpose(targets, frameTargets[0]);
        transpose(targets + 4, frameTargets[1]);
        const bool more = v + 4 < end;
        const bool edgeAhead = isEdge(v + 4);
#pragma GCC unroll 4
        for (int j = 0; j < 4; ++j) {
            frameGains[0][j] = stepGains(quads[0], frameTargets[0][j]);
            frameGains[1][j] = stepGains(quads[1], frameTargets[1][j]);
            if (more) {
                const int k = 2 * j;
                targets[k] = pairTargets<SkipsSilent, Staggered>(quads[k / 4], k % 4, v + 4, done, edgeAhead);
                targets[k + 1] = pairTargets<SkipsSilent, Staggered>(quads[k / 4], k % 4 + 1, v + 4, done, edgeAhead);
            }
        }
        if (v > 0) {
            const bool edgeBehind = isEdge(v - 4);
#pragma GCC unroll 8
            for (int k = 0; k < vectorPairCount; ++k)
                scalePair<SkipsSilent, Staggered>(quads[k / 4], k % 4, v - 4, done, edgeBehind, gains[k]);
        }
        transpose(frameGains[0], gains);
        transpose(frameGains[1], gains + 4);
        if (Staggered && v >= done - 4) {
            double* groupGains = history[(v / 4) % historyGroups];
            _mm256_store_pd(groupGains, quads[0].gain);
            _mm256_store_pd(groupGains + 4, quads[1].gain);
        }
    }
    if (end > 0)
#pragma GCC unroll 8
        for (int k = 0; k < vectorPairCount; ++k)
            scalePair<SkipsSilent, Staggered>(quads[k / 4], k % 4, end - 4, done, isEdge(end - 4), gains[k]);
    if (Staggered) {
        for (int k = 0; k < vectorPairCount; ++k)
            pairs.gains[k] = history[((done - 4 + k * leadStep) / 4) % historyGroups][k];
    } else {
        _mm256_storeu_pd(pairs.gains, quads[0].gain);
        _mm256_storeu_pd(pairs.gains + 4, quads[1].gain);
    }
    return done;
}

// With 512-bit vectors all eight gains are one chain, stepped eight frames at a time. The summed
// samples of eight frames of a pair (one line of each buffer) are turned into pairs-of-a-frame by
// an 8 x 8 transpose, and each frame's targets are one division, so the first step of a block
// waits on one division only; the gains are turned back the same way. Pair k of the staggered
// clock runs 8k frames (one line) behind it, as above.

// Rows become columns: in[k] holds eight frames of pair k, out[j] eight pairs of frame j.
BN_AVX512 inline void transpose(const __m512d in[8], __m512d out[8]) noexcept
{
    __m512d t[8], u[8];
    for (int r = 0; r < 8; r += 2) {
        t[r] = _mm512_unpacklo_pd(in[r], in[r + 1]);     // frames 0 2 4 6 of rows r, r + 1
        t[r + 1] = _mm512_unpackhi_pd(in[r], in[r + 1]); // frames 1 3 5 7
    }
    for (int h = 0; h < 8; h += 4) {
        u[h] = _mm512_shuffle_f64x2(t[h], t[h + 2], 0x88);         // frames 0 4 of rows h .. h + 3
        u[h + 1] = _mm512_shuffle_f64x2(t[h + 1], t[h + 3], 0x88); // frames 1 5
        u[h + 2] = _mm512_shuffle_f64x2(t[h], t[h + 2], 0xDD);     // frames 2 6
        u[h + 3] = _mm512_shuffle_f64x2(t[h + 1], t[h + 3], 0xDD); // frames 3 7
    }
    for (int j = 0; j < 4; ++j) {
        out[j] = _mm512_shuffle_f64x2(u[j], u[j + 4], 0x88);
        out[j + 4] = _mm512_shuffle_f64x2(u[j], u[j + 4], 0xDD);
    }
}

// All eight pairs, one lane each; pair k runs lead[k] frames behind the clock.
struct Octet {
    __m512d drive;
    __m512d start; // the gain each pair starts the block from
    __m512d attack;
    __m512d release;
    __m512d gain;
    double makeUp[vectorPairCount]; // broadcast where used
    double* left[vectorPairCount];
    double* right[vectorPairCount];
    int lead[vectorPairCount];
    unsigned silent;
};

BN_AVX512 inline Octet octetOf(double* const* buffers, const PullPairs& pairs, int leadStep) noexcept
{
    Octet o;
    o.drive = _mm512_loadu_pd(pairs.drive);
    o.start = _mm512_loadu_pd(pairs.gains);
    o.attack = _mm512_loadu_pd(pairs.attack);
    o.release = _mm512_loadu_pd(pairs.release);
    o.gain = o.start;
    for (int k = 0; k < vectorPairCount; ++k) {
        o.makeUp[k] = pairs.makeUp[k];
        o.left[k] = buffers[2 * k];
        o.right[k] = buffers[2 * k + 1];
        o.lead[k] = k * leadStep;
    }
    o.silent = pairs.silent;
    return o;
}

// left + right of pair k for clock frames v .. v + 7. A pair told silent sums to 0, as its
// buffers would. At an edge of the clock the pair's frames may lie before its first frame or
// from `done` on: before, its targets are replaced (see limitInterleavedAvx512); after, any value
// does (its gain was kept after its last frame).
template <bool SkipsSilent, bool Staggered>
BN_AVX512 inline __m512d pairSums(const Octet& o, int k, int v, int done, bool edge) noexcept
{
    const int i = v - o.lead[k];
    if ((Staggered && edge && (i < 0 || i >= done)) || (SkipsSilent && ((o.silent >> k) & 1u)))
        return _mm512_setzero_pd();
    return _mm512_add_pd(_mm512_loadu_pd(o.left[k] + i), _mm512_loadu_pd(o.right[k] + i));
}

// One frame's targets of the eight pairs from their sums.
BN_AVX512 inline __m512d frameTargets(const Octet& o, __m512d frameSums) noexcept
{
    const __m512d one = _mm512_set1_pd(1.0);
    const __m512d s = _mm512_andnot_pd(_mm512_set1_pd(-0.0), frameSums);
    return _mm512_div_pd(one, _mm512_add_pd(_mm512_mul_pd(s, o.drive), one));
}

// The samples of pair k for clock frames v .. v + 7, scaled by make-up, then by their gains.
template <bool SkipsSilent, bool Staggered>
BN_AVX512 inline void scalePair(const Octet& o, int k, int v, int done, bool edge, __m512d gains) noexcept
{
    const int i = v - o.lead[k];
    if ((Staggered && edge && (i < 0 || i >= done)) || (SkipsSilent && ((o.silent >> k) & 1u)))
        return;
    const __m512d makeUp = _mm512_set1_pd(o.makeUp[k]);
    double* left = o.left[k] + i;
    double* right = o.right[k] + i;
    _mm512_storeu_pd(left, _mm512_mul_pd(_mm512_mul_pd(_mm512_loadu_pd(left), makeUp), gains));
    _mm512_storeu_pd(right, _mm512_mul_pd(_mm512_mul_pd(_mm512_loadu_pd(right), makeUp), gains));
}

// One frame's gains of the eight pairs from their targets. Both steps are taken and the
// comparison picks one after the adds: the comparison into a mask register is slower than the
// subtraction, and picking the coefficient would put it on the chain from gain to gain.
BN_AVX512 inline __m512d stepGains(Octet& o, __m512d targets) noexcept
{
    const __mmask8 falling = _mm512_cmp_pd_mask(o.gain, targets, _CMP_GT_OQ);
    const __m512d distance = _mm512_sub_pd(targets, o.gain);
    const __m512d attacked = _mm512_add_pd(o.gain, _mm512_mul_pd(distance, o.attack));
    const __m512d released = _mm512_add_pd(o.gain, _mm512_mul_pd(distance, o.release));
    o.gain = _mm512_mask_blend_pd(falling, released, attacked);
    return o.gain;
}

// The frames of whole groups of eight. Each chain step is followed by the loads of one pair's
// next eight frames, and the scaling of the previous eight frames comes after the steps, as in
// limitInterleavedAvx2.
template <bool SkipsSilent, bool Staggered>
BN_AVX512 int limitInterleavedAvx512(double* const* buffers, int frames, const PullPairs& pairs) noexcept
{
    constexpr int leadStep = Staggered ? staggerFrames : 0;
    Octet o = octetOf(buffers, pairs, leadStep);
    const int done = frames / 8 * 8;
    constexpr int lastLead = (vectorPairCount - 1) * leadStep;
    const int end = done + lastLead;
    const auto isEdge = [done](int v) { return v < lastLead || v >= done; };
    constexpr int wideHistoryGroups = 8; // of eight frames: more than the last pair's lead
    static_assert((vectorPairCount - 1) * staggerFrames / 8 < wideHistoryGroups,
                  "the history reaches back to pair 0's last frame");
    alignas(64) double history[Staggered ? wideHistoryGroups : 1][vectorPairCount];
    __m512d sums[vectorPairCount], frameSums[8]; // of the next eight frames
    __m512d gains[vectorPairCount] = {};         // of the previous eight frames, per pair
#pragma GCC unroll 8
    for (int k = 0; k < vectorPairCount; ++k)
        sums[k] = pairSums<SkipsSilent, Staggered>(o, k, 0, done, isEdge(0));
    transpose(sums, frameSums);
    for (int v = 0; v < end; v += 8) {
        __m512d frameGains[8];
        // Pairs before their first frame (bit k: pair k) take their starting gain as their
        // target, which a step leaves as it is: "gain + (gain - gain) x c" is gain.
        const __mmask8 waiting =
            Staggered && v < lastLead ? static_cast<__mmask8>(0xFFu << (v / staggerFrames + 1)) : 0;
        const bool more = v + 8 < end;
        const bool edgeAhead = isEdge(v + 8);
#pragma GCC unroll 8
        for (int j = 0; j < 8; ++j) {
            __m512d targets = frameTargets(o, frameSums[j]);
            if (Staggered)
                targets = _mm512_mask_blend_pd(waiting, targets, o.start);
            frameGains[j] = stepGains(o, targets);
            if (more)
                sums[j] = pairSums<SkipsSilent, Staggered>(o, j, v + 8, done, edgeAhead);
        }
        if (more)
            transpose(sums, frameSums);
        if (v > 0) {
            const bool edgeBehind = isEdge(v - 8);
#pragma GCC unroll 8
            for (int k = 0; k < vectorPairCount; ++k)
                scalePair<SkipsSilent, Staggered>(o, k, v - 8, done, edgeBehind, gains[k]);
        }
        transpose(frameGains, gains);
        if (Staggered && v >= done - 8)
            _mm512_store_pd(history[(v / 8) % wideHistoryGroups], o.gain);
    }
    if (end > 0)
#pragma GCC unroll 8
        for (int k = 0; k < vectorPairCount; ++k)
            scalePair<SkipsSilent, Staggered>(o, k, end - 8, done, isEdge(end - 8), gains[k]);
    if (Staggered) {
        if (done > 0)
            for (int k = 0; k < vectorPairCount; ++k)
                pairs.gains[k] = history[((done - 8 + k * leadStep) / 8) % wideHistoryGroups][k];
    } else {
        _mm512_storeu_pd(pairs.gains, o.gain);
    }
    return done;
}

// A short block of buffers that crowd one cache set would pay more for the staggered clock's 56
// extra frames than the stagger saves. Its frames are limited in chunks, each in three stages: the
// targets of each pair, one pair after the other, into a scratch row per pair; the gain chains
// of all pairs side by side over the rows (four pairs per vector, two vectors in flight), the
// gains written over the targets; the scaling of each pair's samples, pair after pair. At most
// two buffers are read at a time. While the chains of chunk c run, the targets of chunk c + 1
// and the scaling of chunk c - 1 fill the gaps.
constexpr int chunkFrames = 64;
constexpr int staggeredFromFrames = 128; // measured: the chunks win at 64 frames, the stagger at 96

struct alignas(32) ChunkRows {
    double row[vectorPairCount][chunkFrames]; // per pair: targets, then gains
};

// Frames chunkStart + from .. chunkStart + to - 1 of pair k: targets into its row.
template <bool SkipsSilent>
BN_AVX2 inline void targetsOf(double* const* buffers, const PullPairs& pairs, ChunkRows& rows, int chunkStart, int k,
                              int from, int to) noexcept
{
    const __m256d one = _mm256_set1_pd(1.0);
    if (SkipsSilent && ((pairs.silent >> k) & 1u)) {
        for (int i = from; i < to; i += 4)
            _mm256_store_pd(rows.row[k] + i, one); // 1 / (|0 + 0| x drive + 1)
        return;
    }
    const __m256d signBit = _mm256_set1_pd(-0.0);
    const __m256d drive = _mm256_set1_pd(pairs.drive[k]);
    const double* left = buffers[2 * k] + chunkStart;
    const double* right = buffers[2 * k + 1] + chunkStart;
    for (int i = from; i < to; i += 4) {
        const __m256d s = _mm256_andnot_pd(signBit, _mm256_add_pd(_mm256_loadu_pd(left + i), _mm256_loadu_pd(right + i)));
        _mm256_store_pd(rows.row[k] + i, _mm256_div_pd(one, _mm256_add_pd(_mm256_mul_pd(s, drive), one)));
    }
}

// The same frames of pair k scaled by make-up, then by the gains in its row.
template <bool SkipsSilent>
BN_AVX2 inline void scaleBy(double* const* buffers, const PullPairs& pairs, const ChunkRows& rows, int chunkStart,
                            int k, int from, int to) noexcept
{
    if (SkipsSilent && ((pairs.silent >> k) & 1u))
        return;
    const __m256d makeUp = _mm256_set1_pd(pairs.makeUp[k]);
    double* left = buffers[2 * k] + chunkStart;
    double* right = buffers[2 * k + 1] + chunkStart;
    for (int i = from; i < to; i += 4) {
        const __m256d gain = _mm256_load_pd(rows.row[k] + i);
        _mm256_storeu_pd(left + i, _mm256_mul_pd(_mm256_mul_pd(_mm256_loadu_pd(left + i), makeUp), gain));
        _mm256_storeu_pd(right + i, _mm256_mul_pd(_mm256_mul_pd(_mm256_loadu_pd(right + i), makeUp), gain));
    }
}

// Four frames of the four pairs from `first` on: their targets in rows, replaced by their gains.
BN_AVX2 inline __m256d chainFour(ChunkRows& rows, int first, int i, __m256d gain, __m256d attack,
                                 __m256d release) noexcept
{
    __m256d pairTargets[4], frameTargets[4], frameGains[4], pairGains[4];
    for (int k = 0; k < 4; ++k)
        pairTargets[k] = _mm256_load_pd(rows.row[first + k] + i);
    transpose(pairTargets, frameTargets);
    for (int j = 0; j < 4; ++j) {
        const __m256d falling = _mm256_cmp_pd(gain, frameTargets[j], _CMP_GT_OQ);
        const __m256d coefficient = _mm256_blendv_pd(release, attack, falling);
        gain = _mm256_add_pd(gain, _mm256_mul_pd(_mm256_sub_pd(frameTargets[j], gain), coefficient));
        frameGains[j] = gain;
    }
    transpose(frameGains, pairGains);
    for (int k = 0; k < 4; ++k)
        _mm256_store_pd(rows.row[first + k] + i, pairGains[k]);
    return gain;
}

struct Chains {
    __m256d low, high; // gains of pairs 0..3 and 4..7
    __m256d lowAttack, highAttack, lowRelease, highRelease;

    BN_AVX2 void step(ChunkRows& rows, int i) noexcept
    {
        low = chainFour(rows, 0, i, low, lowAttack, lowRelease);
        high = chainFour(rows, 4, i, high, highAttack, highRelease);
    }
};

template <bool SkipsSilent>
BN_AVX2 int limitChunkedAvx2(double* const* buffers, int frames, const PullPairs& pairs) noexcept
{
    const int done = frames / 4 * 4;
    const int fullChunks = done / chunkFrames;
    const int rest = done - fullChunks * chunkFrames;
    ChunkRows rows[3];
    Chains chains;
    chains.lowAttack = _mm256_loadu_pd(pairs.attack);
    chains.highAttack = _mm256_loadu_pd(pairs.attack + 4);
    chains.lowRelease = _mm256_loadu_pd(pairs.release);
    chains.highRelease = _mm256_loadu_pd(pairs.release + 4);
    chains.low = _mm256_loadu_pd(pairs.gains);
    chains.high = _mm256_loadu_pd(pairs.gains + 4);

    // Whole chunks, pipelined: each step of the chains of chunk c (four frames) is followed by
    // the targets of half a pair of chunk c + 1 and the scaling of half a pair of chunk c - 1.
    constexpr int halfChunk = chunkFrames / 2;
    static_assert(chunkFrames / 4 == 2 * vectorPairCount, "a chunk's steps cover every pair's halves");
    if (fullChunks > 0)
        for (int k = 0; k < vectorPairCount; ++k)
            targetsOf<SkipsSilent>(buffers, pairs, rows[0], 0, k, 0, chunkFrames);
    for (int c = 0; c < fullChunks; ++c) {
        ChunkRows& now = rows[c % 3];
        ChunkRows& ahead = rows[(c + 1) % 3];
        const ChunkRows& behind = rows[(c + 2) % 3];
        const bool more = c + 1 < fullChunks;
        for (int g = 0; g < chunkFrames / 4; ++g) {
            chains.step(now, 4 * g);
            const int k = g / 2;
            const int half = (g % 2) * halfChunk;
            if (more)
                targetsOf<SkipsSilent>(buffers, pairs, ahead, (c + 1) * chunkFrames, k, half, half + halfChunk);
            if (c > 0)
                scaleBy<SkipsSilent>(buffers, pairs, behind, (c - 1) * chunkFrames, k, half, half + halfChunk);
        }
    }
    if (fullChunks > 0)
        for (int k = 0; k < vectorPairCount; ++k)
            scaleBy<SkipsSilent>(buffers, pairs, rows[(fullChunks - 1) % 3], (fullChunks - 1) * chunkFrames, k, 0, chunkFrames);
    // The frames after the whole chunks, stage after stage.
    if (rest > 0) {
        const int start = fullChunks * chunkFrames;
        ChunkRows& last = rows[fullChunks % 3];
        for (int k = 0; k < vectorPairCount; ++k)
            targetsOf<SkipsSilent>(buffers, pairs, last, start, k, 0, rest);
        for (int i = 0; i < rest; i += 4)
            chains.step(last, i);
        for (int k = 0; k < vectorPairCount; ++k)
            scaleBy<SkipsSilent>(buffers, pairs, last, start, k, 0, rest);
    }
    _mm256_storeu_pd(pairs.gains, chains.low);
    _mm256_storeu_pd(pairs.gains + 4, chains.high);
    return done;
}

// Whether the sixteen buffers, stepped side by side, would need more first-level cache lines
// of one set than it has ways (8): each buffer keeps about two neighbouring lines in use.
bool crowdsOneCacheSet(double* const* buffers) noexcept
{
    constexpr int setCount = 64; // of 64-byte lines: the sets repeat every 4 KiB
    // Asked every block: the counts only grow, so the first to pass 8 answers.
    std::uint8_t lines[setCount] = {};
    for (int c = 0; c < 2 * vectorPairCount; ++c) {
        const auto set = static_cast<int>((reinterpret_cast<std::uintptr_t>(buffers[c]) >> 6) % setCount);
        if (++lines[set] > 8 || ++lines[(set + 1) % setCount] > 8)
            return true;
    }
    return false;
}

BN_AVX2 int limitPullPairsAvx2(double* const* buffers, int frames, const PullPairs& pairs) noexcept
{
    // The silent pairs are looked for only where there are some.
    if (crowdsOneCacheSet(buffers)) {
        if (frames < staggeredFromFrames)
            return pairs.silent != 0 ? limitChunkedAvx2<true>(buffers, frames, pairs)
                                     : limitChunkedAvx2<false>(buffers, frames, pairs);
        return pairs.silent != 0 ? limitInterleavedAvx2<true, true>(buffers, frames, pairs)
                                 : limitInterleavedAvx2<false, true>(buffers, frames, pairs);
    }
    return pairs.silent != 0 ? limitInterleavedAvx2<true, false>(buffers, frames, pairs)
                             : limitInterleavedAvx2<false, false>(buffers, frames, pairs);
}

// The groups of eight frames with 512-bit vectors, four frames left after them with 256-bit ones.
// Short blocks of buffers that crowd one cache set stay with the chunks.
BN_AVX512 int limitPullPairsAvx512(double* const* buffers, int frames, const PullPairs& pairs) noexcept
{
    const bool crowded = crowdsOneCacheSet(buffers);
    if (crowded && frames < staggeredFromFrames)
        return pairs.silent != 0 ? limitChunkedAvx2<true>(buffers, frames, pairs)
                                 : limitChunkedAvx2<false>(buffers, frames, pairs);
    int done = 0;
    if (crowded)
        done = pairs.silent != 0 ? limitInterleavedAvx512<true, true>(buffers, frames, pairs)
                                 : limitInterleavedAvx512<false, true>(buffers, frames, pairs);
    else
        done = pairs.silent != 0 ? limitInterleavedAvx512<true, false>(buffers, frames, pairs)
                                 : limitInterleavedAvx512<false, false>(buffers, frames, pairs);
    if (frames - done < 4)
        return done;
    double* rest[2 * vectorPairCount];
    for (int c = 0; c < 2 * vectorPairCount; ++c)
        rest[c] = buffers[c] + done;
    return done + (pairs.silent != 0 ? limitInterleavedAvx2<true, false>(rest, frames - done, pairs)
                                     : limitInterleavedAvx2<false, false>(rest, frames - done, pairs));
}

} // namespace
#endif

void useWideLimiterVectors(bool on) noexcept
{
#ifdef BN_LIMITER_AVX2
    wideWanted.store(on, std::memory_order_relaxed);
#else
    (void)on;
#endif
}

void useLimiterVectorUnit(bool on) noexcept
{
#ifdef BN_LIMITER_AVX2
    vectorWanted.store(on, std::memory_order_relaxed);
#else
    (void)on;
#endif
}

int limitPullPairs(double* const* buffers, int frames, const PullPairs& pairs) noexcept
{
#ifdef BN_LIMITER_AVX2
    if (!vectorWanted.load(std::memory_order_relaxed))
        return 0;
    if (cpuHasAvx512 && frames >= 8 && wideWanted.load(std::memory_order_relaxed))
        return limitPullPairsAvx512(buffers, frames, pairs);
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
