/*
 * Finds the first event at or after a beat with lower_bound. EventSearch keeps its last vector,
 * beat and answer so that it can step forward from there when beats rise.
 */
#include "EventSearch.h"

#include <algorithm>

namespace {

std::size_t firstFromIndex(const std::vector<bn::AutoMidiEvent>& events, std::size_t from, double beat) noexcept
{
    const auto it = std::lower_bound(events.begin() + static_cast<std::ptrdiff_t>(from), events.end(), beat,
                                     [](const bn::AutoMidiEvent& e, double b) { return e.position < b; });
    return static_cast<std::size_t>(it - events.begin());
}

} // namespace

std::size_t firstEventFrom(const std::vector<bn::AutoMidiEvent>& events, double beat) noexcept
{
    return firstFromIndex(events, 0, beat);
}

std::size_t EventSearch::firstFrom(const std::vector<bn::AutoMidiEvent>& events, double beat) noexcept
{
    std::size_t index = 0;
    // Reuse needs the same vector and a beat not below the last one; a NaN beat fails beat >=
    // beat_ and searches from the start.
    if (&events == events_ && beat >= beat_ && index_ <= events.size()) {
        // A few steps forward, then the halving search over what is left.
        constexpr int steps = 4;
        index = index_;
        for (int step = 0; index < events.size() && events[index].position < beat; ++step, ++index) {
            // After four linear steps, the rest is a lower_bound from the current index.
            if (step == steps) {
                index = firstFromIndex(events, index, beat);
                break;
            }
        }
    } else {
        index = firstFromIndex(events, 0, beat);
    }
    events_ = &events;
    beat_ = beat;
    index_ = index;
    return index;
}
