/*
 * Tests meterValue, which maps a peak to a meter position, and peakMagnitude, which finds the
 * largest magnitude in a block. Also tests measurePairs, which takes the loudest left and right
 * peaks across eight channel pairs.
 */
#include "LevelMeter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

using namespace bn::dsp;

TEST(LevelMeter, ValueMapsFortyDecibelsOntoZeroToOne)
{
    struct Case {
        float peak;
        double value;
    };
    // Each 20 dB away from full scale moves the value by 0.5: 0.1 is 20 dB down and reads 0.5,
    // 0.001 is 60 dB down and reads -0.5, with no clamp at 0. Peaks of 0.5 and 2.0 are both 6.02
    // dB from full scale and read 1 - 6.02/40.
    const Case cases[] = {
        {1.0f, 1.0}, {0.1f, 0.5}, {0.01f, 0.0}, {0.001f, -0.5},
        {0.5f, 1.0 - 6.0205999 / 40.0}, {2.0f, 1.0 - 6.0205999 / 40.0}, // above full scale reads low too
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "peak " << c.peak);
        EXPECT_NEAR(meterValue(c.peak), c.value, 1e-6);
    }
    EXPECT_EQ(meterValue(1.0f), 1.0);
    // A zero peak reads negative infinity rather than a floor value.
    EXPECT_EQ(meterValue(0.0f), -std::numeric_limits<double>::infinity());
}

TEST(LevelMeter, PeakIsLargestMagnitudeInSinglePrecision)
{
    const std::vector<double> samples = {0.25, -0.75, 0.5, 0.75, -0.1};
    EXPECT_EQ(peakMagnitude(samples.data(), 5), 0.75f);
    EXPECT_EQ(peakMagnitude(samples.data(), 1), 0.25f);
    EXPECT_EQ(peakMagnitude(samples.data(), 0), 0.0f);

    std::vector<double> odd(65, 0.0);
    // Index 64 is the single frame left over from a 65-frame block.
    odd[64] = -0.3; // the tail frame of an odd block is measured
    EXPECT_EQ(peakMagnitude(odd.data(), 65), static_cast<float>(0.3));
}

TEST(LevelMeter, ReportsLoudestPairOnEachSide)
{
    std::array<std::vector<double>, 16> data;
    std::array<const double*, 16> pointers{};
    for (int c = 0; c < 16; ++c) {
        data[c].assign(32, 0.0);
        pointers[c] = data[c].data();
    }
    // Channel 2k is pair k's left side and 2k+1 its right side, so channel 6 is pair 3's left; the
    // magnitude of -1.0 is reported as 1.0.
    data[6][17] = -1.0; // pair 3, left
    auto peaks = measurePairs(pointers.data(), 8, 32);
    EXPECT_EQ(peaks.left, 1.0f);
    EXPECT_EQ(peaks.right, 0.0f);
    EXPECT_EQ(meterValue(peaks.left), 1.0);
    EXPECT_EQ(meterValue(peaks.right), -std::numeric_limits<double>::infinity());

    data[1][3] = 0.1;  // pair 0, right
    // Each side reports the largest peak over all pairs, so 0.2 from pair 7 wins over 0.1 from
    // pair 0.
    data[15][0] = 0.2; // pair 7, right: louder
    peaks = measurePairs(pointers.data(), 8, 32);
    EXPECT_EQ(peaks.right, 0.2f);
}
