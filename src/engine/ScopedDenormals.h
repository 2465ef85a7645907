#pragma once
// Flush-to-zero and denormals-are-zero for the current thread while the guard lives; the
// thread's previous floating-point mode comes back when it goes. The render sets it so that
// limiter envelopes and fades decaying toward zero never drop into slow denormal arithmetic;
// the host's own mode is untouched outside our render.

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

#include <cstdint>

class ScopedDenormals {
public:
    ScopedDenormals() noexcept : saved_(read())
    {
        write(saved_ | flushBits);
    }
    ~ScopedDenormals() { write(saved_); }
    ScopedDenormals(const ScopedDenormals&) = delete;
    ScopedDenormals& operator=(const ScopedDenormals&) = delete;

private:
#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64)
    static constexpr std::uint64_t flushBits = 0x8040; // MXCSR: flush-to-zero 0x8000, denormals-are-zero 0x40
    static std::uint64_t read() noexcept { return _mm_getcsr(); }
    static void write(std::uint64_t mode) noexcept { _mm_setcsr(static_cast<unsigned>(mode)); }
#elif defined(__aarch64__)
    static constexpr std::uint64_t flushBits = 1ULL << 24; // FPCR.FZ
    static std::uint64_t read() noexcept
    {
        std::uint64_t mode;
        __asm__ __volatile__("mrs %0, fpcr" : "=r"(mode));
        return mode;
    }
    static void write(std::uint64_t mode) noexcept { __asm__ __volatile__("msr fpcr, %0" : : "r"(mode)); }
#else
    static constexpr std::uint64_t flushBits = 0;
    static std::uint64_t read() noexcept { return 0; }
    static void write(std::uint64_t) noexcept {}
#endif

    std::uint64_t saved_;
};
