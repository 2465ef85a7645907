#pragma once
// The steps of the RTAS process's render that do not touch the engine: the host's MIDI packets,
// the bypass copy and the output meters. Audio thread unless said otherwise; no allocation,
// no locks.

#include "MidiEvent.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace rtasshell {

// A host MIDI packet: unsigned 32-bit frame offset at byte 0 (host byte order), MIDI bytes at
// 8 .. 11, the rest unread.
constexpr std::size_t midiPacketBytes = 16;

// The engine's event for one packet. An offset at or past the block's end is clamped to its
// last frame (frame 0 for a block of 0 frames).
bn::MidiEvent midiEventFromPacket(const std::uint8_t* packet, int frames) noexcept;

// The master bypass: every output channel of the block gets `frames` samples of the input
// channel of the same number, or zeros where there is no such input. Null outputs are skipped;
// an output that is its own input stays as it is.
void copyBypassed(const float* const* inputs, int inputCount, float* const* outputs, int outputCount,
                  int frames) noexcept;

// Per output channel, the loudest sample since the last read (raised by the render) and the
// held value that decays by 0.7 per read. Each value is one atomic float: the render and the
// meter read (the library's poll, another thread) share them without a lock.
class OutputMeters {
public:
    static constexpr int channelCapacity = 48;

    // Audio thread: raises the peaks of channels 0 .. min(count, 48) - 1 over `frames` samples.
    void raise(const float* const* outputs, int count, int frames) noexcept;

    // The meter poll: for channels 0 .. min(count, 48) - 1, v = max(held, peak), held = 0.7 v,
    // peak = 0; above 1.0 the value is -1 with its clip flag 1, else v x 2^31 truncated and held
    // to 2147483647, clip flag 0. Returns whether any channel clipped.
    bool read(std::int32_t* values, std::uint8_t* clips, int count) noexcept;

    float peak(int channel) const noexcept { return peaks_[static_cast<std::size_t>(channel)].load(std::memory_order_relaxed); }

private:
    std::array<std::atomic<float>, channelCapacity> peaks_{};
    std::array<std::atomic<float>, channelCapacity> held_{};
};

} // namespace rtasshell
