#pragma once
// Opcodes of the two calls that cross the plug-in interface: eff* go from the host to the
// plug-in's dispatcher, audioMaster* from the plug-in to the host callback. Numbers missing
// from a list are not used by this system; the dispatcher answers them with 0.

#include "AEffect.h"

#include <cstdint>

// Host -> plug-in (AEffect::dispatcher). Arguments: index, value, ptr, opt.
constexpr int32_t effOpen = 0;
constexpr int32_t effClose = 1;                    // the object deletes itself; answer 1
constexpr int32_t effSetProgram = 2;               // value: program number
constexpr int32_t effGetProgram = 3;
constexpr int32_t effSetProgramName = 4;           // ptr: text
constexpr int32_t effGetProgramName = 5;           // ptr: text buffer
constexpr int32_t effGetParamLabel = 6;            // index, ptr: text buffer
constexpr int32_t effGetParamDisplay = 7;          // index, ptr: text buffer
constexpr int32_t effGetParamName = 8;             // index, ptr: text buffer
constexpr int32_t effSetSampleRate = 10;           // opt: rate in Hz
constexpr int32_t effSetBlockSize = 11;            // value: frames
constexpr int32_t effMainsChanged = 12;            // value: 1 resume, 0 suspend
constexpr int32_t effEditGetRect = 13;             // ptr: ERect**
constexpr int32_t effEditOpen = 14;                // ptr: native parent view
constexpr int32_t effEditClose = 15;
constexpr int32_t effEditIdle = 19;
constexpr int32_t effIdentify = 22;                // answer kEffectIdentifyAnswer
constexpr int32_t effGetChunk = 23;                // ptr: void**, index: preset (1) or bank (0)
constexpr int32_t effSetChunk = 24;                // ptr: data, value: byte size, index: preset or bank
constexpr int32_t effProcessEvents = 25;           // ptr: VstEvents*
constexpr int32_t effCanBeAutomated = 26;          // index
constexpr int32_t effString2Parameter = 27;        // index, ptr: text
constexpr int32_t effGetProgramNameIndexed = 29;   // value: category, index: program, ptr: text buffer
constexpr int32_t effConnectInput = 31;
constexpr int32_t effConnectOutput = 32;
constexpr int32_t effGetInputProperties = 33;      // index, ptr: VstPinProperties*
constexpr int32_t effGetOutputProperties = 34;     // index, ptr: VstPinProperties*
constexpr int32_t effGetPlugCategory = 35;
constexpr int32_t effOfflineNotify = 38;
constexpr int32_t effOfflinePrepare = 39;
constexpr int32_t effOfflineRun = 40;
constexpr int32_t effProcessVarIo = 41;
constexpr int32_t effSetSpeakerArrangement = 42;   // value: input VstSpeakerArrangement*, ptr: output one
constexpr int32_t effSetBypass = 44;               // value: on (non-zero) or off
constexpr int32_t effGetEffectName = 45;           // ptr: text buffer
constexpr int32_t effGetVendorString = 47;         // ptr: text buffer
constexpr int32_t effGetProductString = 48;        // ptr: text buffer
constexpr int32_t effGetVendorVersion = 49;
constexpr int32_t effVendorSpecific = 50;          // index, value, ptr, opt passed on as they come
constexpr int32_t effCanDo = 51;                   // ptr: text; answer 1 yes, -1 no, 0 don't know
constexpr int32_t effGetTailSize = 52;
constexpr int32_t effIdle = 53;
constexpr int32_t effGetParameterProperties = 56;
constexpr int32_t effGetVstVersion = 58;
constexpr int32_t effEditKeyDown = 59;             // index: character, value: virtual key, opt: modifiers
constexpr int32_t effEditKeyUp = 60;               // the same
constexpr int32_t effSetEditKnobMode = 61;         // value: mode
constexpr int32_t effGetMidiProgramName = 62;
constexpr int32_t effGetCurrentMidiProgram = 63;
constexpr int32_t effGetMidiProgramCategory = 64;
constexpr int32_t effHasMidiProgramsChanged = 65;
constexpr int32_t effGetMidiKeyName = 66;
constexpr int32_t effBeginSetProgram = 67;
constexpr int32_t effEndSetProgram = 68;
constexpr int32_t effGetSpeakerArrangement = 69;   // value: VstSpeakerArrangement** input, ptr: ** output
constexpr int32_t effShellGetNextPlugin = 70;      // ptr: text buffer
constexpr int32_t effStartProcess = 71;
constexpr int32_t effStopProcess = 72;
constexpr int32_t effSetTotalSampleToProcess = 73; // value: frames
constexpr int32_t effSetPanLaw = 74;               // value: law, opt: gain
constexpr int32_t effBeginLoadBank = 75;
constexpr int32_t effBeginLoadProgram = 76;
constexpr int32_t effSetProcessPrecision = 77;     // value: precision
constexpr int32_t effGetNumMidiInputChannels = 78;
constexpr int32_t effGetNumMidiOutputChannels = 79;

// Answer of effIdentify.
constexpr int32_t kEffectIdentifyAnswer = vstFourCharCode("NvEf");
// uniqueID of a record before the plug-in sets its own.
constexpr int32_t kDefaultUniqueId = vstFourCharCode("NoEf");
// Interface version the base classes implement (answer of effGetVstVersion).
constexpr int32_t kVstVersion = 2400;

// getPlugCategory answers.
constexpr int32_t kPlugCategoryUnknown = 0;
constexpr int32_t kPlugCategorySynth = 2;

// Plug-in -> host (audioMasterCallback). Arguments as the AudioEffect / AudioEffectX wrapper
// beside each one passes them.
constexpr int32_t audioMasterAutomate = 0;                      // index, opt: value 0..1
constexpr int32_t audioMasterVersion = 1;
constexpr int32_t audioMasterCurrentId = 2;
constexpr int32_t audioMasterIdle = 3;
constexpr int32_t audioMasterPinConnected = 4;                  // index, value: 0 input, 1 output
constexpr int32_t audioMasterWantMidi = 6;                      // value: filter
constexpr int32_t audioMasterGetTime = 7;                       // value: kVst* request mask
constexpr int32_t audioMasterProcessEvents = 8;                 // ptr: VstEvents*
constexpr int32_t audioMasterTempoAt = 10;
constexpr int32_t audioMasterGetNumAutomatableParameters = 11;
constexpr int32_t audioMasterGetParameterQuantization = 12;
constexpr int32_t audioMasterIOChanged = 13;
constexpr int32_t audioMasterNeedIdle = 14;
constexpr int32_t audioMasterSizeWindow = 15;                   // index: width, value: height
constexpr int32_t audioMasterGetSampleRate = 16;
constexpr int32_t audioMasterGetBlockSize = 17;
constexpr int32_t audioMasterGetInputLatency = 18;
constexpr int32_t audioMasterGetOutputLatency = 19;
constexpr int32_t audioMasterGetPreviousPlug = 20;
constexpr int32_t audioMasterGetNextPlug = 21;
constexpr int32_t audioMasterWillProcessReplacing = 22;
constexpr int32_t audioMasterGetCurrentProcessLevel = 23;  // answer: one of the process levels below
constexpr int32_t audioMasterGetAutomationState = 24;
constexpr int32_t audioMasterOfflineStart = 25;
constexpr int32_t audioMasterOfflineRead = 26;
constexpr int32_t audioMasterOfflineWrite = 27;
constexpr int32_t audioMasterOfflineGetCurrentPass = 28;
constexpr int32_t audioMasterOfflineGetCurrentMetaPass = 29;
constexpr int32_t audioMasterSetOutputSampleRate = 30;
constexpr int32_t audioMasterGetOutputSpeakerArrangement = 31;
constexpr int32_t audioMasterGetVendorString = 32;              // ptr: text buffer
constexpr int32_t audioMasterGetProductString = 33;             // ptr: text buffer
constexpr int32_t audioMasterGetVendorVersion = 34;
constexpr int32_t audioMasterVendorSpecific = 35;
constexpr int32_t audioMasterCanDo = 37;                        // ptr: text
constexpr int32_t audioMasterGetLanguage = 38;
constexpr int32_t audioMasterOpenWindow = 39;
constexpr int32_t audioMasterCloseWindow = 40;
constexpr int32_t audioMasterGetDirectory = 41;
constexpr int32_t audioMasterUpdateDisplay = 42;
constexpr int32_t audioMasterBeginEdit = 43;                    // index
constexpr int32_t audioMasterEndEdit = 44;                      // index
constexpr int32_t audioMasterOpenFileSelector = 45;
constexpr int32_t audioMasterCloseFileSelector = 46;
constexpr int32_t audioMasterGetChunkFile = 48;
constexpr int32_t audioMasterGetInputSpeakerArrangement = 49;

// The host's answers to audioMasterGetCurrentProcessLevel: where the call comes from.
constexpr int32_t kVstProcessLevelUnknown = 0;   // the host does not say
constexpr int32_t kVstProcessLevelUser = 1;      // the user's thread (the editor)
constexpr int32_t kVstProcessLevelRealtime = 2;  // the audio thread, in real time
constexpr int32_t kVstProcessLevelPrefetch = 3;  // a sequencer thread reading ahead
constexpr int32_t kVstProcessLevelOffline = 4;   // an offline render: faster or slower than real time
