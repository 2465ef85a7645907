#pragma once
// Four doubles at a time to the samples of a 24-bit WAV file, with the vector unit: the same values
// and clip counts as WavFileOut::toInt24. For rdx-render's file writers only.

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define RDX_WAV_AVX2 1

#include <cstdint>

namespace rdx::render::int24pack {

inline bool cpuHasAvx2() noexcept
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

// x x full scale rounded in the current mode (as nearbyint does), held to the 24-bit range (NaN
// as 0), into the four 32-bit lanes of `values`; returns how many were clipped.
__attribute__((target("avx2"))) inline int fourToInt24(__m256d x, __m128i& values) noexcept
{
    constexpr double fullScale = 8388607.0;
    const __m256d top = _mm256_set1_pd(fullScale);
    const __m256d bottom = _mm256_set1_pd(-fullScale - 1.0);
    const __m256d y =
        _mm256_round_pd(_mm256_mul_pd(x, _mm256_set1_pd(fullScale)), _MM_FROUND_CUR_DIRECTION | _MM_FROUND_NO_EXC);
    const __m256d inside = _mm256_and_pd(_mm256_cmp_pd(y, top, _CMP_LE_OQ), _mm256_cmp_pd(y, bottom, _CMP_GE_OQ));
    const int outside = ~_mm256_movemask_pd(inside) & 0xF;
    __m256d held = y;
    if (outside != 0) {
        const __m256d zero = _mm256_setzero_pd();
        const __m256d end = _mm256_blendv_pd(_mm256_blendv_pd(zero, bottom, _mm256_cmp_pd(y, zero, _CMP_LT_OQ)), top,
                                             _mm256_cmp_pd(y, zero, _CMP_GT_OQ));
        held = _mm256_blendv_pd(end, y, inside);
    }
    values = _mm256_cvtpd_epi32(held);
    return __builtin_popcount(static_cast<unsigned>(outside));
}

// The same into values[0..3].
__attribute__((target("avx2"))) inline int fourToInt24(__m256d x, std::int32_t* values) noexcept
{
    __m128i packed;
    const int clipped = fourToInt24(x, packed);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(values), packed);
    return clipped;
}

// Four stereo frames, left and right as fourToInt24 gives them, as the file's 24 bytes at `out`;
// writes 28 (the last 4 are left for the next frames to overwrite).
__attribute__((target("avx2"))) inline void storeFourStereo(__m128i left, __m128i right, unsigned char* out) noexcept
{
    // The low 3 bytes of each 32-bit value, packed.
    const __m128i low3 = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(_mm_unpacklo_epi32(left, right), low3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 12), _mm_shuffle_epi8(_mm_unpackhi_epi32(left, right), low3));
}

}  // namespace rdx::render::int24pack
#endif
