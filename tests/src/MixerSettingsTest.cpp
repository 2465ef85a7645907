/*
 * Checks how readMixerSettings turns the normalised host values of a PluginAudioData into a
 * MixerSettings: the table defaults, the velocity cap, gains held to 0..1, solo against mute, and
 * the out pair. Each test builds a fresh PluginAudioData, sets parameters through getParam and
 * set, and reads back only the returned MixerSettings. setStrip takes instrument indices 0..7,
 * while strip, plays and voiceLevel take 1..8, so index 2 set here is read back as strip(3).
 */
#include "MixerSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

// Sets one strip parameter of a zero-based instrument, found through g_mixerParams, to a
// normalised host value.
void setStrip(PluginAudioData& params, int instrument, int strip, float value)
{
    params.getParam(g_mixerParams[instrument][strip])->set(value);
}

} // namespace

TEST(MixerSettings, ReadsTheTableDefaults)
{
    const PluginAudioData params;
    const MixerSettings m = readMixerSettings(params);
    EXPECT_FLOAT_EQ(m.masterVolume, 1.0f);
    EXPECT_FLOAT_EQ(m.masterReverb, 0.4f);
    for (int i = 1; i <= kInstrumentCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(m.strip(i).volume, 0.75f);
        EXPECT_EQ(m.strip(i).velocityCap, 127);
        EXPECT_EQ(m.strip(i).outPair, 0);
        EXPECT_TRUE(m.plays(i));
    }
    EXPECT_FLOAT_EQ(m.strip(2).reverb, 0.75f); // Snare
    // The defaults make the reverb level the product 0.75 × 0.75 × 0.4 = 0.225, while the dry
    // level is the strip volume alone.
    EXPECT_FLOAT_EQ(m.voiceLevel(2, true), 0.75f * 0.75f * 0.4f);
    EXPECT_FLOAT_EQ(m.voiceLevel(2, false), 0.75f);
}

TEST(MixerSettings, VelocityCapIsTheIntegerPartOfNormalisedTimes127)
{
    // Each of the 128 steps k/127 must read back as exactly k, so float error in k/127 × 127 must
    // not drop the cap to k − 1.
    for (int k = 0; k <= 127; ++k) {
        PluginAudioData params;
        setStrip(params, 0, kStripVelocity, static_cast<float>(k) / 127.0f);
        EXPECT_EQ(readMixerSettings(params).strip(1).velocityCap, k);
    }
    PluginAudioData params;
    setStrip(params, 0, kStripVelocity, -0.5f); // out-of-range host values stay a velocity
    EXPECT_EQ(readMixerSettings(params).strip(1).velocityCap, 0);
    // 2.0 × 127 would be 254; the cap still reads 127.
    setStrip(params, 0, kStripVelocity, 2.0f);
    EXPECT_EQ(readMixerSettings(params).strip(1).velocityCap, 127);
}

TEST(MixerSettings, GainsPastTheirRangeActAsTheirEnds)
{
    struct Case {
        float sent, actsAs;
    };
    // The parameters themselves already take an infinite value or a NaN as 0.
    const Case cases[] = {{2.0f, 1.0f}, {1e30f, 1.0f}, {-1.0f, 0.0f}, {-1e30f, 0.0f},
                          {HUGE_VALF, 0.0f}, {std::nanf(""), 0.0f}, {0.25f, 0.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        PluginAudioData params;
        params.getParam(kParamMasterVolume)->set(c.sent);
        params.getParam(kParamReverb)->set(c.sent);
        setStrip(params, 2, kStripVolume, c.sent);
        setStrip(params, 2, kStripReverb, c.sent);
        const MixerSettings m = readMixerSettings(params);
        EXPECT_EQ(m.masterVolume, c.actsAs);
        EXPECT_EQ(m.masterReverb, c.actsAs);
        EXPECT_EQ(m.strip(3).volume, c.actsAs);
        EXPECT_EQ(m.strip(3).reverb, c.actsAs);
        // With every gain set to the same value, the reverb level expected is that value cubed;
        // for 0.25 that is 0.015625.
        EXPECT_EQ(m.voiceLevel(3, true), c.actsAs * c.actsAs * c.actsAs);
    }
}

TEST(MixerSettings, SoloWinsOverMute)
{
    struct Case {
        std::set<int> soloed, muted; // instrument indices 0..7
        int instrument;              // 1..8
        bool plays;
    };
    // When any strip is soloed, only soloed strips play, muted or not; when none is, every unmuted
    // strip plays.
    const Case cases[] = {
        {{1}, {}, 1, false},  // Snare soloed: a kick stays silent
        {{1}, {}, 2, true},
        {{}, {0}, 1, false},  // Kick muted
        {{}, {0}, 2, true},
        {{0}, {0}, 1, true},  // a soloed strip plays even when muted
        {{2, 5}, {}, 6, true},
        {{2, 5}, {}, 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "instrument " << c.instrument);
        PluginAudioData params;
        for (int i : c.soloed)
            setStrip(params, i, kStripSolo, 1.0f);
        for (int i : c.muted)
            setStrip(params, i, kStripMute, 1.0f);
        EXPECT_EQ(readMixerSettings(params).plays(c.instrument), c.plays);
    }
}

TEST(MixerSettings, OutPairFollowsTheOutParameter)
{
    PluginAudioData params;
    // 3.5 / 8 = 0.4375 must read as pair 3, and 1.0, the top of the range, as pair 7; strip 1 is
    // left untouched and stays on pair 0.
    setStrip(params, 3, kStripOut, 3.5f / 8.0f);
    setStrip(params, 7, kStripOut, 1.0f);
    const MixerSettings m = readMixerSettings(params);
    EXPECT_EQ(m.strip(4).outPair, 3);
    EXPECT_EQ(m.strip(8).outPair, 7);
    EXPECT_EQ(m.strip(1).outPair, 0);
}
