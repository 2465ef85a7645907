#pragma once

#include <cstdint>

namespace bn {

// One host MIDI event as it reaches the engine, passed by value. The plug-in shell fills it
// from the host's event record; the engine reads frameOffset and midiData.
struct MidiEvent {
    std::int64_t size = 40;        // the record's own size in bytes
    std::int64_t frameOffset = 0;  // frames from the start of the current block
    std::int64_t noteLength = 0;   // copied from the host, unused by the engine
    std::int64_t noteOffset = 0;   // copied from the host, unused by the engine
    std::uint8_t midiData[4] = {0, 0, 0, 0}; // status, data 1, data 2, spare
    std::int8_t detune = 0;
    std::uint8_t noteOffVelocity = 0;
    std::uint8_t reserved[2] = {0, 0};
};

static_assert(sizeof(MidiEvent) == 40, "MidiEvent is a 40-byte record");

} // namespace bn
