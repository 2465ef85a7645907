#pragma once
// Finding where a block's notes begin in a pattern. Audio thread; no allocation.

#include "MidiTrack.h"

#include <cstddef>
#include <vector>

// The index of the first of `events` (in time order) whose position is not below `beat`, as
// std::lower_bound finds it: the reference EventSearch is held to.
std::size_t firstEventFrom(const std::vector<bn::AutoMidiEvent>& events, double beat) noexcept;

// firstEventFrom, started at its last answer for the same events. Blocks ask for growing beats:
// every event before the last answer lies below the last beat, so below a beat at least as
// large, and the answer is that one or a few events after it. A smaller beat (or one that is not
// a number), or other events, is looked for from the start. The events must not change while
// a search remembers them (the sequencer's patterns never do).
class EventSearch {
public:
    std::size_t firstFrom(const std::vector<bn::AutoMidiEvent>& events, double beat) noexcept;

private:
    const std::vector<bn::AutoMidiEvent>* events_ = nullptr;
    double beat_ = 0.0;
    std::size_t index_ = 0;
};
