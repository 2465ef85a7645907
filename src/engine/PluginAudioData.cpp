/*
 * Builds the plug-in's parameter table: the global controls, the seven parameters of each
 * instrument strip, and the mapping choice, all at indices offset by firstParamIndex.
 * g_mixerParams gives each strip's indices, and the constructor names those parameters after the
 * instruments table. Four switches are turned on once everything is registered.
 */
#include "PluginAudioData.h"

#include "AudioParamFloat.h"
#include "AudioParamInt.h"
#include "AudioParamSelect.h"

#include <string>

using bn::audio::AudioParamFloat;
using bn::audio::AudioParamInt;
using bn::audio::AudioParamSelect;

namespace {
// Every index is shifted by the form's first parameter index, so the same table serves both engine
// forms.
constexpr int b = firstParamIndex;
}

// Strip i holds seven consecutive indices starting at b + 20 + 7i, so the Snare row (i = 1) covers
// b + 27 .. b + 33. Which column is which comes from the kStrip constants.
const int g_mixerParams[kInstrumentCount][kStripParamCount] = {
    {b + 20, b + 21, b + 22, b + 23, b + 24, b + 25, b + 26}, {b + 27, b + 28, b + 29, b + 30, b + 31, b + 32, b + 33},
    {b + 34, b + 35, b + 36, b + 37, b + 38, b + 39, b + 40}, {b + 41, b + 42, b + 43, b + 44, b + 45, b + 46, b + 47},
    {b + 48, b + 49, b + 50, b + 51, b + 52, b + 53, b + 54}, {b + 55, b + 56, b + 57, b + 58, b + 59, b + 60, b + 61},
    {b + 62, b + 63, b + 64, b + 65, b + 66, b + 67, b + 68}, {b + 69, b + 70, b + 71, b + 72, b + 73, b + 74, b + 75},
};

// The MIDI note number for each instrument, in the same order as the names below.
const int g_instrumentNotes[kInstrumentCount] = {36, 38, 47, 42, 51, 49, 61, 56};

namespace {

struct InstrumentDefaults {
    const char* name;
    // The default of the strip's Reverb parameter, 0..100.
    int reverbPercent;
};

const InstrumentDefaults instruments[kInstrumentCount] = {
    {"Kick", 47}, {"Snare", 75}, {"Tom", 75},   {"HiHat", 47},
    {"Ride", 47}, {"Crash", 47}, {"Perc1", 75}, {"Perc2", 75},
};

}  // namespace

PluginAudioData::PluginAudioData() : bn::audio::AudioData(1, kParamCount) {
    const bn::audio::SelectStops passiveActive{{"Passive", 0}, {"Active", 1}};
    // Each select has the stops Passive (0) and Active (1) and starts at 0. The lambda holds the
    // stops by reference, and they live until the constructor returns.
    auto newSelect = [&passiveActive](const std::string& name) { return new AudioParamSelect(name, "", passiveActive, 0); };

    setGlobalParam(kParamRhythm, new AudioParamInt("Rhythm", "Variation", 0, 35, 0));
    setGlobalParam(kParamInstrument, new AudioParamInt("Instrument", "Variation", 0, 5, 0));
    setGlobalParam(kParamSubRhythm, new AudioParamInt("Sub Rhythm", "Variation", 0, 23, 14));
    setGlobalParam(kParamSubAttack, new AudioParamInt("Sub Attack", "Variation", 0, 23, 14));
    setGlobalParam(kParamMasterVolume, new AudioParamFloat("Master Volume", "db", 0.0f, 100.0f, 1.0f));
    setGlobalParam(kParamInternalBpm, newSelect("Internal Bpm"));
    setGlobalParam(kParamBpm, new AudioParamInt("Bpm", "Bpm", kMinBpm, kMaxBpm, 120));
    setGlobalParam(kParamPlay, newSelect("Play"));
    setGlobalParam(kParamSnareSideStick, newSelect("Snare Side Stick"));
    setGlobalParam(kParamAccent, newSelect("Accent"));
    setGlobalParam(kParamFill, newSelect("Fill"));
    setGlobalParam(kParamHumanize, new AudioParamInt("Humanize", "Percent", 0, 100, 10));
    setGlobalParam(kParamLimiter, new AudioParamInt("Limiter", "Percent", 0, 100, 30));
    setGlobalParam(kParamLimiterOnOff, newSelect("Limiter On/Off"));
    setGlobalParam(kParamMakeUp, new AudioParamInt("Make Up", "Percent", 0, 100, 40));
    setGlobalParam(kParamReverb, new AudioParamInt("Reverb", "Percent", 0, 100, 40));
    setGlobalParam(kParamLinkVarFill, newSelect("LinkVarFill"));
    setGlobalParam(kParamLinkRhythmInst, newSelect("LinkRhythmInst"));
    setGlobalParam(kParamAbout, newSelect("About"));
    setGlobalParam(kParamNaturalProcessed, newSelect("Natural / Processed"));

    // Each strip's parameters are named by the instrument name plus a suffix, such as "Kick Mute".
    for (int i = 0; i < kInstrumentCount; ++i) {
        const std::string name = instruments[i].name;
        const int* strip = g_mixerParams[i];
        setGlobalParam(strip[kStripPlay], newSelect(name + " Play"));
        setGlobalParam(strip[kStripMute], newSelect(name + " Mute"));
        setGlobalParam(strip[kStripSolo], newSelect(name + " Solo"));
        setGlobalParam(strip[kStripVelocity], new AudioParamInt(name + " Velocity", "Velocity", 0, 127, 127));
        setGlobalParam(strip[kStripReverb],
                       new AudioParamInt(name + " Reverb", "Percent", 0, 100, instruments[i].reverbPercent));
        setGlobalParam(strip[kStripVolume], new AudioParamFloat(name + " Volume", "db", -10000.0f, 0.0f, 0.75f));
        setGlobalParam(strip[kStripOut], new AudioParamInt(name + " Out", "", 0, 7, 0));
    }

    setGlobalParam(kParamMapping, new AudioParamInt("Mapping", "Mapping", 0, 1, 0));

    // These four selects start Active: set(1.0f) overrides newSelect's default of 0, and 1 is
    // above the editor's link threshold.
    for (int index : {kParamLinkVarFill, kParamLinkRhythmInst, kParamNaturalProcessed, kParamLimiterOnOff})
        getParam(index)->set(1.0f);
}
