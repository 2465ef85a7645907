#pragma once

#include "AudioUnitRecords.h"
#include "Value.h"
#include "String.h"

#include <cstdint>
#include <utility>
#include <vector>

class VSTPlugIn;

// The Audio Unit buses of one side (input or output), made from the plug-in's pins: bus i has
// the pins firstPin[i] .. firstPin[i + 1] - 1, an active channel count (its width until a
// stream format says otherwise) and the name of its first pin, if the plug-in gives one.
// Built on the main thread at construction; the active counts change with stream formats.
struct BusSide {
    static constexpr int32_t kMaxBuses = 32;

    std::vector<int32_t> firstPin{0};  // count + 1 entries; the last is the pin count
    std::vector<int32_t> active;
    std::vector<platform::cf::Ref<platform::cf::String>> names;

    int32_t count() const { return static_cast<int32_t>(active.size()); }
    int32_t width(int32_t bus) const { return firstPin[std::size_t(bus) + 1] - firstPin[std::size_t(bus)]; }
    int32_t pinCount() const { return firstPin.back(); }
};

// A channel configuration: (input channels, output channels).
using ChannelConfiguration = std::pair<int16_t, int16_t>;

namespace buses {

// The buses of one side. A pin whose properties the plug-in gives starts a bus 2 pins wide
// when it is the first of a stereo pair, else 1, named by its label; without properties the
// bus is 2 wide when the pin count is even, else 1, and has no name. With perBusWidth off every
// bus after the first takes the first's width and only its name is asked. A bus never reaches
// past the last pin: the last one is as wide as the pins left.
BusSide fromPins(VSTPlugIn& plugIn, bool isInput, bool perBusWidth);

// The configurations offered when every input bus has one width and every output bus one
// width (no input bus counts as 0 channels): with canDoMonoIO the mono variants first, then
// (inputs, outputs). Empty when the widths differ: the property is then not offered.
std::vector<ChannelConfiguration> channelConfigurations(const BusSide& inputs, const BusSide& outputs, bool canDoMonoIO);

// The sample rates the unit takes, in Hz: from the telephone rate to 768 kHz, the range the
// plug-in follows. Anything else (infinity, NaN, 0, a negative rate) is refused before it
// reaches the plug-in, the latency or the tail as a 32-bit float or a divisor.
constexpr double kMinSampleRate = 8000.0;
constexpr double kMaxSampleRate = 768000.0;
bool acceptedSampleRate(double rate);

// The active channel count a stream format gives a bus of width busWidth: 32-bit float,
// non-interleaved linear PCM, one frame per packet, at an accepted rate; as many channels
// as the bus has, 1 on a stereo bus with canDoMonoIO, 2 on a mono bus under host quirk 2 or 3.
// Throws MacOSException -10868 (format not supported) for anything else.
int32_t acceptedChannels(const platform::component::StreamDescription& format, int32_t busWidth, bool canDoMonoIO, int32_t hostQuirk);

} // namespace buses
