#include "VoiceMix.h"

#include <algorithm>
#include <atomic>

#if defined(__x86_64__)
// g++ 12's AVX-512 headers leave some intrinsics' unused inputs undefined on purpose, which its
// own uninitialised-use check then reports at every use.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#endif

namespace voicemix {

namespace {

constexpr float fullScale = 8388607.0f;
constexpr float velocityScale = 1.0f / 127.0f;
// x / 8388607 and x * (1 / 8388607), each rounded to single precision (to nearest), are the
// same number for every 24-bit x; the tests go through all of them. The product vectorises at
// a fraction of the division's cost.
constexpr float fullScaleReciprocal = 1.0f / fullScale;
// The vector loops take a sample as the top three bytes of a 32-bit lane whose low byte is 0:
// the sample times 256, exact in single precision. Times this (a power of two less, exact too)
// it gives the same product as the sample times fullScaleReciprocal, rounding included.
constexpr float laneScaleReciprocal = fullScaleReciprocal / 256.0f;

// One side of one frame, in the order the mix is defined in.
inline float plainSample(float sample, float velocity, float master, float level) noexcept
{
    return sample / fullScale * velocity * velocityScale * master * level;
}

inline float fastSample(float sample, float velocity, float master, float level) noexcept
{
    return sample * fullScaleReciprocal * velocity * velocityScale * master * level;
}

// Sign-extended 24-bit sample i of planar data, read byte by byte so that the loop vectorises.
inline std::int32_t sampleAt(const std::uint8_t* bytes, std::int64_t i) noexcept
{
    const std::uint32_t raw = static_cast<std::uint32_t>(bytes[3 * i]) << 8 |
                              static_cast<std::uint32_t>(bytes[3 * i + 1]) << 16 |
                              static_cast<std::uint32_t>(bytes[3 * i + 2]) << 24;
    return static_cast<std::int32_t>(raw) >> 8;
}

// Inlined into the AVX2 loop for its last frames: a call into code without VEX encoding
// straight after AVX code stalls on the upper halves of the registers.
template <bool Fading>
__attribute__((always_inline)) inline void mixFramesGeneric(const SpanIo& io, std::int64_t begin,
                                                            std::int64_t frames, float level,
                                                            const float* levels) noexcept
{
    const auto* __restrict inLeft = reinterpret_cast<const std::uint8_t*>(io.left);
    const auto* __restrict inRight = reinterpret_cast<const std::uint8_t*>(io.right);
    MixSample* __restrict outLeft = io.outLeft;
    MixSample* __restrict outRight = io.outRight;
    const float velocity = io.velocity;
    const float master = io.master;
    if (io.store) {
        for (std::int64_t i = begin; i < frames; ++i) {
            const float gain = Fading ? levels[i] : level;
            outLeft[i] = MixSample(0) + fastSample(static_cast<float>(sampleAt(inLeft, i)), velocity, master, gain);
            outRight[i] = MixSample(0) + fastSample(static_cast<float>(sampleAt(inRight, i)), velocity, master, gain);
        }
        return;
    }
    for (std::int64_t i = begin; i < frames; ++i) {
        const float gain = Fading ? levels[i] : level;
        outLeft[i] += fastSample(static_cast<float>(sampleAt(inLeft, i)), velocity, master, gain);
        outRight[i] += fastSample(static_cast<float>(sampleAt(inRight, i)), velocity, master, gain);
    }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define RDX_MIX_AVX2 1

// Eight frames at a time with AVX2. Eight 24-bit samples are 24 bytes; they are read as two
// 16-byte loads (at 0 and 12), each byte-shuffled into four 32-bit lanes that hold a sample in
// their top three bytes over a 0 byte: the samples times 256. The second load reaches 4 bytes
// past the eighth sample, so a group is taken this way only where 10 samples can be read.
__attribute__((target("avx2"))) inline __m256 samplesAvx2(const std::uint8_t* p) noexcept
{
    const __m256i lanes = _mm256_setr_epi8(-1, 0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, //
                                           -1, 0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11);
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12));
    const __m256i raw = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
    return _mm256_cvtepi32_ps(_mm256_shuffle_epi8(raw, lanes));
}

// Eight frames' products added into a sum of either form's sample type; with Store, into 0
// (the sum a cleared buffer holds) without reading the buffer.
template <bool Store>
__attribute__((target("avx2"))) inline void addAvx2(float* out, __m256 x) noexcept
{
    _mm256_storeu_ps(out, _mm256_add_ps(Store ? _mm256_setzero_ps() : _mm256_loadu_ps(out), x));
}

template <bool Store>
__attribute__((target("avx2"))) inline void addAvx2(double* out, __m256 x) noexcept
{
    const __m256d low = _mm256_cvtps_pd(_mm256_castps256_ps128(x));
    const __m256d high = _mm256_cvtps_pd(_mm256_extractf128_ps(x, 1));
    _mm256_storeu_pd(out, _mm256_add_pd(Store ? _mm256_setzero_pd() : _mm256_loadu_pd(out), low));
    _mm256_storeu_pd(out + 4, _mm256_add_pd(Store ? _mm256_setzero_pd() : _mm256_loadu_pd(out + 4), high));
}

template <bool Fading, bool Store, int Factors>
__attribute__((target("avx2"))) void mixFramesAvx2(const SpanIo& io, std::int64_t frames, const float* factors,
                                                   float level, const float* levels) noexcept
{
    const auto* inLeft = reinterpret_cast<const std::uint8_t*>(io.left);
    const auto* inRight = reinterpret_cast<const std::uint8_t*>(io.right);
    MixSample* const outLeft = io.outLeft;
    MixSample* const outRight = io.outRight;
    const __m256 reciprocal = _mm256_set1_ps(laneScaleReciprocal);
    const __m256 velocity = _mm256_set1_ps(io.velocity);
    const __m256 scale = _mm256_set1_ps(velocityScale);
    __m256 factor[Factors > 0 ? Factors : 1];
    for (int f = 0; f < Factors; ++f)
        factor[f] = _mm256_set1_ps(factors[f]);
    const auto* aheadLeft = reinterpret_cast<const char*>(io.aheadLeft);
    const auto* aheadRight = reinterpret_cast<const char*>(io.aheadRight);
    const std::int64_t aheadFrames = io.aheadFrames;
    const std::int64_t groups = std::min(frames, io.readable - 2) / 8 * 8;
    for (std::int64_t i = 0; i < groups; i += 8) {
        if (i % 16 == 0 && i < aheadFrames) { // 48 bytes on: every line of the data
            _mm_prefetch(aheadLeft + 3 * i, _MM_HINT_T0);
            _mm_prefetch(aheadRight + 3 * i, _MM_HINT_T0);
        }
        // The same products in the same order as fastSample, but for the factors of 1.
        __m256 left = _mm256_mul_ps(samplesAvx2(inLeft + 3 * i), reciprocal);
        __m256 right = _mm256_mul_ps(samplesAvx2(inRight + 3 * i), reciprocal);
        left = _mm256_mul_ps(_mm256_mul_ps(left, velocity), scale);
        right = _mm256_mul_ps(_mm256_mul_ps(right, velocity), scale);
        for (int f = 0; f < Factors; ++f) {
            left = _mm256_mul_ps(left, factor[f]);
            right = _mm256_mul_ps(right, factor[f]);
        }
        if (Fading) {
            const __m256 gain = _mm256_loadu_ps(levels + i);
            left = _mm256_mul_ps(left, gain);
            right = _mm256_mul_ps(right, gain);
        }
        addAvx2<Store>(outLeft + i, left);
        addAvx2<Store>(outRight + i, right);
    }
    mixFramesGeneric<Fading>(io, std::max<std::int64_t>(groups, 0), frames, level, levels);
}

// Sixteen frames at a time with AVX-512 (with its byte permutes): sixteen 24-bit samples are
// 48 bytes, read as one 64-byte load and permuted into sixteen 32-bit lanes that hold a sample in
// their top three bytes over a 0 byte (the permute's zeroing mask): the samples times 256. The
// load reaches 16 bytes past the sixteenth sample, so a full group is taken this way only where
// 22 samples can be read; the last frames of a stretch are read, weighted and written under
// masks, which touch nothing past them.
#define RDX_MIX_AVX512 1
#define RDX_AVX512_TARGET target("avx512f,avx512bw,avx512vl,avx512dq,avx512vbmi")

struct alignas(64) ByteLanes {
    std::uint8_t index[64];
};
// Lane k takes bytes 3k, 3k + 1, 3k + 2 into its top three bytes; its low byte is zeroed.
constexpr ByteLanes sampleLanes = [] {
    ByteLanes t{};
    for (int k = 0; k < 16; ++k) {
        t.index[4 * k] = static_cast<std::uint8_t>(3 * k);
        t.index[4 * k + 1] = static_cast<std::uint8_t>(3 * k);
        t.index[4 * k + 2] = static_cast<std::uint8_t>(3 * k + 1);
        t.index[4 * k + 3] = static_cast<std::uint8_t>(3 * k + 2);
    }
    return t;
}();

__attribute__((RDX_AVX512_TARGET)) inline __m512 samplesAvx512(__m512i raw) noexcept
{
    const __m512i lanes = _mm512_load_si512(sampleLanes.index);
    constexpr __mmask64 topBytes = 0xEEEEEEEEEEEEEEEEull;
    return _mm512_cvtepi32_ps(_mm512_maskz_permutexvar_epi8(topBytes, lanes, raw));
}

// Sixteen frames' products (the first `mask` ones) added into a sum of either form's sample
// type; with Store into 0 without reading the buffer.
template <bool Store>
__attribute__((RDX_AVX512_TARGET)) inline void addAvx512(float* out, __m512 x, __mmask16 mask) noexcept
{
    const __m512 sum = _mm512_add_ps(Store ? _mm512_setzero_ps() : _mm512_maskz_loadu_ps(mask, out), x);
    _mm512_mask_storeu_ps(out, mask, sum);
}

// Sixteen single-precision products as two registers of doubles: frames 0-7, then 8-15.
struct Widened {
    __m512d low, high;
};

__attribute__((RDX_AVX512_TARGET)) inline Widened widen(__m512 x) noexcept
{
    return {_mm512_cvtps_pd(_mm512_castps512_ps256(x)),
            _mm512_cvtps_pd(_mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(x), 1)))};
}

template <bool Store>
__attribute__((RDX_AVX512_TARGET)) inline void addAvx512(double* out, __m512 x, __mmask16 mask) noexcept
{
    const __mmask8 lowMask = static_cast<__mmask8>(mask);
    const __mmask8 highMask = static_cast<__mmask8>(mask >> 8);
    const Widened w = widen(x);
    _mm512_mask_storeu_pd(out, lowMask,
                          _mm512_add_pd(Store ? _mm512_setzero_pd() : _mm512_maskz_loadu_pd(lowMask, out), w.low));
    _mm512_mask_storeu_pd(out + 8, highMask,
                          _mm512_add_pd(Store ? _mm512_setzero_pd() : _mm512_maskz_loadu_pd(highMask, out + 8), w.high));
}

template <bool Store>
__attribute__((RDX_AVX512_TARGET)) inline void addAvx512(float* out, __m512 x) noexcept
{
    _mm512_storeu_ps(out, _mm512_add_ps(Store ? _mm512_setzero_ps() : _mm512_loadu_ps(out), x));
}

template <bool Store>
__attribute__((RDX_AVX512_TARGET)) inline void addAvx512(double* out, __m512 x) noexcept
{
    const Widened w = widen(x);
    _mm512_storeu_pd(out, _mm512_add_pd(Store ? _mm512_setzero_pd() : _mm512_loadu_pd(out), w.low));
    _mm512_storeu_pd(out + 8, _mm512_add_pd(Store ? _mm512_setzero_pd() : _mm512_loadu_pd(out + 8), w.high));
}

// The factors of one stretch's products, in the order fastSample takes them.
struct Gains {
    __m512 velocity, scale, master;
};

// Without Master the master is exactly 1 and its product (x times 1 is x) is left out.
template <bool Master>
__attribute__((RDX_AVX512_TARGET)) inline __m512 weighAvx512(__m512 x, __m512 gain, const Gains& g) noexcept
{
    x = _mm512_mul_ps(x, _mm512_set1_ps(laneScaleReciprocal));
    x = _mm512_mul_ps(_mm512_mul_ps(x, g.velocity), g.scale);
    return _mm512_mul_ps(Master ? _mm512_mul_ps(x, g.master) : x, gain);
}

// A stretch's products, the factors of 1 left out: the sample, scaled, times velocity and
// 1 / 127, then each of `factor`, then with Fading each frame's level.
template <int Factors>
struct StretchGains {
    __m512 velocity, scale;
    __m512 factor[Factors > 0 ? Factors : 1];
};

template <bool Fading, int Factors>
__attribute__((RDX_AVX512_TARGET)) inline __m512 weighStretchAvx512(__m512 x, const StretchGains<Factors>& g,
                                                                  const float* levels, __mmask16 mask) noexcept
{
    x = _mm512_mul_ps(x, _mm512_set1_ps(laneScaleReciprocal));
    x = _mm512_mul_ps(_mm512_mul_ps(x, g.velocity), g.scale);
    for (int f = 0; f < Factors; ++f)
        x = _mm512_mul_ps(x, g.factor[f]);
    if (Fading)
        x = _mm512_mul_ps(x, mask == 0xFFFF ? _mm512_loadu_ps(levels) : _mm512_maskz_loadu_ps(mask, levels));
    return x;
}

template <bool Fading, bool Store, int Factors>
__attribute__((RDX_AVX512_TARGET)) void mixFramesAvx512(const SpanIo& io, std::int64_t frames, const float* factors,
                                                       const float* levels) noexcept
{
    const auto* inLeft = reinterpret_cast<const std::uint8_t*>(io.left);
    const auto* inRight = reinterpret_cast<const std::uint8_t*>(io.right);
    MixSample* const outLeft = io.outLeft;
    MixSample* const outRight = io.outRight;
    StretchGains<Factors> gains;
    gains.velocity = _mm512_set1_ps(io.velocity);
    gains.scale = _mm512_set1_ps(velocityScale);
    for (int f = 0; f < Factors; ++f)
        gains.factor[f] = _mm512_set1_ps(factors[f]);
    const std::int64_t groups = std::max<std::int64_t>(std::min(frames, io.readable - 6) / 16 * 16, 0);
    std::int64_t i = 0;
    const auto* aheadLeft = reinterpret_cast<const char*>(io.aheadLeft);
    const auto* aheadRight = reinterpret_cast<const char*>(io.aheadRight);
    const std::int64_t aheadFrames = io.aheadFrames;
    for (; i < groups; i += 16) {
        if (i < aheadFrames) { // 48 bytes on: every line of the data
            _mm_prefetch(aheadLeft + 3 * i, _MM_HINT_T0);
            _mm_prefetch(aheadRight + 3 * i, _MM_HINT_T0);
        }
        const __m512 left = weighStretchAvx512<Fading>(samplesAvx512(_mm512_loadu_si512(inLeft + 3 * i)), gains,
                                                       levels + i, 0xFFFF);
        const __m512 right = weighStretchAvx512<Fading>(samplesAvx512(_mm512_loadu_si512(inRight + 3 * i)), gains,
                                                        levels + i, 0xFFFF);
        addAvx512<Store>(outLeft + i, left);
        addAvx512<Store>(outRight + i, right);
    }
    for (; i < frames; i += 16) {
        const std::int64_t n = std::min<std::int64_t>(frames - i, 16);
        const auto mask = static_cast<__mmask16>((1u << n) - 1);
        const auto bytes = static_cast<__mmask64>((std::uint64_t{1} << (3 * n)) - 1);
        const __m512 left = weighStretchAvx512<Fading>(samplesAvx512(_mm512_maskz_loadu_epi8(bytes, inLeft + 3 * i)),
                                                       gains, levels + i, mask);
        const __m512 right = weighStretchAvx512<Fading>(
            samplesAvx512(_mm512_maskz_loadu_epi8(bytes, inRight + 3 * i)), gains, levels + i, mask);
        addAvx512<Store>(outLeft + i, left, mask);
        addAvx512<Store>(outRight + i, right, mask);
    }
}

// Rows become columns: in[j] holds frame j of the eight lanes, out[k] eight frames of lane k.
__attribute__((target("avx2"))) inline void transpose(const __m256 in[8], __m256 out[8]) noexcept
{
    __m256 t[8], u[8];
    for (int j = 0; j < 4; ++j) {
        t[2 * j] = _mm256_unpacklo_ps(in[2 * j], in[2 * j + 1]);
        t[2 * j + 1] = _mm256_unpackhi_ps(in[2 * j], in[2 * j + 1]);
    }
    for (int h = 0; h < 2; ++h) {
        const __m256* th = t + 4 * h;
        u[4 * h] = _mm256_shuffle_ps(th[0], th[2], 0x44);
        u[4 * h + 1] = _mm256_shuffle_ps(th[0], th[2], 0xEE);
        u[4 * h + 2] = _mm256_shuffle_ps(th[1], th[3], 0x44);
        u[4 * h + 3] = _mm256_shuffle_ps(th[1], th[3], 0xEE);
    }
    for (int k = 0; k < 4; ++k) {
        out[k] = _mm256_permute2f128_ps(u[k], u[4 + k], 0x20);
        out[4 + k] = _mm256_permute2f128_ps(u[k], u[4 + k], 0x31);
    }
}

// The eight lanes' chains side by side in one register, eight frames at a time, turned into
// eight frames of each lane for the stores. Each chain waits on its own subtractions; Groups
// registers of lanes go side by side, so that the core works on one chain while the others wait.
template <int Groups>
__attribute__((target("avx2"))) void fadeRampsAvx2(float* ramps, std::size_t laneStride, const float* levels,
                                                   const float* steps, std::int64_t frames) noexcept
{
    static_assert(rampLanes == 8, "one AVX2 register of lanes");
    __m256 level[Groups], step[Groups];
    for (int g = 0; g < Groups; ++g) {
        level[g] = _mm256_loadu_ps(levels + rampLanes * g);
        step[g] = _mm256_loadu_ps(steps + rampLanes * g);
    }
    for (std::int64_t i = 0; i < frames; i += 8) {
        for (int g = 0; g < Groups; ++g) {
            __m256 rows[8], columns[8];
            for (int j = 0; j < 8; ++j) {
                level[g] = _mm256_sub_ps(level[g], step[g]);
                rows[j] = level[g];
            }
            transpose(rows, columns);
            float* lane = ramps + static_cast<std::size_t>(rampLanes * g) * laneStride + static_cast<std::size_t>(i);
            for (int k = 0; k < 8; ++k)
                _mm256_storeu_ps(lane + k * laneStride, columns[k]);
        }
    }
}

// Zeros with plain vector stores: the library's fill takes a string instruction for a buffer
// of a few kilobytes, which costs several times as much on some processors. (Without the
// optimize attribute the compiler turns this loop back into a call of the library's fill.)
// Four stores a turn: a turn's count, compare and jump cost as much as three stores, and the
// pairs no voice reaches are cleared this way every block.
template <typename T>
__attribute__((target("avx2"), optimize("no-tree-loop-distribute-patterns"))) void clearAvx2(T* out,
                                                                                              std::int64_t count) noexcept
{
    constexpr std::int64_t perStore = 32 / sizeof(T);
    const __m256i zero = _mm256_setzero_si256(); // all bits 0: +0
    std::int64_t i = 0;
    for (; i + 4 * perStore <= count; i += 4 * perStore)
        for (std::int64_t k = 0; k < 4 * perStore; k += perStore)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + k), zero);
    for (; i + perStore <= count; i += perStore)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), zero);
    for (; i < count; ++i)
        out[i] = T(0);
}

const bool cpuHasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
const bool cpuHasAvx512 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq") &&
           __builtin_cpu_supports("avx512vbmi");
}();
#endif

std::atomic<bool> vectorUnitWanted{true};
std::atomic<bool> wideWanted{true};

bool vectorUnit() noexcept
{
#ifdef RDX_MIX_AVX2
    return cpuHasAvx2 && vectorUnitWanted.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

#ifdef RDX_MIX_AVX2
template <bool Fading, bool Store, int Factors>
void mixFramesVector(const SpanIo& io, std::int64_t frames, const float* factors, float level,
                     const float* levels) noexcept
{
    if (cpuHasAvx512 && wideWanted.load(std::memory_order_relaxed))
        mixFramesAvx512<Fading, Store, Factors>(io, frames, factors, levels);
    else
        mixFramesAvx2<Fading, Store, Factors>(io, frames, factors, level, levels);
}

template <bool Fading, bool Store>
void mixFramesVector(const SpanIo& io, std::int64_t frames, float level, const float* levels) noexcept
{
    // The factors after velocity x (1 / 127) that are not exactly 1: x * 1 is x for every
    // float (and no product before them is a denormal that flush-to-zero would take), so the
    // loops leave those out with the same result bit for bit. "Master Volume" is 1 by default.
    float factors[2];
    int count = 0;
    if (io.master != 1.0f)
        factors[count++] = io.master;
    if (!Fading && level != 1.0f)
        factors[count++] = level;
    switch (count) {
    case 0:
        mixFramesVector<Fading, Store, 0>(io, frames, factors, level, levels);
        break;
    case 1:
        mixFramesVector<Fading, Store, 1>(io, frames, factors, level, levels);
        break;
    default:
        if constexpr (!Fading)
            mixFramesVector<Fading, Store, 2>(io, frames, factors, level, levels);
        break;
    }
}
#endif

template <bool Fading>
void mixFrames(const SpanIo& io, std::int64_t frames, float level, const float* levels) noexcept
{
#ifdef RDX_MIX_AVX2
    if (vectorUnit()) {
        if (io.store)
            mixFramesVector<Fading, true>(io, frames, level, levels);
        else
            mixFramesVector<Fading, false>(io, frames, level, levels);
        return;
    }
#endif
    mixFramesGeneric<Fading>(io, 0, frames, level, levels);
}

} // namespace

void useVectorUnit(bool on) noexcept
{
    vectorUnitWanted.store(on, std::memory_order_relaxed);
}

void useWideVectors(bool on) noexcept
{
    wideWanted.store(on, std::memory_order_relaxed);
}

std::int64_t mixPlain(const SpanIo& io, std::int64_t frames, float& level, float step) noexcept
{
    for (std::int64_t i = 0; i < frames; ++i) {
        if (level <= 0.0f) {
            level = 0.0f;
            return i;
        }
        level -= step;
        if (io.outLeft) {
            io.outLeft[i] += plainSample(static_cast<float>(io.left[i].toInt()), io.velocity, io.master, level);
            io.outRight[i] += plainSample(static_cast<float>(io.right[i].toInt()), io.velocity, io.master, level);
        }
    }
    return frames;
}

void mixHolding(const SpanIo& io, std::int64_t frames, float level) noexcept
{
    mixFrames<false>(io, frames, level, nullptr);
}

void mixRamp(const SpanIo& io, std::int64_t frames, const float* levels) noexcept
{
    mixFrames<true>(io, frames, 0.0f, levels);
}

void clear(MixSample* out, std::int64_t frames) noexcept
{
    if (frames <= 0)
        return;
#ifdef RDX_MIX_AVX2
    if (vectorUnit()) {
        clearAvx2(out, frames);
        return;
    }
#endif
    std::fill(out, out + frames, MixSample(0));
}

void fadeRamps(float* ramps, std::size_t laneStride, const float* levels, const float* steps, std::int64_t frames,
               std::size_t lanes) noexcept
{
#ifdef RDX_MIX_AVX2
    if (vectorUnit()) {
        // Two registers of lanes at a time: more spill the sixteen registers and measured no faster.
        for (std::size_t first = 0; first < lanes; first += 2 * rampLanes) {
            float* const at = ramps + first * laneStride;
            if (lanes - first >= 2 * rampLanes)
                fadeRampsAvx2<2>(at, laneStride, levels + first, steps + first, frames);
            else
                fadeRampsAvx2<1>(at, laneStride, levels + first, steps + first, frames);
        }
        return;
    }
#endif
    for (std::size_t k = 0; k < lanes; ++k) {
        float level = levels[k];
        for (std::int64_t i = 0; i < frames; ++i) {
            level -= steps[k];
            ramps[k * laneStride + static_cast<std::size_t>(i)] = level;
        }
    }
}

std::int64_t rampFramesPlayed(const float* ramp, float level, std::int64_t frames) noexcept
{
    if (frames <= 0)
        return 0;
    const float last = frames == 1 ? level : ramp[frames - 2];
    if (!(last <= 0.0f))
        return frames;
    if (level <= 0.0f)
        return 0;
    std::int64_t i = 1;
    while (!(ramp[i - 1] <= 0.0f))
        ++i;
    return i;
}

} // namespace voicemix

// Short blocks, one output pair per call.
namespace voicemix {

namespace {

#ifdef RDX_MIX_AVX512
// Frames of a short block summed in registers at a time: two groups of sixteen, four
// registers per side in double precision.
constexpr std::int64_t shortChunkFrames = 32;

// Bits [low, high) of a group's sixteen lanes, and the bytes of their 24-bit samples.
__attribute__((always_inline)) inline __mmask16 laneMask(std::int64_t low, std::int64_t high) noexcept
{
    return static_cast<__mmask16>(((1u << high) - 1) & ~((1u << low) - 1));
}

__attribute__((always_inline)) inline __mmask64 byteMask(std::int64_t low, std::int64_t high) noexcept
{
    return ((std::uint64_t{1} << (3 * high)) - 1) & ~((std::uint64_t{1} << (3 * low)) - 1);
}

// A chunk's sums of one side: 32 frames of either form's sample type.
template <typename T>
struct ChunkSums;

// The frames of a chunk in each of its sums' registers, worked out once for all pairs.
template <typename T>
struct ChunkMasks {
    decltype(ChunkSums<T>::framesMask(0, 0)) frames[ChunkSums<T>::registers];

    explicit ChunkMasks(std::int64_t count) noexcept
    {
        for (int r = 0; r < ChunkSums<T>::registers; ++r)
            frames[r] = ChunkSums<T>::framesMask(count, r);
    }
};

template <>
struct ChunkSums<double> {
    __m512d sum[4];

    static constexpr int registers = 4;
    using Masks = ChunkMasks<double>;

    __attribute__((RDX_AVX512_TARGET)) void load(const double* out, const Masks& m, bool store) noexcept
    {
        for (int r = 0; r < 4; ++r)
            sum[r] = store ? _mm512_setzero_pd() : _mm512_maskz_loadu_pd(m.frames[r], out + 8 * r);
    }
    __attribute__((RDX_AVX512_TARGET)) void save(double* out, const Masks& m) const noexcept
    {
        for (int r = 0; r < 4; ++r)
            _mm512_mask_storeu_pd(out + 8 * r, m.frames[r], sum[r]);
    }
    // Sixteen products of group g, those under `mask`.
    __attribute__((RDX_AVX512_TARGET)) void add(int g, __m512 x, __mmask16 mask) noexcept
    {
        const Widened w = widen(x);
        sum[2 * g] = _mm512_mask_add_pd(sum[2 * g], static_cast<__mmask8>(mask), sum[2 * g], w.low);
        sum[2 * g + 1] = _mm512_mask_add_pd(sum[2 * g + 1], static_cast<__mmask8>(mask >> 8), sum[2 * g + 1], w.high);
    }
    __attribute__((RDX_AVX512_TARGET)) void add(int g, __m512 x) noexcept
    {
        const Widened w = widen(x);
        sum[2 * g] = _mm512_add_pd(sum[2 * g], w.low);
        sum[2 * g + 1] = _mm512_add_pd(sum[2 * g + 1], w.high);
    }
    static __mmask8 framesMask(std::int64_t frames, int r) noexcept
    {
        const std::int64_t n = std::clamp<std::int64_t>(frames - 8 * r, 0, 8);
        return static_cast<__mmask8>((1u << n) - 1);
    }
};

template <>
struct ChunkSums<float> {
    __m512 sum[2];

    static constexpr int registers = 2;
    using Masks = ChunkMasks<float>;

    __attribute__((RDX_AVX512_TARGET)) void load(const float* out, const Masks& m, bool store) noexcept
    {
        for (int r = 0; r < 2; ++r)
            sum[r] = store ? _mm512_setzero_ps() : _mm512_maskz_loadu_ps(m.frames[r], out + 16 * r);
    }
    __attribute__((RDX_AVX512_TARGET)) void save(float* out, const Masks& m) const noexcept
    {
        for (int r = 0; r < 2; ++r)
            _mm512_mask_storeu_ps(out + 16 * r, m.frames[r], sum[r]);
    }
    __attribute__((RDX_AVX512_TARGET)) void add(int g, __m512 x, __mmask16 mask) noexcept
    {
        sum[g] = _mm512_mask_add_ps(sum[g], mask, sum[g], x);
    }
    __attribute__((RDX_AVX512_TARGET)) void add(int g, __m512 x) noexcept { sum[g] = _mm512_add_ps(sum[g], x); }
    static __mmask16 framesMask(std::int64_t frames, int r) noexcept
    {
        return laneMask(0, std::clamp<std::int64_t>(frames - 16 * r, 0, 16));
    }
};

// Each chunk's sums of a pair start from the buffers (or 0), take the pair's stretches in order,
// and are written back once: every frame adds its products in the same order as one stretch at a
// time would. The pairs of a block are taken chunk by chunk in one call: a call per pair cost
// about as much as mixing two of its stretches. With Whole every stretch covers every chunk.
template <typename T, bool Master, bool Whole>
__attribute__((RDX_AVX512_TARGET)) void mixShortPairsAvx512(const ShortPairs& job, std::int64_t frames, float master,
                                                           bool store) noexcept
{
    const __m512 scale = _mm512_set1_ps(velocityScale);
    const __m512 masterGain = _mm512_set1_ps(master);
    const std::int64_t shift = job.shift;
    for (std::int64_t chunk = 0; chunk < frames; chunk += shortChunkFrames) {
        const std::int64_t chunkEnd = std::min(chunk + shortChunkFrames, frames);
        const ChunkMasks<T> masks(chunkEnd - chunk);
        for (std::size_t p = 0; p < job.pairs; ++p) {
            const std::size_t count = job.counts[p];
            if (count == 0 && !store)
                continue; // nothing to add, nothing to fill
            const ShortStretch* const stretches = job.stretches + p * job.bucketStride;
            T* const outLeft = job.buffers[2 * p] + chunk;
            T* const outRight = job.buffers[2 * p + 1] + chunk;
            ChunkSums<T> left, right;
            left.load(outLeft, masks, store);
            right.load(outRight, masks, store);
            for (std::size_t k = 0; k < count; ++k) {
                const ShortStretch& s = stretches[k];
                const bn::Int24* const sLeft = s.left + shift;
                const bn::Int24* const sRight = s.right + shift;
                if (chunk == 0 && s.aheadFrames > 0) { // the lines of the data not read here
                    const auto* l = reinterpret_cast<const char*>(sLeft + s.frames);
                    const auto* r = reinterpret_cast<const char*>(sRight + s.frames);
                    for (std::int64_t b = 3 * s.aheadFrames - 1; b >= 0; b -= 64) {
                        _mm_prefetch(l + b, _MM_HINT_T0);
                        _mm_prefetch(r + b, _MM_HINT_T0);
                    }
                }
                const std::int64_t begin = Whole ? chunk : std::max(s.blockFrame, chunk);
                const std::int64_t end = Whole ? chunkEnd : std::min(s.blockFrame + s.frames, chunkEnd);
                if (!Whole && begin >= end)
                    continue;
                const Gains gains{_mm512_set1_ps(s.velocity), scale, masterGain};
                const __m512 held = _mm512_set1_ps(s.level);
                // A holding stretch's gains are `held`, a fading one's its levels: a masked load picks
                // without a branch (holding and fading stretches take turns, which a branch would
                // guess wrong), and reads nothing where it keeps `held`.
                const __mmask16 fading = s.levels ? 0xFFFF : 0;
                const float* levels = s.levels ? s.levels : &s.level;
                if (Whole || end - begin == shortChunkFrames) { // the whole chunk: no lane left out
                    for (int g = 0; g < 2; ++g) {
                        const std::int64_t at = chunk + 16 * g - (Whole ? 0 : s.blockFrame);
                        const __m512 gain = _mm512_mask_loadu_ps(held, fading, levels + at);
                        const auto* l = reinterpret_cast<const std::uint8_t*>(sLeft) + 3 * at;
                        const auto* r = reinterpret_cast<const std::uint8_t*>(sRight) + 3 * at;
                        const __mmask64 all = byteMask(0, 16);
                        left.add(g, weighAvx512<Master>(samplesAvx512(_mm512_maskz_loadu_epi8(all, l)), gain, gains));
                        right.add(g, weighAvx512<Master>(samplesAvx512(_mm512_maskz_loadu_epi8(all, r)), gain, gains));
                    }
                    continue;
                }
                for (int g = 0; g < 2; ++g) {
                    const std::int64_t first = chunk + 16 * g; // the group's first block frame
                    const std::int64_t low = std::max<std::int64_t>(begin - first, 0);
                    const std::int64_t high = std::min<std::int64_t>(end - first, 16);
                    if (low >= high)
                        continue;
                    // Frame `first` of the block is frame `at` of the stretch: before its first when negative,
                    // read nowhere (the masks leave out every frame outside the stretch).
                    const std::int64_t at = first - s.blockFrame;
                    const __mmask16 lanes = laneMask(low, high);
                    const __mmask64 bytes = byteMask(low, high);
                    const __m512 gain = _mm512_mask_loadu_ps(held, fading & lanes, levels + at);
                    const auto* l = reinterpret_cast<const std::uint8_t*>(sLeft) + 3 * at;
                    const auto* r = reinterpret_cast<const std::uint8_t*>(sRight) + 3 * at;
                    left.add(g, weighAvx512<Master>(samplesAvx512(_mm512_maskz_loadu_epi8(bytes, l)), gain, gains), lanes);
                    right.add(g, weighAvx512<Master>(samplesAvx512(_mm512_maskz_loadu_epi8(bytes, r)), gain, gains), lanes);
                }
            }
            left.save(outLeft, masks);
            right.save(outRight, masks);
        }
    }
}
#endif

} // namespace

bool shortPairMixes() noexcept
{
#ifdef RDX_MIX_AVX512
    return vectorUnit() && cpuHasAvx512 && wideWanted.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

void mixShortPairs(const ShortPairs& job, std::int64_t frames, float master, bool store) noexcept
{
#ifdef RDX_MIX_AVX512
    // A "Master Volume" at full scale (its default) multiplies by exactly 1.
    const bool wholeChunks = job.whole && frames % shortChunkFrames == 0;
    if (master == 1.0f) {
        if (wholeChunks)
            mixShortPairsAvx512<MixSample, false, true>(job, frames, master, store);
        else
            mixShortPairsAvx512<MixSample, false, false>(job, frames, master, store);
    } else if (wholeChunks) {
        mixShortPairsAvx512<MixSample, true, true>(job, frames, master, store);
    } else {
        mixShortPairsAvx512<MixSample, true, false>(job, frames, master, store);
    }
#else
    (void)job, (void)frames, (void)master, (void)store;
#endif
}

} // namespace voicemix
