#pragma once
// The full VST 2 plug-in base: AudioEffect plus opcodes 25 to 79, the later host requests and
// the speaker-arrangement helpers. Threads and exceptions as AudioEffect.h says.
//
// Records the base never reads (offline tasks, variable I/O, parameter properties, MIDI
// program and key names, patch-chunk information, file selectors) are passed on as void*.

#include "AudioEffect.h"
#include "VstEvents.h"
#include "VstOpcodes.h"
#include "VstPinProperties.h"
#include "VstSpeakerArrangement.h"
#include "VstTimeInfo.h"

#include <cstdint>

class AudioEffectX : public AudioEffect {
public:
    AudioEffectX(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams);
    ~AudioEffectX() override = default;

    // Opcodes 25 to 79 here, the rest in AudioEffect. bool results go out as 0 or 1. Routes
    // that read or write through a pointer argument answer 0 for a null one.
    intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;

    // Asks the host for MIDI (audioMasterWantMidi) when the synth flag is set or
    // canDo("receiveVstMidiEvent") answers 1.
    void resume() override;

    // Audio thread. events stays valid for the call only.
    virtual int32_t processEvents(VstEvents*) { return 0; }
    virtual bool canParameterBeAutomated(int32_t) { return true; }
    virtual bool string2parameter(int32_t, char*) { return false; }
    virtual bool getProgramNameIndexed(int32_t, int32_t, char*) { return false; }
    virtual bool getInputProperties(int32_t, VstPinProperties*) { return false; }
    virtual bool getOutputProperties(int32_t, VstPinProperties*) { return false; }
    // kPlugCategorySynth when the synth flag is set, else kPlugCategoryUnknown.
    virtual int32_t getPlugCategory();
    virtual bool offlineNotify(void*, int32_t, bool) { return false; }
    virtual bool offlinePrepare(void*, int32_t) { return false; }
    virtual bool offlineRun(void*, int32_t) { return false; }
    virtual int32_t offlineGetNumPasses() { return 0; }
    virtual int32_t offlineGetNumMetaPasses() { return 0; }
    virtual bool processVariableIo(void*) { return false; }
    virtual bool setSpeakerArrangement(VstSpeakerArrangement*, VstSpeakerArrangement*) { return false; }
    // The base has no arrangement: both set to null.
    virtual bool getSpeakerArrangement(VstSpeakerArrangement** pluginInput, VstSpeakerArrangement** pluginOutput);
    virtual bool setBypass(bool) { return false; }
    virtual bool getEffectName(char*) { return false; }
    virtual bool getVendorString(char*) { return false; }
    virtual bool getProductString(char*) { return false; }
    virtual int32_t getVendorVersion() { return 0; }
    virtual intptr_t vendorSpecific(int32_t, intptr_t, void*, float) { return 0; }
    // 1 yes, -1 no, 0 don't know.
    virtual int32_t canDo(char*) { return 0; }
    virtual int32_t getGetTailSize() { return 0; }
    virtual bool getParameterProperties(int32_t, void*) { return false; }
    virtual int32_t getVstVersion() { return kVstVersion; }
    virtual int32_t getMidiProgramName(int32_t, void*) { return 0; }
    virtual int32_t getCurrentMidiProgram(int32_t, void*) { return -1; }
    virtual int32_t getMidiProgramCategory(int32_t, void*) { return 0; }
    virtual bool hasMidiProgramsChanged(int32_t) { return false; }
    virtual bool getMidiKeyName(int32_t, void*) { return false; }
    virtual bool beginSetProgram() { return false; }
    virtual bool endSetProgram() { return false; }
    virtual int32_t getNextShellPlugin(char*) { return 0; }
    virtual int32_t startProcess() { return 0; }
    virtual int32_t stopProcess() { return 0; }
    virtual int32_t setTotalSampleToProcess(int32_t value) { return value; }
    virtual bool setPanLaw(int32_t, float) { return false; }
    virtual int32_t beginLoadBank(void*) { return 0; }
    virtual int32_t beginLoadProgram(void*) { return 0; }
    virtual bool setProcessPrecision(int32_t) { return false; }
    virtual int32_t getNumMidiInputChannels() { return 0; }
    virtual int32_t getNumMidiOutputChannels() { return 0; }
    virtual bool __copyProgramDeprecated(int32_t) { return false; }
    virtual int32_t __reportCurrentPositionDeprecated() { return 0; }
    virtual float* __reportDestinationBufferDeprecated() { return nullptr; }
    virtual bool __getErrorTextDeprecated(char*) { return false; }
    virtual void* __getIconDeprecated() { return nullptr; }
    virtual bool __setViewPositionDeprecated(int32_t, int32_t) { return false; }
    virtual int32_t __fxIdleDeprecated() { return 0; }
    virtual bool __keysRequiredDeprecated() { return false; }
    virtual int32_t __getNumCategoriesDeprecated() { return 1; }

    // Record flag setters.
    void isSynth(bool state = true) { setFlag(effFlagsIsSynth, state); }
    void noTail(bool state = true) { setFlag(effFlagsNoTail, state); }
    void canDoubleReplacing(bool state = true) { setFlag(effFlagsCanDoubleReplacing, state); }
    void __wantAsyncOperationDeprecated(bool state = true) { setFlag(effFlagsWantAsyncOperation, state); }
    void __hasExternalBufferDeprecated(bool state = true) { setFlag(effFlagsHasExternalBuffer, state); }

    // Host requests; without a host callback each gives the answer of a host that answered 0.
    int32_t __wantEventsDeprecated(int32_t filter = 1);
    // Audio thread. The host's record (valid until its next render call) or null.
    VstTimeInfo* getTimeInfo(int32_t filter);
    bool sendVstEventsToHost(VstEvents* events);   // true when the host answers 1
    int32_t __tempoAtDeprecated(int32_t position);
    int32_t __getNumAutomatableParametersDeprecated();
    int32_t __getParameterQuantizationDeprecated();
    bool ioChanged();
    bool __needIdleDeprecated();
    bool sizeWindow(int32_t width, int32_t height);
    // Store the host's answer when it is positive; return what is stored.
    float updateSampleRate();
    int32_t updateBlockSize();
    int32_t getInputLatency();
    int32_t getOutputLatency();
    AEffect* __getPreviousPlugDeprecated();
    AEffect* __getNextPlugDeprecated();
    int32_t __willProcessReplacingDeprecated();
    int32_t getCurrentProcessLevel();
    int32_t getAutomationState();
    bool offlineStart(void* audioFiles, int32_t numAudioFiles, int32_t numNewAudioFiles);
    bool offlineRead(void* offline, int32_t option, bool readSource = true);
    bool offlineWrite(void* offline, int32_t option);
    bool offlineGetCurrentPass();
    bool offlineGetCurrentMetaPass();
    int32_t __setOutputSamplerateDeprecated(float sampleRate);
    VstSpeakerArrangement* __getOutputSpeakerArrangementDeprecated();
    bool getHostVendorString(char* text);
    bool getHostProductString(char* text);
    int32_t getHostVendorVersion();
    intptr_t hostVendorSpecific(int32_t index, intptr_t value, void* ptr, float opt);
    // 1 when the host answers yes (1); 0 for no (-1) and don't know (0).
    int32_t canHostDo(char* text);
    int32_t getHostLanguage();
    void* __openWindowDeprecated(void* window);
    bool __closeWindowDeprecated(void* window);
    void* getDirectory();
    bool updateDisplay();
    // A parameter gesture from the editor starts or ends.
    bool beginEdit(int32_t index);
    bool endEdit(int32_t index);
    bool openFileSelector(void* select);
    bool closeFileSelector(void* select);
    bool __getChunkFileDeprecated(void* nativePath);
    VstSpeakerArrangement* __getInputSpeakerArrangementDeprecated();

    // Speaker arrangements made here are freed here (malloc family), never by the host.
    // Frees *arrangement and makes a zeroed one with room for `channels` speakers.
    bool allocateArrangement(VstSpeakerArrangement** arrangement, int32_t channels);
    bool deallocateArrangement(VstSpeakerArrangement** arrangement);
    bool copySpeaker(VstSpeakerProperties* to, const VstSpeakerProperties* from);
    // Makes *to a copy of from: type and every speaker.
    bool matchArrangement(VstSpeakerArrangement** to, const VstSpeakerArrangement* from);
};
