#include "PluginAudioData.h"

#include "AudioParamFloat.h"
#include "AudioParamInt.h"
#include "AudioParamSelect.h"

#include <string>

using bn::audio::AudioParamFloat;
using bn::audio::AudioParamInt;
using bn::audio::AudioParamSelect;

const int g_mixerParams[kInstrumentCount][kStripParamCount] = {
    {20, 21, 22, 23, 24, 25, 26}, {27, 28, 29, 30, 31, 32, 33}, {34, 35, 36, 37, 38, 39, 40},
    {41, 42, 43, 44, 45, 46, 47}, {48, 49, 50, 51, 52, 53, 54}, {55, 56, 57, 58, 59, 60, 61},
    {62, 63, 64, 65, 66, 67, 68}, {69, 70, 71, 72, 73, 74, 75},
};

const int g_instrumentNotes[kInstrumentCount] = {36, 38, 47, 42, 51, 49, 61, 56};

namespace {

struct InstrumentDefaults {
    const char* name;
    int reverbPercent;
};

const InstrumentDefaults instruments[kInstrumentCount] = {
    {"Kick", 47}, {"Snare", 75}, {"Tom", 75},   {"HiHat", 47},
    {"Ride", 47}, {"Crash", 47}, {"Perc1", 75}, {"Perc2", 75},
};

}  // namespace

PluginAudioData::PluginAudioData() : bn::audio::AudioData(1, kParamCount) {
    const bn::audio::SelectStops passiveActive{{"Passive", 0}, {"Active", 1}};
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

    for (int index : {kParamLinkVarFill, kParamLinkRhythmInst, kParamNaturalProcessed, kParamLimiterOnOff})
        getParam(index)->set(1.0f);
}
