#pragma once
// The plug-in's parameter table: one preset ("Preset 0") of 77 parameters in a fixed order
// that hosts, stored sessions and the editor know: 20 global parameters, seven for each of
// the eight instruments, then "Mapping". The VST 2 form numbers them 0 .. 76; the RTAS form
// 2 .. 78, its entries 0 and 1 empty (EngineConfig.h).

#include "AudioData.h"
#include "EngineConfig.h"

// Parameter indices.
constexpr int kParamRhythm = firstParamIndex + 0;             // integer 0..35, row of g_rhythmInfo
constexpr int kParamInstrument = firstParamIndex + 1;         // integer 0..5, drum set; with kParamNaturalProcessed the kit
constexpr int kParamSubRhythm = firstParamIndex + 2;          // integer 0..23, variation
constexpr int kParamSubAttack = firstParamIndex + 3;          // integer 0..23, fill
constexpr int kParamMasterVolume = firstParamIndex + 4;       // float 0..100 "db", the engine reads the normalised value
constexpr int kParamInternalBpm = firstParamIndex + 5;        // select: Active plays at kParamBpm, Passive at the host's tempo
constexpr int kParamBpm = firstParamIndex + 6;                // integer kMinBpm..kMaxBpm beats per minute
constexpr int kMinBpm = 20;
constexpr int kMaxBpm = 320;
constexpr int kParamPlay = firstParamIndex + 7;               // select: starts and stops the rhythm
constexpr int kParamSnareSideStick = firstParamIndex + 8;     // select
constexpr int kParamAccent = firstParamIndex + 9;             // select, one-shot: the engine sets it back to Passive
constexpr int kParamFill = firstParamIndex + 10;              // select, one-shot: the sequencer sets it back to Passive
constexpr int kParamHumanize = firstParamIndex + 11;          // integer 0..100 "Percent"
constexpr int kParamLimiter = firstParamIndex + 12;           // integer 0..100 "Percent", threshold
constexpr int kParamLimiterOnOff = firstParamIndex + 13;      // select
constexpr int kParamMakeUp = firstParamIndex + 14;            // integer 0..100 "Percent"
constexpr int kParamReverb = firstParamIndex + 15;            // integer 0..100 "Percent", master reverb level
constexpr int kParamLinkVarFill = firstParamIndex + 16;       // select, read by the editor only
constexpr int kParamLinkRhythmInst = firstParamIndex + 17;    // select, read by the editor only
constexpr int kParamAbout = firstParamIndex + 18;             // select, the editor's about view
constexpr int kParamNaturalProcessed = firstParamIndex + 19;  // select: stop 0 natural, stop 1 processed recordings
constexpr int kParamMapping = firstParamIndex + 76;           // integer 0..1: 0 standard notes, 1 V-Drums mapping

constexpr int kParamCount = firstParamIndex + 77; // entries of the table, the empty ones included
constexpr int kGlobalParamCount = 20;
constexpr int kInstrumentCount = 8;   // Kick, Snare, Tom, HiHat, Ride, Crash, Perc1, Perc2
constexpr int kStripParamCount = 7;

// Columns of g_mixerParams: an instrument's strip parameters.
constexpr int kStripPlay = 0;      // select, one-shot: plays the instrument's note at velocity 100
constexpr int kStripMute = 1;      // select
constexpr int kStripSolo = 2;      // select
constexpr int kStripVelocity = 3;  // integer 0..127
constexpr int kStripReverb = 4;    // integer 0..100 "Percent", the mixer reads the normalised value
constexpr int kStripVolume = 5;    // float -10000..0 "db", the mixer reads the normalised value
constexpr int kStripOut = 6;       // integer 0..7, output pair: 0 is outputs 1-2, 7 is outputs 15-16

// g_mixerParams[instrument][strip parameter] = firstParamIndex + 20 + 7 x instrument + strip parameter.
extern const int g_mixerParams[kInstrumentCount][kStripParamCount];

// The MIDI note each instrument's Play trigger plays: 36, 38, 47, 42, 51, 49, 61, 56.
extern const int g_instrumentNotes[kInstrumentCount];

class PluginAudioData : public bn::audio::AudioData {
public:
    // Main thread, once per plug-in instance, before any other thread sees the table.
    PluginAudioData();
};
