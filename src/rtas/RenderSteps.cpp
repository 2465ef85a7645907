/*
 * Implements the engine-free render steps: decoding a fixed-layout host packet into a MIDI event,
 * the bypass copy, and the meters, whose raise and read share per-channel atomic floats with
 * relaxed ordering, so each value is read whole but no order between channels is promised.
 */
#include "RenderSteps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rtasshell {

bn::MidiEvent midiEventFromPacket(const std::uint8_t* packet, int frames) noexcept
{
    std::uint32_t offset = 0;
    // memcpy reads the offset whatever the packet's alignment.
    std::memcpy(&offset, packet, sizeof offset);
    bn::MidiEvent event;
    // Example: with 64 frames an offset of 70 becomes 63; with 0 frames, where frames - 1 would be
    // -1, the last frame is 0.
    const std::uint32_t last = frames > 0 ? static_cast<std::uint32_t>(frames - 1) : 0u;
    event.frameOffset = static_cast<std::int64_t>(std::min(offset, last));
    std::memcpy(event.midiData, packet + 8, sizeof event.midiData);
    return event;
}

void copyBypassed(const float* const* inputs, int inputCount, float* const* outputs, int outputCount,
                  int frames) noexcept
{
    // Without an output array or frames there is nothing to write.
    if (!outputs || frames <= 0)
        return;
    const std::size_t bytes = sizeof(float) * static_cast<std::size_t>(frames);
    for (int c = 0; c < outputCount; ++c) {
        float* out = outputs[c];
        if (!out)
            continue;
        // An input of the same number exists only with an input array and c < inputCount; other
        // outputs get silence.
        const float* in = inputs && c < inputCount ? inputs[c] : nullptr;
        // memmove stays correct even if an input and an output overlap; the same pointer on both
        // sides is left untouched.
        if (!in)
            std::memset(out, 0, bytes);
        else if (in != out)
            std::memmove(out, in, bytes);
    }
}

void OutputMeters::raise(const float* const* outputs, int count, int frames) noexcept
{
    if (!outputs)
        return;
    const int channels = std::min(count, channelCapacity);
    for (int c = 0; c < channels; ++c) {
        const float* out = outputs[c];
        if (!out)
            continue;
        std::atomic<float>& stored = peaks_[static_cast<std::size_t>(c)];
        // Starting from the stored peak lets several blocks between two reads build one maximum.
        float peak = stored.load(std::memory_order_relaxed);
        // The select form vectorises (a max instruction keeps the running peak when x is NaN).
        for (int i = 0; i < frames; ++i) {
            const float x = std::fabs(out[i]);
            peak = x > peak ? x : peak;
        }
        stored.store(peak, std::memory_order_relaxed);
    }
}

bool OutputMeters::read(std::int32_t* values, std::uint8_t* clips, int count) noexcept
{
    bool clipped = false;
    const int channels = std::min(count, channelCapacity);
    for (int c = 0; c < channels; ++c) {
        const auto i = static_cast<std::size_t>(c);
        // exchange takes the peak and zeroes it in one step; example: held 0.5 and no new peaks
        // give reads of 0.5, 0.35, 0.245.
        const float v = std::max(held_[i].load(std::memory_order_relaxed), peaks_[i].exchange(0.0f, std::memory_order_relaxed));
        held_[i].store(static_cast<float>(static_cast<double>(v) * 0.7), std::memory_order_relaxed);
        // Above 1.0, v x 2^31 would leave the 32-bit range, so the channel reports -1 and skips
        // the scaling.
        if (std::fabs(v) > 1.0f) {
            clips[c] = 1;
            values[c] = -1;
            clipped = true;
            continue;
        }
        clips[c] = 0;
        // Example: v 0.5 scales to 2^30 = 1073741824.
        const float scaled = v * 2147483648.0f;
        // Exactly 1.0 scales to 2^31, one past the largest 32-bit value.
        values[c] = scaled >= 2147483648.0f ? 2147483647 : static_cast<std::int32_t>(scaled);
    }
    return clipped;
}

} // namespace rtasshell
