#pragma once
// A Standard MIDI File read for the engine's MIDI input: its channel messages in time order, each
// at the frame where the render tempo puts it.
#include <cstdint>
#include <string>
#include <vector>

namespace rdx::render {

struct TimedMidi {
    std::int64_t frame;    // from beat 0 of the render
    std::uint8_t status;   // channel message: 0x80..0xEF
    std::uint8_t data1;
    std::uint8_t data2;    // 0 for the one-byte messages
};

// Reads the file's channel messages of every track, merged and ordered by time (file order among
// messages at the same tick). Ticks are beats at the render tempo: frame = floor(tick / division x
// 60 x rate / bpm), the rule the sequencer uses for its own notes; the file's tempo events are not
// followed, so the file and the rhythm share one clock. Throws std::runtime_error for a file that
// cannot be read, is malformed, or counts time in SMPTE frames.
std::vector<TimedMidi> readMidiInput(const std::string& path, int bpm, int sampleRate);

}  // namespace rdx::render
