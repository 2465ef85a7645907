/*
 * Runs SoxrResample on sine and square waves from signalcheck and checks length, pitch, level,
 * clipping and return codes. Input is an array of per-channel Int24 pointers. Output holds the
 * channels one after another, each in a block of capacity frames, and produced receives the frames
 * written. The function returns 0 on success, -1 when the output is too small, and 1 for an
 * unusable rate.
 */
#include "SignalCheck.h"
#include "SoxrResample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using signalcheck::sine;
using signalcheck::zeroCrossingFrequency;

TEST(SoxrResample, SineKeepsItsFrequencyFrom44100To48000)
{
    const std::size_t frames = 44100;
    const auto left = sine(1000.0, 44100, frames, 4000000);
    const auto right = sine(3000.0, 44100, frames, 2000000);
    const bn::Int24* const input[2] = {left.data(), right.data()};
    // 48000/44100 times more frames plus one: 44100 input frames allow 48001 output frames per
    // channel.
    const auto capacity = static_cast<unsigned long>(frames * (48000.0 / 44100.0) + 1.0);
    std::vector<bn::Int24> output(2 * capacity);
    unsigned long produced = 0;

    ASSERT_EQ(SoxrResample(input, output.data(), frames, capacity, &produced, 44100, 48000, 2, 4), 0);
    EXPECT_LE(produced, capacity);
    EXPECT_NEAR(static_cast<double>(produced), 48000.0, 4.0);
    EXPECT_NEAR(zeroCrossingFrequency(output.data(), produced, 48000), 1000.0, 1.0);
    // The right channel's block starts capacity frames into the output.
    EXPECT_NEAR(zeroCrossingFrequency(output.data() + capacity, produced, 48000), 3000.0, 3.0);

    int32_t peak = 0;
    // Skipping the outer tenths, where the filter settles, the left channel's peak must stay
    // within 1% of its 4000000 amplitude.
    for (std::size_t i = produced / 10; i < produced - produced / 10; ++i)
        peak = std::max(peak, std::abs(output[i].toInt()));
    EXPECT_NEAR(peak, 4000000, 40000) << "level must survive resampling, unscaled";
}

TEST(SoxrResample, OvershootIsClippedNotWrapped)
{
    // A full-scale square wave rings above full scale once band-limited.
    const std::size_t frames = 8820;
    std::vector<bn::Int24> square(frames);
    int inputSignChanges = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        // Fifty frames high and fifty low, so 8820 frames give 176 sign changes in the input.
        square[i] = bn::Int24::fromInt((i / 50) % 2 == 0 ? bn::int24Max : bn::int24Min);
        inputSignChanges += i > 0 && (square[i].toInt() < 0) != (square[i - 1].toInt() < 0);
    }
    const bn::Int24* const input[1] = {square.data()};
    const unsigned long capacity = frames * 2 + 1;
    std::vector<bn::Int24> output(capacity);
    unsigned long produced = 0;
    ASSERT_EQ(SoxrResample(input, output.data(), frames, capacity, &produced, 44100, 88200, 1, 4), 0);

    int outputSignChanges = 0;
    int32_t highest = 0, lowest = 0;
    for (std::size_t i = 1; i < produced; ++i) {
        outputSignChanges += (output[i].toInt() < 0) != (output[i - 1].toInt() < 0);
        highest = std::max(highest, output[i].toInt());
        lowest = std::min(lowest, output[i].toInt());
    }
    // Ringing beyond full scale is pinned at exactly int24Max and int24Min.
    EXPECT_EQ(highest, bn::int24Max);
    EXPECT_EQ(lowest, bn::int24Min);
    // A wrapped overshoot would flip the sign at every ringing peak.
    EXPECT_NEAR(outputSignChanges, inputSignChanges, 2);
}

TEST(SoxrResample, ReportsOverflowAndUnusableRates)
{
    const auto left = sine(500.0, 44100, 4410, 1000000);
    const bn::Int24* const input[2] = {left.data(), left.data()};
    std::vector<bn::Int24> output(2 * 100);
    unsigned long produced = 0;
    // 100 frames per channel is far short of the roughly 4800 that 4410 frames at 44100 become at
    // 48000, so -1 comes back and produced stays within capacity.
    EXPECT_EQ(SoxrResample(input, output.data(), 4410, 100, &produced, 44100, 48000, 2, 4), -1);
    EXPECT_LE(produced, 100u);
    EXPECT_EQ(SoxrResample(input, output.data(), 4410, 100, &produced, 0.0, 48000, 2, 4), 1);
    EXPECT_EQ(produced, 0u);
    EXPECT_EQ(SoxrResample(input, output.data(), 4410, 100, &produced, 44100, std::nan(""), 2, 4), 1);
}

TEST(SoxrResample, EveryQualityProducesTheExpectedLength)
{
    const std::size_t frames = 5000;
    const auto left = sine(440.0, 48000, frames, 3000000);
    const bn::Int24* const input[1] = {left.data()};
    // 5000 * 44100 / 48000 = 4593.75; adding one and truncating gives 4594.
    const auto capacity = static_cast<unsigned long>(frames * (44100.0 / 48000.0) + 1.0);
    // Qualities 0 to 5 and an out-of-range 99 must all succeed with about 4594 frames and the
    // sine's pitch kept.
    for (unsigned long quality : {0ul, 1ul, 2ul, 3ul, 4ul, 5ul, 99ul}) {
        SCOPED_TRACE(quality);
        std::vector<bn::Int24> output(capacity);
        unsigned long produced = 0;
        ASSERT_EQ(SoxrResample(input, output.data(), frames, capacity, &produced, 48000, 44100, 1, quality), 0);
        EXPECT_NEAR(static_cast<double>(produced), frames * 44100.0 / 48000.0, 4.0);
        EXPECT_NEAR(zeroCrossingFrequency(output.data(), produced, 44100), 440.0, 2.0);
    }
}
