#include "BarLines.h"

#include <algorithm>
#include <cmath>

namespace barlines {

Place placeOf(double beat, double length) noexcept
{
    const double m = std::floor(beat / length);
    double p = beat - m * length;
    if (p < 0.0)
        p = 0.0;
    if (p >= length)
        p = std::nextafter(length, 0.0);
    return {m, p};
}

namespace {

double barsPerPatternOf(double patternLength, double barLength) noexcept
{
    return std::max(1.0, std::ceil(patternLength / barLength - 1e-9));
}

// The bar line `offset` bars from bar `index` of repetition `repetition`.
double candidateFrame(double repetition, double index, int offset, double barsPerPattern, double samplesPerBeat,
                      double patternLength, double barLength) noexcept
{
    index += offset;
    while (index < 0.0) {
        repetition -= 1.0;
        index += barsPerPattern;
    }
    while (index >= barsPerPattern) {
        repetition += 1.0;
        index -= barsPerPattern;
    }
    return frameOf(repetition * patternLength + index * barLength, samplesPerBeat);
}

constexpr int firstCandidate = -1; // the candidates are the bars -1 .. 2 from the start's
constexpr int candidateCount = 4;

// The first of the candidates at or after `start`, infinity when none is.
double firstFrom(const double* candidates, double start) noexcept
{
    double best = HUGE_VAL;
    for (int i = 0; i < candidateCount; ++i)
        if (candidates[i] >= start && candidates[i] < best)
            best = candidates[i];
    return best;
}

} // namespace

} // namespace barlines

double nextBarLineFrame(double start, double samplesPerBeat, double patternLength, double barLength) noexcept
{
    using namespace barlines;
    const double barsPerPattern = barsPerPatternOf(patternLength, barLength);
    const Place place = placeOf(start / samplesPerBeat, patternLength);
    const double barIndex = std::floor(place.position / barLength);
    double candidates[candidateCount];
    for (int i = 0; i < candidateCount; ++i)
        candidates[i] = candidateFrame(place.repetition, barIndex, firstCandidate + i, barsPerPattern, samplesPerBeat,
                                       patternLength, barLength);
    return firstFrom(candidates, start);
}

BarLineCache::Bar BarLineCache::barOf(double start) const noexcept
{
    const barlines::Place place = barlines::placeOf(start / samplesPerBeat_, patternLength_);
    return {place.repetition, std::floor(place.position / barLength_)};
}

void BarLineCache::rememberBar(double start, double samplesPerBeat, double patternLength, double barLength) noexcept
{
    samplesPerBeat_ = samplesPerBeat;
    patternLength_ = patternLength;
    barLength_ = barLength;
    barsPerPattern_ = barlines::barsPerPatternOf(patternLength, barLength);
    bar_ = barOf(start);
    for (int i = 0; i < barlines::candidateCount; ++i)
        candidates_[i] = barlines::candidateFrame(bar_.repetition, bar_.index, barlines::firstCandidate + i,
                                                  barsPerPattern_, samplesPerBeat, patternLength, barLength);
    firstStart_ = start;
    lastStart_ = start;
    valid_ = true;
    // The frame before the next bar line is the last start of this bar, unless rounding put that
    // frame in the next bar; then only the starts asked for are known to lie in this one.
    const double next = candidates_[1 - barlines::firstCandidate] - 1.0;
    if (next > start) {
        const Bar bar = barOf(next);
        if (bar.repetition == bar_.repetition && bar.index == bar_.index)
            lastStart_ = next;
    }
}

double BarLineCache::next(double start, double samplesPerBeat, double patternLength, double barLength) noexcept
{
    // The bar of a start between two of the same bar is theirs: the bar never goes back as the
    // start grows (each step from start to bar rounds in the same direction for all starts).
    const bool known = valid_ && samplesPerBeat == samplesPerBeat_ && patternLength == patternLength_ &&
                       barLength == barLength_ && start >= firstStart_ && start <= lastStart_;
    if (!known)
        rememberBar(start, samplesPerBeat, patternLength, barLength);
    return barlines::firstFrom(candidates_, start);
}
