#pragma once
// Where the sequencer's bar lines fall on the clock. A pattern of `patternLength` beats repeats
// from beat 0; its bars of `barLength` beats start at beats m x patternLength + index x barLength
// (index 0 .. barsPerPattern - 1, the last bar cut short by a pattern that is not a whole number
// of bars), each on frame floor(beat x samplesPerBeat + snap). Audio thread; no allocation.

#include <cmath>

namespace barlines {

// Added before a frame is rounded down, so that a note whose exact frame is a whole number
// is not put one frame early by the rounding of its beat and of the samples per beat. Far
// below the gap between a whole number and the nearest other exact frame (1 / (ticks per
// quarter x tempo), 6.5e-6 frames at 480 ticks and 320 BPM), and far above the rounding
// error (about 2e-8 frames after 20 minutes at 48 kHz).
constexpr double frameSnap = 1e-6;

// The frame on which beat `beat` of the clock starts.
inline double frameOf(double beat, double samplesPerBeat) noexcept
{
    return std::floor(beat * samplesPerBeat + frameSnap);
}

// Repetition m and position p (beats, 0 <= p < length) of beat `beat` in a pattern of
// `length` beats.
struct Place {
    double repetition;
    double position;
};
Place placeOf(double beat, double length) noexcept;

} // namespace barlines

// The frame of the first bar line at or after the clock frame `start`, looked for among the bar
// line before the bar that holds `start`, that bar's own and the two after it (rounding may put
// the start's bar index one off); infinity when none of them is at or after `start`. The lengths
// and samplesPerBeat are finite and above 0. The reference the cache below is held to.
double nextBarLineFrame(double start, double samplesPerBeat, double patternLength, double barLength) noexcept;

// nextBarLineFrame with the same answers, worked out once per bar instead of once per block.
// The answer depends on `start` only through the bar that holds it (its repetition and index,
// which never go back as `start` grows) and through which of that bar's four candidate frames
// are at or after it. So the candidates are kept with the range of starts known to lie in the
// same bar: the first start asked for and the frame before the next bar line's, when that frame
// is found to lie in the same bar. A start inside that range (the same lengths and tempo) picks
// from the kept candidates; any other works the bar out again.
class BarLineCache {
public:
    double next(double start, double samplesPerBeat, double patternLength, double barLength) noexcept;

private:
    struct Bar {
        double repetition;
        double index;
    };
    Bar barOf(double start) const noexcept;
    void rememberBar(double start, double samplesPerBeat, double patternLength, double barLength) noexcept;

    bool valid_ = false;
    double samplesPerBeat_ = 0.0;
    double patternLength_ = 0.0;
    double barLength_ = 0.0;
    double barsPerPattern_ = 0.0;
    double firstStart_ = 0.0; // starts in [firstStart_, lastStart_] lie in bar_
    double lastStart_ = 0.0;
    Bar bar_{0.0, 0.0};
    double candidates_[4] = {};
};
