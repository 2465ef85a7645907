#pragma once
// The host's transport and tempo, answered to audioMasterGetTime as a pointer to a record the
// host owns and keeps valid until its next render call.

#include <cstddef>
#include <cstdint>

// Bits of VstTimeInfo::flags. In a request (the value of audioMasterGetTime) they name the
// fields the plug-in wants; in the answer they tell which hold valid data.
constexpr int32_t kVstTransportChanged = 0x1;
constexpr int32_t kVstTransportPlaying = 0x2;
constexpr int32_t kVstTransportCycleActive = 0x4;
constexpr int32_t kVstQuarterNotePositionValid = 0x200;
constexpr int32_t kVstTempoValid = 0x400;
constexpr int32_t kVstBarsValid = 0x800;
constexpr int32_t kVstCyclePositionValid = 0x1000;
constexpr int32_t kVstTimeSignatureValid = 0x2000;

struct VstTimeInfo {
    double samplePosition;          // frames since the start of the song
    double sampleRate;              // Hz
    double nanoseconds;             // system time
    double quarterNotePosition;     // musical position in quarter notes
    double tempoBpm;
    double barStartQuarterNotes;    // position of the last bar start
    double cycleStartQuarterNotes;
    double cycleEndQuarterNotes;
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    int32_t smpteOffset;
    int32_t smpteFrameRate;
    int32_t samplesToNextClock;
    int32_t flags;                  // kVst* bits
};

static_assert(sizeof(VstTimeInfo) == 88, "VstTimeInfo size");
static_assert(offsetof(VstTimeInfo, samplePosition) == 0, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, sampleRate) == 8, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, nanoseconds) == 16, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, quarterNotePosition) == 24, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, tempoBpm) == 32, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, barStartQuarterNotes) == 40, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, cycleStartQuarterNotes) == 48, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, cycleEndQuarterNotes) == 56, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, timeSigNumerator) == 64, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, timeSigDenominator) == 68, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, smpteOffset) == 72, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, smpteFrameRate) == 76, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, samplesToNextClock) == 80, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, flags) == 84, "VstTimeInfo layout");
