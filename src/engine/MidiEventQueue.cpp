#include "MidiEventQueue.h"

#include <algorithm>

MidiEventQueue::MidiEventQueue() : events_(static_cast<std::size_t>(midiEventCapacity)) {}

bool MidiEventQueue::push(const bn::MidiEvent& event) noexcept
{
    if (count_ == events_.size())
        return false;
    if (first_ + count_ == events_.size()) {
        // The front has moved on: the events go back to the start of the array.
        std::move(events_.begin() + static_cast<std::ptrdiff_t>(first_), events_.end(), events_.begin());
        first_ = 0;
    }
    const auto begin = events_.begin() + static_cast<std::ptrdiff_t>(first_);
    const auto end = begin + static_cast<std::ptrdiff_t>(count_);
    bn::MidiEvent queued = event;
    queued.frameOffset = std::max<std::int64_t>(event.frameOffset, 0);
    // Hosts hand events over in the order of their frames: the search is almost always at the end.
    auto at = end;
    while (at != begin && (at - 1)->frameOffset > queued.frameOffset)
        --at;
    std::move_backward(at, end, end + 1);
    *at = queued;
    ++count_;
    return true;
}

void MidiEventQueue::pop() noexcept
{
    ++first_;
    if (--count_ == 0)
        first_ = 0;
}

void MidiEventQueue::moveOn(std::int64_t frames) noexcept
{
    for (std::size_t i = first_; i < first_ + count_; ++i)
        events_[i].frameOffset = std::max<std::int64_t>(events_[i].frameOffset - frames, 0);
}
