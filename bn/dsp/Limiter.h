#pragma once

#include "LimiterPairs.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <type_traits>

namespace bn {
namespace dsp {

// Stereo peak limiter with make-up gain. One gain state follows the magnitude of the
// summed pair (left + right), so both sides are always scaled alike and the stereo image
// holds. Audio thread only; no allocation, no locks.
//
// Mode is a plain number: above 0.5 selects the "pull" mode (mode 1), where the gain
// approaches 1 / (|l + r| * drive + 1); otherwise mode 0, where drive is a level threshold.
template <typename T>
class Limiter {
public:
    static constexpr T attackCoefficient = T(0.5011872336272722);     // 10^(-6/20) per frame
    static constexpr T releaseCoefficient = T(5.623413251903491e-05); // 10^(-85/20) per frame
    static constexpr T defaultMode = T(0.6);

    // Limits both buffers in place over `frames` samples; the gain carries over to the
    // next call. Nothing happens for frames <= 0.
    void process(T* left, T* right, int frames) noexcept
    {
        if (frames <= 0)
            return;
        T gain = gain_;
        const bool pull = mode_ > T(0.5);
        for (int i = 0; i < frames; ++i) {
            gain = nextGain(gain, left[i] + right[i], pull);
            left[i] = left[i] * makeUp_ * gain;
            right[i] = right[i] * makeUp_ * gain;
        }
        gain_ = gain;
    }

    // Runs Count limiters over their pairs, limiter k on buffers 2k and 2k + 1, with the same
    // result as calling process on each. Each gain depends on the previous frame's, so one
    // pair alone leaves the core waiting on that chain; the pairs advance frame by frame
    // side by side instead, their independent chains overlapping. Eight double-precision
    // pairs in mode 1 (the engine's) go through the vector unit where it has one
    // (LimiterPairs.h), the frames it leaves through this loop. Bit k of `silentPairs` says that
    // the buffers of pair k hold 0 in every frame: the vector unit then leaves them alone.
    template <std::size_t Count>
    static void processPairs(std::array<Limiter, Count>& limiters, T* const* buffers, int frames,
                             unsigned silentPairs = 0) noexcept
    {
        if (frames <= 0)
            return;
        int begin = 0;
        if constexpr (std::is_same<T, double>::value && Count == vectorPairCount)
            begin = processVectorPairs(limiters, buffers, frames, silentPairs);
        T gains[Count];
        bool pulls[Count];
        for (std::size_t k = 0; k < Count; ++k) {
            gains[k] = limiters[k].gain_;
            pulls[k] = limiters[k].mode_ > T(0.5);
        }
        for (int i = begin; i < frames; ++i) {
            for (std::size_t k = 0; k < Count; ++k) {
                T& left = buffers[2 * k][i];
                T& right = buffers[2 * k + 1][i];
                const Limiter& l = limiters[k];
                gains[k] = l.nextGain(gains[k], left + right, pulls[k]);
                left = left * l.makeUp_ * gains[k];
                right = right * l.makeUp_ * gains[k];
            }
        }
        for (std::size_t k = 0; k < Count; ++k)
            limiters[k].gain_ = gains[k];
    }

    // Runs limiters[k] over buffers[2k] and buffers[2k + 1] for each k in `pairs` (count of
    // them, fewer than Count), side by side frame by frame like processPairs, with the same
    // result as calling process on each.
    template <std::size_t Count>
    static void processSome(std::array<Limiter, Count>& limiters, T* const* buffers, const int* pairs, int count,
                            int frames) noexcept
    {
        if (frames <= 0 || count <= 0)
            return;
        T gains[Count];
        bool pulls[Count];
        T* lefts[Count];
        T* rights[Count];
        for (int j = 0; j < count; ++j) {
            const Limiter& l = limiters[static_cast<std::size_t>(pairs[j])];
            gains[j] = l.gain_;
            pulls[j] = l.mode_ > T(0.5);
            lefts[j] = buffers[2 * pairs[j]];
            rights[j] = buffers[2 * pairs[j] + 1];
        }
        for (int i = 0; i < frames; ++i) {
            for (int j = 0; j < count; ++j) {
                const Limiter& l = limiters[static_cast<std::size_t>(pairs[j])];
                T& left = lefts[j][i];
                T& right = rights[j][i];
                gains[j] = l.nextGain(gains[j], left + right, pulls[j]);
                left = left * l.makeUp_ * gains[j];
                right = right * l.makeUp_ * gains[j];
            }
        }
        for (int j = 0; j < count; ++j)
            limiters[static_cast<std::size_t>(pairs[j])].gain_ = gains[j];
    }

    // The gain that `frames` frames of silence on both sides leave, without the buffers: such a
    // block comes out as silence whatever the gain (0 x make-up x gain is 0), so only the state
    // moves. The gain settles at a value that a silent frame no longer changes (not always 1:
    // near 1 the release step rounds away), and the loop stops there.
    void advanceSilent(int frames) noexcept
    {
        T gain = gain_;
        const bool pull = mode_ > T(0.5);
        for (int i = 0; i < frames; ++i) {
            const T next = nextGain(gain, T(0), pull);
            if (next == gain)
                break;
            gain = next;
        }
        gain_ = gain;
    }

    // drive: how strongly the summed signal pulls the gain down (mode 1), or the level
    // threshold (mode 0). makeUp: a plain output factor.
    void setDrive(T drive) noexcept { drive_ = drive; }
    void setMakeUp(T makeUp) noexcept { makeUp_ = makeUp; }
    void setMode(T mode) noexcept { mode_ = mode; }
    // Back to the gain state a new limiter starts from; the settings stay.
    void resetGain() noexcept { gain_ = T(1); }
    T drive() const noexcept { return drive_; }
    T makeUp() const noexcept { return makeUp_; }
    T mode() const noexcept { return mode_; }
    T gain() const noexcept { return gain_; }

private:
    // The frames limitPullPairs takes, when every limiter is in mode 1; 0 otherwise.
    static int processVectorPairs(std::array<Limiter, vectorPairCount>& limiters, double* const* buffers,
                                  int frames, unsigned silentPairs) noexcept
    {
        double drive[vectorPairCount], makeUp[vectorPairCount], attack[vectorPairCount];
        double release[vectorPairCount], gains[vectorPairCount];
        for (int k = 0; k < vectorPairCount; ++k) {
            const Limiter& l = limiters[k];
            if (!(l.mode_ > T(0.5)))
                return 0;
            drive[k] = l.drive_;
            makeUp[k] = l.makeUp_;
            attack[k] = l.attack_;
            release[k] = l.release_;
            gains[k] = l.gain_;
        }
        const PullPairs pairs{drive, makeUp, attack, release, gains, silentPairs};
        const int done = limitPullPairs(buffers, frames, pairs);
        for (int k = 0; k < vectorPairCount; ++k)
            limiters[k].gain_ = gains[k];
        return done;
    }

    // One frame's gain from the previous one and the summed pair. Each step moves the gain
    // by the same amount as "gain - (gain - target) * attack" or "gain + (target - gain) *
    // release" (negation is exact). The choice is an index, not a branch: on noisy material
    // a branch mispredicts about every other frame.
    T nextGain(T gain, T sum, bool pull) const noexcept
    {
        const T s = std::fabs(sum); // a sign test here would mispredict as often as a gain branch
        if (pull) {
            const T target = T(1) / (s * drive_ + T(1));
            const T coefficients[2] = {release_, attack_};
            return gain + (target - gain) * coefficients[gain > target];
        }
        const T x = T(0.5) * gain * s;
        const T steps[2] = {(T(1) - gain) * release_, (drive_ - x) * attack_};
        return gain + steps[x > drive_];
    }

    T drive_ = T(0.1); // what the drive formula gives for a "Limiter" of 0 in mode 1
    T makeUp_ = T(1);
    T attack_ = attackCoefficient;
    T release_ = releaseCoefficient;
    T mode_ = defaultMode;
    T gain_ = T(1);
};

} // namespace dsp
} // namespace bn
