#pragma once
// The plug-in's parameter table: one preset ("Preset 0") of 77 parameters in a fixed order
// that hosts, stored sessions and the editor know: 20 global parameters, seven for each of
// the eight instruments, then "Mapping".

#include "AudioData.h"

// Parameter indices.
constexpr int kParamRhythm = 0;             // integer 0..35, row of g_rhythmInfo
constexpr int kParamInstrument = 1;         // integer 0..5, drum set; with kParamNaturalProcessed the kit
constexpr int kParamSubRhythm = 2;          // integer 0..23, variation
constexpr int kParamSubAttack = 3;          // integer 0..23, fill
constexpr int kParamMasterVolume = 4;       // float 0..100 "db", the engine reads the normalised value
constexpr int kParamInternalBpm = 5;        // select: Active plays at kParamBpm, Passive at the host's tempo
constexpr int kParamBpm = 6;                // integer kMinBpm..kMaxBpm beats per minute
constexpr int kMinBpm = 20;
constexpr int kMaxBpm = 320;
constexpr int kParamPlay = 7;               // select: starts and stops the rhythm
constexpr int kParamSnareSideStick = 8;     // select
constexpr int kParamAccent = 9;             // select, one-shot: the engine sets it back to Passive
constexpr int kParamFill = 10;              // select, one-shot: the sequencer sets it back to Passive
constexpr int kParamHumanize = 11;          // integer 0..100 "Percent"
constexpr int kParamLimiter = 12;           // integer 0..100 "Percent", threshold
constexpr int kParamLimiterOnOff = 13;      // select
constexpr int kParamMakeUp = 14;            // integer 0..100 "Percent"
constexpr int kParamReverb = 15;            // integer 0..100 "Percent", master reverb level
constexpr int kParamLinkVarFill = 16;       // select, read by the editor only
constexpr int kParamLinkRhythmInst = 17;    // select, read by the editor only
constexpr int kParamAbout = 18;             // select, the editor's about view
constexpr int kParamNaturalProcessed = 19;  // select: stop 0 natural, stop 1 processed recordings
constexpr int kParamMapping = 76;           // integer 0..1: 0 standard notes, 1 V-Drums mapping

constexpr int kParamCount = 77;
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

// g_mixerParams[instrument][strip parameter] = 20 + 7 x instrument + strip parameter.
extern const int g_mixerParams[kInstrumentCount][kStripParamCount];

// The MIDI note each instrument's Play trigger plays: 36, 38, 47, 42, 51, 49, 61, 56.
extern const int g_instrumentNotes[kInstrumentCount];

class PluginAudioData : public bn::audio::AudioData {
public:
    // Main thread, once per plug-in instance, before any other thread sees the table.
    PluginAudioData();
};
