/*
 * Turns the signal into per-frame absolute first differences, then scans them once, keeping a
 * deque of recent frames whose front holds the largest difference of the preceding window. Each
 * frame is tested against that background, and activity and largest sum or peak nearby windows.
 * Those windows are clipped to the signal, so a window reaching before frame 0 or past the end
 * counts only the frames that exist.
 */
#include "OnsetDetect.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace {

// Sum of jump over [from, from + count), clipped to the signal.
double activity(const std::vector<double>& jump, std::int64_t from, int count)
{
    double sum = 0.0;
    const auto n = static_cast<std::int64_t>(jump.size());
    // For example, from = -10 and count = 32 sums jump[0..21].
    for (std::int64_t i = std::max<std::int64_t>(0, from); i < std::min(n, from + count); ++i)
        sum += jump[static_cast<std::size_t>(i)];
    return sum;
}

double largest(const std::vector<double>& jump, std::int64_t from, int count)
{
    double most = 0.0;
    const auto n = static_cast<std::int64_t>(jump.size());
    for (std::int64_t i = std::max<std::int64_t>(0, from); i < std::min(n, from + count); ++i)
        most = std::max(most, jump[static_cast<std::size_t>(i)]);
    return most;
}

}  // namespace

std::vector<std::int64_t> detectOnsets(const std::vector<double>& signal, const OnsetSettings& settings)
{
    const auto n = static_cast<std::int64_t>(signal.size());
    std::vector<double> jump(signal.size(), 0.0);
    double loudest = 0.0;
    for (std::int64_t i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // Frame 0 is measured against silence, so audio that starts loud counts as a jump there.
        jump[k] = std::fabs(signal[k] - (i > 0 ? signal[k - 1] : 0.0));
        loudest = std::max(loudest, jump[k]);
    }
    // On an all-zero signal both loudest and floor are 0, and no frame gets past here > floor.
    const double floor = settings.floorLevel * loudest;
    std::vector<std::int64_t> onsets;
    // Sliding maximum of jump over [i - backgroundFrames, i - 1]: indices with falling values.
    std::deque<std::int64_t> window;
    for (std::int64_t i = 0; i < n; ++i) {
        // Frame i is not yet in the deque, so the background covers only [i - backgroundFrames, i
        // - 1].
        while (!window.empty() && window.front() < i - settings.backgroundFrames)
            window.pop_front();
        const double background = window.empty() ? 0.0 : jump[static_cast<std::size_t>(window.front())];
        const double here = jump[static_cast<std::size_t>(i)];
        // With holdFrames 256 and an onset at 1000, frames up to 1256 are skipped.
        const bool held = !onsets.empty() && i - onsets.back() <= settings.holdFrames;
        if (!held && here > floor && here > settings.startRatio * background &&
            largest(jump, i, settings.riseFrames) > settings.ratio * background &&
            activity(jump, i + 1, settings.confirmFrames) >
                settings.ratio * activity(jump, i - settings.confirmFrames, settings.confirmFrames))
            onsets.push_back(i);
        // Runs after the test so a frame never counts as its own background, and keeps the deque's
        // values falling from front to back.
        while (!window.empty() && jump[static_cast<std::size_t>(window.back())] <= here)
            window.pop_back();
        window.push_back(i);
    }
    return onsets;
}
