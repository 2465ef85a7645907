#pragma once

#include "LimiterPairs.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    // next call. Nothing happens for frames <= 0. The reference the other ways are held to: one
    // frame after the other, the gain step as nextGain writes it.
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
    // result as calling process on each. Eight double-precision pairs in mode 1 (the engine's)
    // go through the vector unit where it has one (LimiterPairs.h), the frames it leaves through
    // the frame loop (sideBySide). Bit k of `silentPairs` says that the buffers of pair k hold 0
    // in every frame: the vector unit then leaves them alone.
    template <std::size_t Count>
    static void processPairs(std::array<Limiter, Count>& limiters, T* const* buffers, int frames,
                             unsigned silentPairs = 0) noexcept
    {
        if (frames <= 0)
            return;
        int begin = 0;
        if constexpr (std::is_same<T, double>::value && Count == vectorPairCount)
            begin = processVectorPairs(limiters, buffers, frames, silentPairs);
        if (begin == frames)
            return; // the vector unit took every frame
        int pairs[Count];
        for (std::size_t k = 0; k < Count; ++k)
            pairs[k] = static_cast<int>(k);
        sideBySide(limiters.data(), buffers, pairs, static_cast<int>(Count), begin, frames);
    }

    // Runs limiters[k] over buffers[2k] and buffers[2k + 1] for each k in `pairs` (count of
    // them, fewer than Count), with the same result as calling process on each.
    template <std::size_t Count>
    static void processSome(std::array<Limiter, Count>& limiters, T* const* buffers, const int* pairs, int count,
                            int frames) noexcept
    {
        if (frames <= 0 || count <= 0)
            return;
        sideBySide(limiters.data(), buffers, pairs, count, 0, frames);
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
            const T next = stepGain(gain, T(0), pull);
            if (next == gain)
                break;
            gain = next;
        }
        gain_ = gain;
    }

    // advanceSilent on limiters[k] for each bit k of `pairs`, with the same result. Each gain is
    // a chain from frame to frame, so one pair alone leaves the core waiting on it: the chains
    // advance side by side, frame by frame, each stopping where advanceSilent stops it.
    template <std::size_t Count>
    static void advanceSilentPairs(std::array<Limiter, Count>& limiters, unsigned pairs, int frames) noexcept
    {
        Limiter each[Count];
        T gains[Count];
        bool pulls[Count];
        int count = 0;
        for (std::size_t k = 0; k < Count; ++k) {
            if (!(pairs & (1u << k)))
                continue;
            each[count] = limiters[k];
            gains[count] = limiters[k].gain_;
            pulls[count] = limiters[k].mode_ > T(0.5);
            ++count;
        }
        bool settled[Count] = {};
        for (int i = 0; i < frames; ++i) {
            bool moving = false;
            for (int j = 0; j < count; ++j) {
                if (settled[j])
                    continue;
                const T next = each[j].stepGain(gains[j], T(0), pulls[j]);
                if (next == gains[j]) {
                    settled[j] = true;
                    continue;
                }
                gains[j] = next;
                moving = true;
            }
            if (!moving)
                break;
        }
        int j = 0;
        for (std::size_t k = 0; k < Count; ++k)
            if (pairs & (1u << k))
                limiters[k].gain_ = gains[j++];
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

    // Frames [begin, frames) of the pairs `pairs` (count of them), limiters[k] on buffers 2k and
    // 2k + 1. Each gain depends on the previous frame's, so one pair alone leaves the core
    // waiting on that chain: up to four pairs advance frame by frame side by side, their
    // independent chains overlapping, with their gains kept in registers; more pairs go four
    // at a time (the pairs do not depend on each other).
    static void sideBySide(Limiter* limiters, T* const* buffers, const int* pairs, int count, int begin,
                           int frames) noexcept
    {
        for (int first = 0; first < count; first += 4) {
            const int* group = pairs + first;
            switch (count - first) {
            case 1:
                framesOf<1>(limiters, buffers, group, begin, frames);
                break;
            case 2:
                framesOf<2>(limiters, buffers, group, begin, frames);
                break;
            case 3:
                framesOf<3>(limiters, buffers, group, begin, frames);
                break;
            default:
                framesOf<4>(limiters, buffers, group, begin, frames);
                break;
            }
        }
    }

    template <int N>
    static void framesOf(Limiter* limiters, T* const* buffers, const int* pairs, int begin, int frames) noexcept
    {
        // The settings as local copies: the stores to the buffers cannot change them, so they
        // stay in registers with the gains.
        Limiter each[N];
        T gains[N];
        bool pulls[N];
        T* lefts[N];
        T* rights[N];
        for (int j = 0; j < N; ++j) {
            each[j] = limiters[pairs[j]];
            gains[j] = each[j].gain_;
            pulls[j] = each[j].mode_ > T(0.5);
            lefts[j] = buffers[2 * pairs[j]];
            rights[j] = buffers[2 * pairs[j] + 1];
        }
        for (int i = begin; i < frames; ++i) {
#pragma GCC unroll 4
            for (int j = 0; j < N; ++j) {
                const T left = lefts[j][i];
                const T right = rights[j][i];
                gains[j] = each[j].stepGain(gains[j], left + right, pulls[j]);
                lefts[j][i] = left * each[j].makeUp_ * gains[j];
                rights[j][i] = right * each[j].makeUp_ * gains[j];
            }
        }
        for (int j = 0; j < N; ++j)
            limiters[pairs[j]].gain_ = gains[j];
    }

    // One frame's gain from the previous one and the summed pair. Each step moves the gain
    // by the same amount as "gain - (gain - target) * attack" or "gain + (target - gain) *
    // release" (negation is exact). The choice is an index, not a branch: on noisy material
    // a branch mispredicts about every other frame. The reference form of the step.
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

    // The same step, the same bits, on a shorter chain from gain to gain: both products are
    // computed and one is kept by the comparison's mask, where the index waits for the
    // comparison, then loads the coefficient, then multiplies.
    T stepGain(T gain, T sum, bool pull) const noexcept
    {
        const T s = std::fabs(sum);
        if (pull) {
            const T target = T(1) / (s * drive_ + T(1));
            const T distance = target - gain;
            return gain + greaterPick(gain, target, distance * attack_, distance * release_);
        }
        const T x = T(0.5) * gain * s;
        return gain + greaterPick(x, drive_, (drive_ - x) * attack_, (T(1) - gain) * release_);
    }

    // a > b ? ifGreater : otherwise, with neither a branch nor an index (NaN compares false).
    static T greaterPick(T a, T b, T ifGreater, T otherwise) noexcept
    {
#if defined(__SSE2__)
        if constexpr (std::is_same<T, double>::value) {
            const __m128d mask = _mm_cmpgt_sd(_mm_set_sd(a), _mm_set_sd(b));
            return _mm_cvtsd_f64(
                _mm_or_pd(_mm_and_pd(mask, _mm_set_sd(ifGreater)), _mm_andnot_pd(mask, _mm_set_sd(otherwise))));
        } else if constexpr (std::is_same<T, float>::value) {
            const __m128 mask = _mm_cmpgt_ss(_mm_set_ss(a), _mm_set_ss(b));
            return _mm_cvtss_f32(
                _mm_or_ps(_mm_and_ps(mask, _mm_set_ss(ifGreater)), _mm_andnot_ps(mask, _mm_set_ss(otherwise))));
        }
#endif
        const T picks[2] = {otherwise, ifGreater};
        return picks[a > b];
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
