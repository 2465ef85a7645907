// The RTAS shell's value conversions and the render steps that do not need the engine: MIDI
// packets, the bypass copy, the meters.

#include "ControlValues.h"
#include "FloatChannels.h"
#include "RenderSteps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// The two ends of the host's 32-bit control range, which map to 0.0 and 1.0.
constexpr std::int32_t minLong = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t maxLong = std::numeric_limits<std::int32_t>::max();

std::vector<std::uint8_t> packet(std::uint32_t offset, std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
{
    // Bytes other than the offset and the three MIDI bytes hold 0xEE, so a conversion that read
    // them would show it; byte 11 is set to zero.
    std::vector<std::uint8_t> bytes(rtasshell::midiPacketBytes, 0xEE); // unread bytes hold rubbish
    std::memcpy(bytes.data(), &offset, sizeof offset);
    bytes[8] = status;
    bytes[9] = data1;
    bytes[10] = data2;
    bytes[11] = 0;
    return bytes;
}

using Block = FloatChannels;

} // namespace

TEST(RtasShellValues, ControlLongsReachTheEngineAsNormalisedValues)
{
    struct Case {
        std::int32_t control;
        float value;
    };
    // The range maps linearly onto 0..1: the minimum gives 0, zero gives 0.5 and the maximum gives
    // 1; the sign checks below confirm that the mapping rises.
    for (const Case c : {Case{minLong, 0.0f}, Case{0, 0.5f}, Case{maxLong, 1.0f}}) {
        SCOPED_TRACE(c.control);
        EXPECT_EQ(controlLongToFloat(c.control), c.value);
    }
    EXPECT_LT(controlLongToFloat(-1000000), 0.5f);
    EXPECT_GT(controlLongToFloat(1000000), 0.5f);
}

TEST(RtasShellValues, NormalisedValuesBecomeControlLongsAndOutOfRangeValuesActAsTheirEnds)
{
    struct Case {
        float value;
        std::int32_t control;
    };
    // Values above 1, including +inf, clamp to the maximum; values below 0 and NaN clamp to the
    // minimum.
    const Case cases[] = {{0.0f, minLong}, {0.5f, 0},         {1.0f, maxLong},
                          {2.0f, maxLong}, {1e30f, maxLong},  {-0.5f, minLong},
                          {-1e30f, minLong}, {std::numeric_limits<float>::quiet_NaN(), minLong},
                          {std::numeric_limits<float>::infinity(), maxLong}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(floatToControlLong(c.value), c.control);
    }
    // Every 1/256 step survives the trip through the host within a float's rounding.
    for (int k = 0; k <= 256; ++k) {
        // For example, k = 64 gives 0.25, which must come back within 1e-7 after the round trip.
        const float x = static_cast<float>(k) / 256.0f;
        EXPECT_NEAR(controlLongToFloat(floatToControlLong(x)), x, 1e-7f) << k;
    }
}

TEST(RtasShellRender, PacketsBecomeEngineEventsWithTheirOffsetInsideTheBlock)
{
    struct Case {
        std::uint32_t offset;
        int frames;
        std::int64_t expected;
    };
    // The offset is clamped to the last frame of the block: 512 in 512 gives 511, 0xFFFFFFFF gives
    // 511 rather than wrapping, and a block of zero frames gives 0.
    const Case cases[] = {{100, 512, 100}, {0, 512, 0}, {511, 512, 511}, {512, 512, 511},
                          {0xFFFFFFFFu, 512, 511}, {7, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " in " << c.frames);
        const auto bytes = packet(c.offset, 0x90, 36, 127);
        const bn::MidiEvent e = rtasshell::midiEventFromPacket(bytes.data(), c.frames);
        EXPECT_EQ(e.frameOffset, c.expected);
        EXPECT_EQ(e.midiData[0], 0x90);
        EXPECT_EQ(e.midiData[1], 36);
        EXPECT_EQ(e.midiData[2], 127);
        EXPECT_EQ(e.midiData[3], 0);
        // The event's size field holds the struct's size, and every field the packet does not
        // carry is zero.
        EXPECT_EQ(e.size, static_cast<std::int64_t>(sizeof(bn::MidiEvent)));
        EXPECT_EQ(e.noteLength, 0);
        EXPECT_EQ(e.noteOffset, 0);
        EXPECT_EQ(e.detune, 0);
        EXPECT_EQ(e.noteOffVelocity, 0);
    }
}

TEST(RtasShellRender, BypassWritesEveryOutputFromItsInputOrZeros)
{
    for (int inputCount : {0, 2, 18}) {
        SCOPED_TRACE(inputCount);
        Block in(inputCount, 64, 0.0f);
        for (int c = 0; c < inputCount; ++c)
            for (int i = 0; i < 64; ++i)
                in.data[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] = static_cast<float>(c + 1) + 0.001f * i;
        Block out(18, 64, 7.0f);
        // A null output pointer is skipped, so its 7.0s stay; outputs past inputCount are filled
        // with zeros.
        out.pointers[5] = nullptr; // skipped
        rtasshell::copyBypassed(in.pointers.data(), inputCount, out.pointers.data(), 18, 64);
        for (int c = 0; c < 18; ++c) {
            const auto& channel = out.data[static_cast<std::size_t>(c)];
            if (c == 5)
                EXPECT_EQ(channel[3], 7.0f);
            else if (c < inputCount)
                EXPECT_EQ(channel, in.data[static_cast<std::size_t>(c)]) << c;
            else
                EXPECT_EQ(channel, std::vector<float>(64, 0.0f)) << c;
        }
    }
    Block inPlace(2, 16, 0.25f); // outputs that are their inputs
    // With inputs and outputs at the same addresses, the copy must leave the samples unchanged.
    rtasshell::copyBypassed(inPlace.pointers.data(), 2, inPlace.pointers.data(), 2, 16);
    EXPECT_EQ(inPlace.data[1], std::vector<float>(16, 0.25f));
}

TEST(RtasShellMeters, FullScaleReadsTheLargestValueAndAboveItClips)
{
    struct Case {
        float peak;
        std::int32_t value;
        std::uint8_t clip;
    };
    // Magnitude maps onto the long range, so 1.0 or -1.0 reads as the maximum and 0.5 as 2^30. Any
    // magnitude above 1 reads as -1 with the clip flag set, and read returns true when any channel
    // clipped.
    const Case cases[] = {{1.0f, maxLong, 0}, {-1.0f, maxLong, 0}, {1.0001f, -1, 1}, {-1.0001f, -1, 1},
                          {0.5f, 1073741824, 0}, {0.0f, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.peak);
        rtasshell::OutputMeters meters;
        Block out(18, 32, 0.0f);
        // The peak sits only in channel 4, at frame 17 of 32, so channel 3 must read zero and show
        // no clip.
        out.data[4][17] = c.peak;
        meters.raise(out.pointers.data(), 18, 32);
        std::int32_t values[18];
        std::uint8_t clips[18];
        EXPECT_EQ(meters.read(values, clips, 18), c.clip == 1);
        EXPECT_EQ(values[4], c.value);
        EXPECT_EQ(clips[4], c.clip);
        EXPECT_EQ(values[3], 0);
        EXPECT_EQ(clips[3], 0);
    }
}

TEST(RtasShellMeters, ReadsWithoutARenderDecayByPointSeven)
{
    rtasshell::OutputMeters meters;
    Block out(2, 8, 0.0f);
    out.data[0][2] = -0.5f;
    out.data[1][7] = 0.25f;
    meters.raise(out.pointers.data(), 2, 8);
    std::int32_t first[2], second[2], third[2];
    std::uint8_t clips[2];
    meters.read(first, clips, 2);
    meters.read(second, clips, 2);
    // -0.5 reads as 2^30 because the meter takes the magnitude, and 0.25 reads as 2^29; the second
    // read, with no raise between, holds 0.7 of the first.
    EXPECT_EQ(first[0], 1073741824);
    EXPECT_EQ(first[1], 536870912);
    for (int c = 0; c < 2; ++c)
        EXPECT_NEAR(static_cast<double>(second[c]), 0.7 * first[c], 256.0) << c;
    // A render's louder peak takes over from the held value.
    out.data[0][2] = 0.9f;
    meters.raise(out.pointers.data(), 2, 8);
    meters.read(third, clips, 2);
    // The raised 0.9 beats the decayed 0.35, so it reads as 0.9 * 2^31.
    EXPECT_NEAR(static_cast<double>(third[0]), 0.9 * 2147483648.0, 256.0);
    EXPECT_EQ(meters.peak(0), 0.0f); // the read restarted the peaks
}
