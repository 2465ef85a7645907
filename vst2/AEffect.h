#pragma once
// The plug-in record a VST 2 host holds for every plug-in instance, the entry-point types on
// both sides of it and the bits of its flags word. Layout: 64-bit Linux, pinned below.

#include <cstddef>
#include <cstdint>

struct AEffect;

// The plug-in calls the host through this function; the host answers through its result.
using audioMasterCallback = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                         void* ptr, float opt);
// The host calls the plug-in through these, handing back the record they were read from.
using AEffectDispatcherProc = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                           void* ptr, float opt);
using AEffectProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs, int32_t frames);
using AEffectProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs, int32_t frames);
using AEffectSetParameterProc = void (*)(AEffect* effect, int32_t index, float value);
using AEffectGetParameterProc = float (*)(AEffect* effect, int32_t index);

// A four-character code as the interface stores it: the first character in the highest byte.
constexpr int32_t vstFourCharCode(const char (&code)[5])
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(code[0])) << 24
                                | static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 16
                                | static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 8
                                | static_cast<uint32_t>(static_cast<uint8_t>(code[3])));
}

constexpr int32_t kEffectMagic = vstFourCharCode("VstP");

struct AEffect {
    int32_t magic;                     // kEffectMagic
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process;        // the old accumulating render call
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    int32_t numPrograms;
    int32_t numParams;
    int32_t numInputs;
    int32_t numOutputs;
    int32_t flags;                     // effFlags* bits
    intptr_t resvd1;                   // belongs to the host
    intptr_t resvd2;
    int32_t initialDelay;              // frames
    int32_t realQualities;
    int32_t offQualities;
    float ioRatio;
    void* object;                      // the AudioEffect behind the record
    void* user;
    int32_t uniqueID;
    int32_t version;
    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;
    char future[56];
};

static_assert(sizeof(AEffect) == 192, "AEffect size");
static_assert(offsetof(AEffect, magic) == 0, "AEffect layout");
static_assert(offsetof(AEffect, dispatcher) == 8, "AEffect layout");
static_assert(offsetof(AEffect, process) == 16, "AEffect layout");
static_assert(offsetof(AEffect, setParameter) == 24, "AEffect layout");
static_assert(offsetof(AEffect, getParameter) == 32, "AEffect layout");
static_assert(offsetof(AEffect, numPrograms) == 40, "AEffect layout");
static_assert(offsetof(AEffect, numParams) == 44, "AEffect layout");
static_assert(offsetof(AEffect, numInputs) == 48, "AEffect layout");
static_assert(offsetof(AEffect, numOutputs) == 52, "AEffect layout");
static_assert(offsetof(AEffect, flags) == 56, "AEffect layout");
static_assert(offsetof(AEffect, resvd1) == 64, "AEffect layout");
static_assert(offsetof(AEffect, resvd2) == 72, "AEffect layout");
static_assert(offsetof(AEffect, initialDelay) == 80, "AEffect layout");
static_assert(offsetof(AEffect, realQualities) == 84, "AEffect layout");
static_assert(offsetof(AEffect, offQualities) == 88, "AEffect layout");
static_assert(offsetof(AEffect, ioRatio) == 92, "AEffect layout");
static_assert(offsetof(AEffect, object) == 96, "AEffect layout");
static_assert(offsetof(AEffect, user) == 104, "AEffect layout");
static_assert(offsetof(AEffect, uniqueID) == 112, "AEffect layout");
static_assert(offsetof(AEffect, version) == 116, "AEffect layout");
static_assert(offsetof(AEffect, processReplacing) == 120, "AEffect layout");
static_assert(offsetof(AEffect, processDoubleReplacing) == 128, "AEffect layout");
static_assert(offsetof(AEffect, future) == 136, "AEffect layout");

// Bits of AEffect::flags, each changed by the AudioEffect / AudioEffectX setter named beside it.
constexpr int32_t effFlagsHasEditor = 1;                // setEditor
constexpr int32_t effFlagsHasClip = 2;                  // __hasClipDeprecated
constexpr int32_t effFlagsHasVu = 4;                    // __hasVuDeprecated
constexpr int32_t effFlagsCanMono = 8;                  // __canMonoDeprecated
constexpr int32_t effFlagsCanReplacing = 16;            // canProcessReplacing
constexpr int32_t effFlagsProgramChunks = 32;           // programsAreChunks
constexpr int32_t effFlagsIsSynth = 256;                // isSynth
constexpr int32_t effFlagsNoTail = 512;                 // noTail
constexpr int32_t effFlagsWantAsyncOperation = 1024;    // __wantAsyncOperationDeprecated
constexpr int32_t effFlagsHasExternalBuffer = 2048;     // __hasExternalBufferDeprecated
constexpr int32_t effFlagsCanDoubleReplacing = 4096;    // canDoubleReplacing
