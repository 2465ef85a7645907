/*
 * Groups the plug-in's input or output pins into Audio Unit buses, derives the channel
 * configurations to offer, and checks the sample rates and stream formats the host proposes.
 * fromPins builds a BusSide whose firstPin offsets give each bus's width. channelConfigurations
 * and acceptedChannels then work only from those widths, plus the mono flag and host quirk passed
 * in.
 */
#include "AUWrapBuses.h"

#include "AUWrapException.h"
#include "VSTPlugIn.h"
#include "VstPinProperties.h"

#include <algorithm>
#include <cstring>

using namespace platform::component;
namespace cf = platform::cf;

namespace buses {

BusSide fromPins(VSTPlugIn& plugIn, bool isInput, bool perBusWidth)
{
    BusSide side;
    // A negative pin count from the plug-in is taken as no pins.
    const int32_t pins = std::max(isInput ? plugIn.getInputCount() : plugIn.getOutputCount(), 0);
    int32_t pin = 0;
    int32_t firstWidth = 0;
    // Stops at 32 buses even if pins remain, so any later pins belong to no bus.
    while (pin < pins && side.count() < BusSide::kMaxBuses) {
        VstPinProperties properties{};
        const bool answered = isInput ? plugIn.getInputProperties(pin, &properties) : plugIn.getOutputProperties(pin, &properties);
        int32_t width = 0;
        // With perBusWidth off and a first pin marked stereo, every later bus takes width 2,
        // whatever its own pin properties say.
        if (side.count() > 0 && !perBusWidth)
            width = firstWidth;
        else if (answered)
            width = (properties.flags & kVstPinIsStereo) != 0 ? 2 : 1;
        else
            width = pins % 2 == 0 ? 2 : 1;
        // Clamps the last bus to the pins left. With 5 pins that all answer stereo, the widths are
        // 2, 2 and then 1.
        width = std::min(width, pins - pin);
        if (side.count() == 0)
            firstWidth = width;
        cf::Ref<cf::String> name;
        if (answered) {
            // Forces a terminator into the last byte before converting, in case the plug-in filled
            // the whole label.
            properties.label[sizeof properties.label - 1] = 0;
            name = cf::Ref<cf::String>(cf::String::create(properties.label, cf::Encoding::MacRoman));
        }
        side.active.push_back(width);
        side.names.push_back(name);
        pin += width;
        // The end of this bus is also the start of the next one.
        side.firstPin.push_back(pin);
    }
    return side;
}

namespace {

// The width every bus of the side has, 0 for no bus, -1 when they differ.
int32_t commonWidth(const BusSide& side)
{
    // With no buses the side counts as 0 channels, so a plug-in without inputs still offers
    // configurations.
    if (side.count() == 0)
        return 0;
    const int32_t width = side.width(0);
    for (int32_t bus = 1; bus < side.count(); ++bus) {
        if (side.width(bus) != width)
            return -1;
    }
    return width;
}

} // namespace

std::vector<ChannelConfiguration> channelConfigurations(const BusSide& inputs, const BusSide& outputs, bool canDoMonoIO)
{
    std::vector<ChannelConfiguration> configurations;
    const int32_t in = commonWidth(inputs);
    const int32_t out = commonWidth(outputs);
    // Any side whose buses differ in width gives no configurations at all.
    if (in < 0 || out < 0)
        return configurations;
    const auto add = [&](int32_t i, int32_t o) { configurations.emplace_back(int16_t(i), int16_t(o)); };
    // For inputs 2 and outputs 2 with canDoMonoIO, the list is (1,1), (1,2), (2,1), (2,2). For
    // inputs 0 and outputs 2 it is (0,1), (0,2).
    if (canDoMonoIO) {
        if (in == 2) {
            if (out == 2)
                add(1, 1);
            add(1, out);
        }
        if (out == 2)
            add(in, 1);
    }
    add(in, out);
    return configurations;
}

bool acceptedSampleRate(double rate)
{
    return rate >= kMinSampleRate && rate <= kMaxSampleRate;   // false for NaN
}

int32_t acceptedChannels(const StreamDescription& format, int32_t busWidth, bool canDoMonoIO, int32_t hostQuirk)
{
    constexpr uint32_t needed = kFormatFlagIsFloat | kFormatFlagIsNonInterleaved;
    const int32_t channels = static_cast<int32_t>(format.channelsPerFrame);
    // Every field must match the single shape the unit renders: 4-byte float samples, one per
    // packet, in non-interleaved buffers.
    const bool linear = format.formatId == kFormatLinearPCM && format.framesPerPacket == 1 && format.bytesPerPacket == 4
                        && format.bytesPerFrame == 4 && format.bitsPerChannel == 32 && (format.formatFlags & needed) == needed
                        && channels > 0;
    const bool rate = acceptedSampleRate(format.sampleRate);
    if (linear && rate) {
        // Checked in this order, and the first match wins. Every other combination, including a
        // valid shape at an unaccepted rate, falls through to the throw.
        if (channels == busWidth)
            return channels;
        if (channels == 1 && busWidth == 2 && canDoMonoIO)
            return 1;
        if (channels == 2 && busWidth == 1 && (hostQuirk == 2 || hostQuirk == 3))
            return 2;
    }
    throw MacOSException(kFormatNotSupported);
}

} // namespace buses
