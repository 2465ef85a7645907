#pragma once

#include "Limiter.h"

#include <array>
#include <limits>

namespace bn {
namespace dsp {

// The engine's eight output-pair limiters and the settings last applied to them, on samples
// of type T (double for the VST 2 engine, float for the RTAS one; the settings are worked out
// in double and rounded to T). Limiter k works on buffers 2k and 2k + 1. Audio thread only.
template <typename T>
class BasicOutputLimiters {
public:
    static constexpr int pairCount = 8;

    // buffers: 2 * pairCount channels of at least `frames` samples, limited in place.
    // limit and makeUp are the normalised "Limiter" and "Make Up" values (0..1); values past
    // either end act as that end.
    // While `enabled` is false the buffers pass untouched and drive, make-up and gain
    // states stay as they are; the remembered values are compared again once it is on.
    // A pair whose gain is not finite after the block (a sample that was not) starts again
    // from the first gain state, and its buffers are cleared for the block.
    void run(T* const* buffers, int frames, bool enabled, double limit, double makeUp) noexcept;
    // The same where only the pairs of `soundingPairs` (bit k: pair k) may hold signal and the
    // buffers of the others hold 0: those are not touched (they stay 0, as limiting them would
    // leave them) and their limiters' states move on as silence moves them. Settings equal to
    // those applySettings last took are not applied again: it would leave everything as it is.
    void run(T* const* buffers, int frames, bool enabled, double limit, double makeUp,
             unsigned soundingPairs) noexcept;

    // Recomputes drive or make-up only for a value that moved by more than 1e-8 since it
    // was last applied, so the powers of ten are not paid for every block. Called again with
    // the same two values it changes nothing (each remembered value is then within 1e-8).
    void applySettings(double limit, double makeUp) noexcept;

    const Limiter<T>& limiter(int pair) const noexcept { return limiters_[pair]; }

    // Drive for a normalised "Limiter" value: 10^(2v - 1) in mode 1, 10^(-2v) in mode 0
    // (with v just below 1 treated as 1).
    static double driveFor(double limit, double mode) noexcept;
    // Make-up factor for a normalised "Make Up" value: 10^m (x1 .. x10).
    static double makeUpFor(double makeUp) noexcept;

private:
    // A pair whose gain came out not finite starts again, its block silent.
    void recoverPairs(T* const* buffers, int frames, unsigned pairs) noexcept;

    std::array<Limiter<T>, pairCount> limiters_{};
    // Start far from any real value so the first enabled block applies the parameters.
    double lastLimit_ = 1e-10;
    double lastMakeUp_ = 1e-10;
    // The values applySettings last took, as given (NaN before the first call, and never equal).
    double takenLimit_ = std::numeric_limits<double>::quiet_NaN();
    double takenMakeUp_ = std::numeric_limits<double>::quiet_NaN();
};

extern template class BasicOutputLimiters<double>;
extern template class BasicOutputLimiters<float>;
using OutputLimiters = BasicOutputLimiters<double>;

} // namespace dsp
} // namespace bn
