#include "OutputLimiters.h"

#include <algorithm>
#include <cmath>

namespace bn {
namespace dsp {

namespace {
constexpr double settingTolerance = 1e-8;

// A host may send any number. Past 0..1 the drive or the make-up becomes infinite, and an
// infinite drive times a silent frame leaves every gain NaN from then on.
double normalised(double value) noexcept
{
    return !(value > 0.0) ? 0.0 : (value > 1.0 ? 1.0 : value);
}
} // namespace

template <typename T>
double BasicOutputLimiters<T>::driveFor(double limit, double mode) noexcept
{
    const double t = limit < 0.9999999999 ? 2.0 * (1.0 - limit) : 2e-10;
    return mode > 0.5 ? std::pow(10.0, 1.0 - t) : std::pow(10.0, t - 2.0);
}

template <typename T>
double BasicOutputLimiters<T>::makeUpFor(double makeUp) noexcept
{
    return std::pow(10.0, (makeUp * 0.5 + 0.5) * 2.0 - 1.0);
}

template <typename T>
void BasicOutputLimiters<T>::applySettings(double limit, double makeUp) noexcept
{
    takenLimit_ = limit;
    takenMakeUp_ = makeUp;
    limit = normalised(limit);
    makeUp = normalised(makeUp);
    if (std::fabs(limit - lastLimit_) > settingTolerance) {
        lastLimit_ = limit;
        for (auto& l : limiters_)
            l.setDrive(static_cast<T>(driveFor(limit, static_cast<double>(l.mode()))));
    }
    if (std::fabs(makeUp - lastMakeUp_) > settingTolerance) {
        lastMakeUp_ = makeUp;
        const double factor = makeUpFor(makeUp);
        for (auto& l : limiters_)
            l.setMakeUp(static_cast<T>(factor));
    }
}

template <typename T>
void BasicOutputLimiters<T>::run(T* const* buffers, int frames, bool enabled, double limit, double makeUp) noexcept
{
    if (!enabled)
        return;
    applySettings(limit, makeUp);
    Limiter<T>::processPairs(limiters_, buffers, frames);
    recoverPairs(buffers, frames, (1u << pairCount) - 1);
}

template <typename T>
void BasicOutputLimiters<T>::run(T* const* buffers, int frames, bool enabled, double limit, double makeUp,
                                 unsigned soundingPairs) noexcept
{
    constexpr unsigned all = (1u << pairCount) - 1;
    soundingPairs &= all;
    // From this many sounding pairs on, all eight side by side in the vector unit cost no more.
    constexpr int allFromCount = 4;
    if (!enabled)
        return;
    if (limit != takenLimit_ || makeUp != takenMakeUp_)
        applySettings(limit, makeUp);
    if (__builtin_popcount(soundingPairs) >= allFromCount) {
        Limiter<T>::processPairs(limiters_, buffers, frames, all & ~soundingPairs);
        recoverPairs(buffers, frames, all);
        return;
    }
    int sounding[pairCount];
    int count = 0;
    for (int k = 0; k < pairCount; ++k)
        if (soundingPairs & (1u << k))
            sounding[count++] = k;
    Limiter<T>::processSome(limiters_, buffers, sounding, count, frames);
    if (frames > 0)
        Limiter<T>::advanceSilentPairs(limiters_, all & ~soundingPairs, frames);
    recoverPairs(buffers, frames, soundingPairs);
}

// A sample that is not finite leaves the gain NaN, and a NaN gain never recovers: such a
// pair starts again from the limiter's first state, and its block is silence.
template <typename T>
void BasicOutputLimiters<T>::recoverPairs(T* const* buffers, int frames, unsigned pairs) noexcept
{
    for (int k = 0; k < pairCount; ++k) {
        if (!(pairs & (1u << k)) || std::isfinite(limiters_[k].gain()))
            continue;
        limiters_[k].resetGain();
        if (frames > 0) {
            std::fill(buffers[2 * k], buffers[2 * k] + frames, T(0));
            std::fill(buffers[2 * k + 1], buffers[2 * k + 1] + frames, T(0));
        }
    }
}

template class BasicOutputLimiters<double>;
template class BasicOutputLimiters<float>;

} // namespace dsp
} // namespace bn
