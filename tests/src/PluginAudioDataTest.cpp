/*
 * Pins down the parameter set a PluginAudioData holds: one preset of 77 parameters whose names,
 * labels, kinds, defaults and ranges must match expectedTable row by row, the named index
 * constants, the g_mixerParams layout, the instrument notes, and where select triggers switch.
 * kindOf finds a parameter's class by dynamic_cast, and readingAt sets a normalised value and
 * reads it back in the parameter's own units. Tests that move values do so on an instance of their
 * own, so defaults read elsewhere stay as built.
 */
#include "PluginAudioData.h"

#include "AudioParamFloat.h"
#include "AudioParamInt.h"
#include "AudioParamSelect.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using bn::audio::AudioParam;

// The three parameter classes kindOf tells apart.
enum class Kind { Int, Float, Select };

// One parameter as the host and the engine know it. For a select, minimum and maximum are
// the stop indices 0 and 1.
struct ParamRow {
    std::string name;
    std::string label;
    Kind kind;
    float minimum, maximum;
    // The default as the host sees it, in 0..1; for Bpm, 1/3 is (120 − 20) / (320 − 20), and for
    // Sub Rhythm 14/23 is step 14 of 0..23.
    float defaultNormalised;
    // The default as getDataStr prints it: "100.0" for the master volume, "-2500" for a strip
    // volume, a stop name for a select.
    std::string defaultText;
};

// Rows in index order: twenty global parameters, then seven strip parameters for each of eight
// instruments (56), then Mapping, 77 in all.
std::vector<ParamRow> expectedTable() {
    std::vector<ParamRow> rows = {
        {"Rhythm", "Variation", Kind::Int, 0, 35, 0.0f, "0"},
        {"Instrument", "Variation", Kind::Int, 0, 5, 0.0f, "0"},
        {"Sub Rhythm", "Variation", Kind::Int, 0, 23, 14.0f / 23.0f, "14"},
        {"Sub Attack", "Variation", Kind::Int, 0, 23, 14.0f / 23.0f, "14"},
        {"Master Volume", "db", Kind::Float, 0, 100, 1.0f, "100.0"},
        {"Internal Bpm", "", Kind::Select, 0, 1, 0.0f, "Passive"},
        {"Bpm", "Bpm", Kind::Int, 20, 320, 1.0f / 3.0f, "120"},
        {"Play", "", Kind::Select, 0, 1, 0.0f, "Passive"},
        {"Snare Side Stick", "", Kind::Select, 0, 1, 0.0f, "Passive"},
        {"Accent", "", Kind::Select, 0, 1, 0.0f, "Passive"},
        {"Fill", "", Kind::Select, 0, 1, 0.0f, "Passive"},
        {"Humanize", "Percent", Kind::Int, 0, 100, 0.1f, "10"},
        {"Limiter", "Percent", Kind::Int, 0, 100, 0.3f, "30"},
        {"Limiter On/Off", "", Kind::Select, 0, 1, 1.0f, "Active"},
        {"Make Up", "Percent", Kind::Int, 0, 100, 0.4f, "40"},
        {"Reverb", "Percent", Kind::Int, 0, 100, 0.4f, "40"},
        {"LinkVarFill", "", Kind::Select, 0, 1, 1.0f, "Active"},
        {"LinkRhythmInst", "", Kind::Select, 0, 1, 1.0f, "Active"},
        {"About", "", Kind::Select, 0, 1, 0.0f, "Passive"},
        {"Natural / Processed", "", Kind::Select, 0, 1, 1.0f, "Active"},
    };
    const char* instruments[] = {"Kick", "Snare", "Tom", "HiHat", "Ride", "Crash", "Perc1", "Perc2"};
    for (const std::string name : instruments) {
        // These four strips default to 75 % reverb, the other four to 47 %.
        const bool wetter = name == "Snare" || name == "Tom" || name == "Perc1" || name == "Perc2";
        rows.push_back({name + " Play", "", Kind::Select, 0, 1, 0.0f, "Passive"});
        rows.push_back({name + " Mute", "", Kind::Select, 0, 1, 0.0f, "Passive"});
        rows.push_back({name + " Solo", "", Kind::Select, 0, 1, 0.0f, "Passive"});
        rows.push_back({name + " Velocity", "Velocity", Kind::Int, 0, 127, 1.0f, "127"});
        rows.push_back({name + " Reverb", "Percent", Kind::Int, 0, 100, wetter ? 0.75f : 0.47f, wetter ? "75" : "47"});
        // The strip volume spans −10000..0 in its units, and its default 0.75 reads −2500, which
        // is −10000 + 0.75 × 10000.
        rows.push_back({name + " Volume", "db", Kind::Float, -10000, 0, 0.75f, "-2500"});
        rows.push_back({name + " Out", "", Kind::Int, 0, 7, 0.0f, "0"});
    }
    rows.push_back({"Mapping", "Mapping", Kind::Int, 0, 1, 0.0f, "0"});
    return rows;
}

// The classes are tried in the order select, int, float, and the first match wins; an object of
// none of them fails the test but still returns Float so the caller goes on.
Kind kindOf(const AudioParam& p) {
    if (dynamic_cast<const bn::audio::AudioParamSelect*>(&p))
        return Kind::Select;
    if (dynamic_cast<const bn::audio::AudioParamInt*>(&p))
        return Kind::Int;
    if (dynamic_cast<const bn::audio::AudioParamFloat*>(&p))
        return Kind::Float;
    ADD_FAILURE() << p.getName() << " is of no parameter kind";
    return Kind::Float;
}

// What the parameter reads at one end of its range, in its own units.
float readingAt(AudioParam& p, Kind kind, float normalised) {
    // This changes the parameter for good, which is why the range checks read a second
    // PluginAudioData and not the one whose defaults are checked.
    p.set(normalised);
    // Float parameters read through getData, the others through getDataInt, converted so that a
    // single float comparison serves every kind.
    return kind == Kind::Float ? p.getData() : static_cast<float>(p.getDataInt());
}

TEST(PluginAudioData, OnePresetOfSeventySevenParameters) {
    PluginAudioData data;
    ASSERT_EQ(data.getNumPresets(), 1);
    EXPECT_EQ(data.getPreset(0).getName(), "Preset 0");
    ASSERT_EQ(data.getNumParams(), 77);
    ASSERT_EQ(data.getCurrentPreset().getNumParams(), 77);
    std::set<std::string> names;
    // Every slot must hold a parameter, and 77 entries in the set prove the names are all
    // different.
    for (int i = 0; i < 77; ++i) {
        ASSERT_NE(data.getParam(i), nullptr) << "slot " << i;
        names.insert(data.getParam(i)->getName());
    }
    EXPECT_EQ(names.size(), 77u);
}

TEST(PluginAudioData, EveryParameterMatchesTheTable) {
    const std::vector<ParamRow> rows = expectedTable();
    // Checks the table's own size before it is indexed by slot.
    ASSERT_EQ(rows.size(), 77u);
    PluginAudioData fresh;
    PluginAudioData ranges;
    for (int i = 0; i < 77; ++i) {
        const ParamRow& row = rows[static_cast<std::size_t>(i)];
        SCOPED_TRACE(testing::Message() << "index " << i << " " << row.name);
        AudioParam& p = *fresh.getParam(i);
        EXPECT_EQ(p.getName(), row.name);
        EXPECT_EQ(p.getLabel(), row.label);
        EXPECT_EQ(p.getId(), 0);
        const Kind kind = kindOf(p);
        EXPECT_EQ(kind, row.kind);
        EXPECT_FLOAT_EQ(p.get(), row.defaultNormalised);
        EXPECT_EQ(p.getDataStr(), row.defaultText);

        AudioParam& r = *ranges.getParam(i);
        EXPECT_FLOAT_EQ(readingAt(r, kind, 0.0f), row.minimum);
        EXPECT_FLOAT_EQ(readingAt(r, kind, 1.0f), row.maximum);
        // For a select, the ends 0 and 1 must also print as the stop names.
        if (kind == Kind::Select) {
            r.set(0.0f);
            EXPECT_EQ(r.getDataStr(), "Passive");
            r.set(1.0f);
            EXPECT_EQ(r.getDataStr(), "Active");
        }
    }
}

TEST(PluginAudioData, DefaultsReadInTheirOwnUnits) {
    PluginAudioData data;
    EXPECT_FLOAT_EQ(data.getParam(kParamMasterVolume)->getData(), 100.0f);
    // Strip slots are 20 + 7 × instrument + strip parameter: Snare Volume is 20 + 7 + 5 = 32,
    // Snare Reverb 31, Kick Reverb 24, Perc2 Reverb 73.
    EXPECT_FLOAT_EQ(data.getParam(32)->getData(), -2500.0f);  // Snare Volume
    EXPECT_EQ(data.getParam(kParamSubRhythm)->getDataInt(), 14);
    EXPECT_EQ(data.getParam(kParamSubAttack)->getDataInt(), 14);
    EXPECT_EQ(data.getParam(kParamBpm)->getDataInt(), 120);
    EXPECT_EQ(data.getParam(31)->getDataInt(), 75);  // Snare Reverb
    EXPECT_EQ(data.getParam(24)->getDataInt(), 47);  // Kick Reverb
    EXPECT_EQ(data.getParam(73)->getDataInt(), 75);  // Perc2 Reverb
    EXPECT_EQ(data.getParam(kParamLimiterOnOff)->getDataInt(), 1);
    EXPECT_EQ(data.getParam(kParamNaturalProcessed)->getDataInt(), 1);
}

TEST(PluginAudioData, NamedIndicesPointAtTheirParameters) {
    PluginAudioData data;
    // The literal slots check the layout from outside: 27 is 20 + 7 (Snare Play), 44 is 20 + 21 +
    // 3 (HiHat Velocity), 75 is 20 + 49 + 6 (Perc2 Out), and 76 must be Mapping, the same slot as
    // kParamMapping.
    const std::pair<int, const char*> named[] = {
        {kParamRhythm, "Rhythm"}, {kParamInstrument, "Instrument"}, {kParamSubRhythm, "Sub Rhythm"},
        {kParamSubAttack, "Sub Attack"}, {kParamMasterVolume, "Master Volume"},
        {kParamInternalBpm, "Internal Bpm"}, {kParamBpm, "Bpm"}, {kParamPlay, "Play"},
        {kParamSnareSideStick, "Snare Side Stick"}, {kParamAccent, "Accent"}, {kParamFill, "Fill"},
        {kParamHumanize, "Humanize"}, {kParamLimiter, "Limiter"}, {kParamLimiterOnOff, "Limiter On/Off"},
        {kParamMakeUp, "Make Up"}, {kParamReverb, "Reverb"}, {kParamLinkVarFill, "LinkVarFill"},
        {kParamLinkRhythmInst, "LinkRhythmInst"}, {kParamAbout, "About"},
        {kParamNaturalProcessed, "Natural / Processed"}, {kParamMapping, "Mapping"},
        {27, "Snare Play"}, {44, "HiHat Velocity"}, {75, "Perc2 Out"}, {76, "Mapping"},
    };
    for (const auto& n : named)
        EXPECT_EQ(data.getParam(n.first)->getName(), n.second) << n.first;
}

TEST(PluginAudioData, MixerTableListsEachInstrumentsStrip) {
    PluginAudioData data;
    const char* instruments[] = {"Kick", "Snare", "Tom", "HiHat", "Ride", "Crash", "Perc1", "Perc2"};
    const char* suffixes[] = {" Play", " Mute", " Solo", " Velocity", " Reverb", " Volume", " Out"};
    for (int i = 0; i < kInstrumentCount; ++i)
        for (int j = 0; j < kStripParamCount; ++j) {
            // Every entry must follow the layout rule and name its instrument and suffix, both in
            // the same order as the table.
            EXPECT_EQ(g_mixerParams[i][j], 20 + 7 * i + j);
            EXPECT_EQ(data.getParam(g_mixerParams[i][j])->getName(), std::string(instruments[i]) + suffixes[j]);
        }
    // The block's two ends: Kick Play at 20 and Perc2 Out at 75, just before Mapping.
    EXPECT_EQ(g_mixerParams[0][kStripPlay], 20);
    EXPECT_EQ(g_mixerParams[7][kStripOut], 75);
}

TEST(PluginAudioData, InstrumentNotes) {
    // The notes expected, in the same instrument order as the strips.
    const int notes[kInstrumentCount] = {36, 38, 47, 42, 51, 49, 61, 56};
    for (int i = 0; i < kInstrumentCount; ++i)
        EXPECT_EQ(g_instrumentNotes[i], notes[i]) << i;
}

// The engine resets one-shot triggers through the parameter's own set; a host value of
// exactly 0.5 is the first that reads Active.
TEST(PluginAudioData, OneShotTriggersSwitchAtHalf) {
    PluginAudioData data;
    // Two global triggers and HiHat's Play pad, instrument 3, must all switch the same way.
    for (int index : {kParamAccent, kParamFill, g_mixerParams[3][kStripPlay]}) {
        AudioParam& p = *data.getParam(index);
        // 0.4999 is the highest value tried and must still read Passive.
        p.set(0.4999f);
        EXPECT_EQ(p.getDataInt(), 0) << p.getName();
        p.set(0.5f);
        EXPECT_EQ(p.getDataInt(), 1) << p.getName();
        // Setting 0 returns a trigger to Passive, and its text must follow.
        p.set(0.0f);
        EXPECT_EQ(p.getDataStr(), "Passive") << p.getName();
    }
}

}  // namespace
