#pragma once
// Base of every VST 2 plug-in object. It owns the AEffect record the host sees, routes the
// host's calls on that record to virtual operations with defaults, and wraps the first host
// callback requests. AudioEffectX adds the rest of the interface; plug-ins derive from it.
//
// Threads: the host calls the dispatcher, the parameter functions and the host-callback
// wrappers from whichever thread it likes (its main thread, usually) and the render calls
// from its audio thread. The classes take no locks and keep no state beyond their fields.
// Exceptions: none leaves the record's functions (dispatchEffectClass and the others below);
// the host sees the neutral answer instead (0, silence).

#include "AEffect.h"

#include <cstdint>

class AEffEditor;

class AudioEffect {
public:
    // audioMaster may be null (then every host request gives its default); the counts go
    // into the record as they come.
    AudioEffect(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams);
    // Closes the editor if it is open, then deletes it.
    virtual ~AudioEffect();

    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    // The record's functions. effClose deletes the object behind the record and answers 1.
    static intptr_t dispatchEffectClass(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                        float opt);
    static float getParameterClass(AEffect* effect, int32_t index);
    static void setParameterClass(AEffect* effect, int32_t index, float value);
    static void __processClassDeprecated(AEffect* effect, float** inputs, float** outputs, int32_t frames);
    static void processClassReplacing(AEffect* effect, float** inputs, float** outputs, int32_t frames);
    static void processClassDoubleReplacing(AEffect* effect, double** inputs, double** outputs, int32_t frames);

    // Opcodes 0 to 24 (VstOpcodes.h). Routes that read or write through ptr answer 0 for a
    // null ptr without calling anything.
    virtual intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}

    virtual void setProgram(int32_t program) { curProgram_ = program; }
    virtual int32_t getProgram() { return curProgram_; }
    virtual void setProgramName(char*) {}
    // Text getters: the host's buffer (names up to 31, labels up to 63 characters). The base
    // writes an empty text.
    virtual void getProgramName(char* name);
    virtual void getParameterLabel(int32_t index, char* label);
    virtual void getParameterDisplay(int32_t index, char* text);
    virtual void getParameterName(int32_t index, char* text);

    // value 0..1
    virtual void setParameter(int32_t, float) {}
    virtual float getParameter(int32_t) { return 0.0f; }

    virtual void setSampleRate(float sampleRate) { sampleRate_ = sampleRate; }
    virtual void setBlockSize(int32_t blockSize) { blockSize_ = blockSize; }
    virtual void __setBlockSizeAndSampleRateDeprecated(int32_t blockSize, float sampleRate)
    {
        blockSize_ = blockSize;
        sampleRate_ = sampleRate;
    }

    // Opaque program data: *data points at it, the result is its size in bytes.
    virtual int32_t getChunk(void** data, bool isPreset = false);
    virtual int32_t setChunk(void* data, int32_t byteSize, bool isPreset = false);

    // Audio thread. Every plug-in renders its own replacing output.
    virtual void processReplacing(float** inputs, float** outputs, int32_t frames) = 0;
    virtual void processDoubleReplacing(double**, double**, int32_t) {}
    virtual void __processDeprecated(float**, float**, int32_t) {}
    virtual float __getVuDeprecated() { return 0.0f; }
    virtual void __inputConnectedDeprecated(int32_t, bool) {}
    virtual void __outputConnectedDeprecated(int32_t, bool) {}

    // Display texts: at most maxLen characters and a terminating zero, so `text` holds
    // maxLen + 1 bytes. Values outside what 8 characters show give "Huge!".
    virtual void dB2string(float value, char* text, int32_t maxLen);   // "-oo" for value <= 0
    virtual void Hz2string(float samples, char* text, int32_t maxLen); // sample rate / samples
    virtual void ms2string(float samples, char* text, int32_t maxLen); // samples in milliseconds
    virtual void float2string(float value, char* text, int32_t maxLen);
    virtual void int2string(int32_t value, char* text, int32_t maxLen);

    float getSampleRate() const { return sampleRate_; }
    int32_t getBlockSize() const { return blockSize_; }
    AEffEditor* getEditor() const { return editor_; }
    AEffect* getAeffect() { return &effect_; }

    // Record setters. setEditor hands the editor to this object (deleted with it) and sets
    // or clears effFlagsHasEditor.
    void setEditor(AEffEditor* editor);
    void setUniqueID(int32_t id) { effect_.uniqueID = id; }
    void setNumInputs(int32_t inputs) { effect_.numInputs = inputs; }
    void setNumOutputs(int32_t outputs) { effect_.numOutputs = outputs; }
    void setInitialDelay(int32_t frames) { effect_.initialDelay = frames; }
    void canProcessReplacing(bool state = true) { setFlag(effFlagsCanReplacing, state); }
    void programsAreChunks(bool state = true) { setFlag(effFlagsProgramChunks, state); }
    void __hasClipDeprecated(bool state = true) { setFlag(effFlagsHasClip, state); }
    void __hasVuDeprecated(bool state = true) { setFlag(effFlagsHasVu, state); }
    void __canMonoDeprecated(bool state = true) { setFlag(effFlagsCanMono, state); }
    void __setRealtimeQualitiesDeprecated(int32_t qualities) { effect_.realQualities = qualities; }
    void __setOfflineQualitiesDeprecated(int32_t qualities) { effect_.offQualities = qualities; }

    // Host requests (VstOpcodes.h audioMaster*). Without a host callback each gives the
    // answer of a host that answered 0.
    // Calls this object's setParameter, then tells the host (audioMasterAutomate).
    intptr_t setParameterAutomated(int32_t index, float value);
    int32_t getMasterVersion();       // 1 when the host answers 0
    int32_t getCurrentUniqueId();
    int32_t masterIdle();
    bool __isInputConnectedDeprecated(int32_t input);   // true unless the host answers non-zero
    bool __isOutputConnectedDeprecated(int32_t output);

protected:
    // The host's answer to one request, 0 without a callback.
    intptr_t callHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);
    void setFlag(int32_t bit, bool state);

    audioMasterCallback audioMaster_;
    AEffEditor* editor_ = nullptr;  // owned
    float sampleRate_ = 44100.0f;   // Hz
    int32_t blockSize_ = 1024;      // frames
    int32_t numPrograms_;
    int32_t numParams_;
    int32_t curProgram_ = 0;
    AEffect effect_;
};
