#pragma once
// The MIDI events handed to the engine for the render calls to come, kept in the order of their
// frames so that the render can apply each one at its own frame. Audio thread only (the host's
// event call and the render); the constructor runs on the main thread and makes the only
// allocation. A full queue drops the event it is handed: it never grows.

#include "EngineConfig.h"
#include "MidiEvent.h"

#include <cstdint>
#include <vector>

class MidiEventQueue {
public:
    MidiEventQueue();

    // Audio thread. Queues `event` at its frame offset from the start of the next render call
    // (one below 0 counts as 0), after the events already queued for that frame. False when the
    // queue is full: the event is dropped.
    bool push(const bn::MidiEvent& event) noexcept;

    bool empty() const noexcept { return count_ == 0; }
    int size() const noexcept { return static_cast<int>(count_); }
    // The first event in frame order and its frame; only while not empty.
    const bn::MidiEvent& front() const noexcept { return events_[first_]; }
    // The i-th event in frame order, i in 0 .. size() - 1.
    const bn::MidiEvent& operator[](int i) const noexcept { return events_[first_ + static_cast<std::size_t>(i)]; }
    std::int64_t frontFrame() const noexcept { return events_[first_].frameOffset; }
    void pop() noexcept;

    // After a render call of `frames` frames: the events still queued lie past it, and their
    // frames now count from the start of the next call.
    void moveOn(std::int64_t frames) noexcept;

private:
    std::vector<bn::MidiEvent> events_; // midiEventCapacity records, sized once
    std::size_t first_ = 0;             // the queued events are events_[first_ .. first_ + count_)
    std::size_t count_ = 0;
};
