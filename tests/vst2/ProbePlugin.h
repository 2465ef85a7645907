/*
 * Builds an AudioEffectX subclass whose overrides each report the call to the shared test journal
 * before answering, plus an AEffEditor subclass that does the same for editor calls. Each override
 * uses the comma operator: the private call helper runs first and passes its name, arguments and
 * the throwing flag to noteOrThrow. Only after that is the base method or a test-set field
 * evaluated, so a throwing call never reaches the base. Both classes take an optional bool pointer
 * that they set on destruction, letting a test observe when the code under test deletes them.
 */
#pragma once
// A minimal plug-in on the base classes for the tests. Every operation the dispatcher or the
// record reaches writes its call into the journal, then (unless told to throw) answers what
// the base answers, so a test sees both the route and the default.

#include "AEffEditor.h"
#include "AudioEffectX.h"
#include "TestJournal.h"


namespace testing_vst2 {

class ProbePlugin : public AudioEffectX {
public:
    // Passed to the AudioEffectX constructor as the program and parameter counts.
    static constexpr int32_t kPrograms = 3;
    static constexpr int32_t kParams = 4;

    // host may be nullptr, which gives a plug-in with no host, as the no-host tests use. When
    // destroyed is given, it must outlive this object, because the destructor writes through it.
    explicit ProbePlugin(audioMasterCallback host, bool* destroyed = nullptr)
        : AudioEffectX(host, kPrograms, kParams), destroyed_(destroyed)
    {
    }
    ~ProbePlugin() override
    {
        // The null check lets tests that don't track destruction omit the flag.
        if (destroyed_)
            *destroyed_ = true;
    }

    bool throwing = false;       // every journalled call throws after its line
    int32_t canDoAnswer = 0;     // what canDo answers
    float parameterValue = 0.0f; // what getParameter answers

    // Buffers of the last render call, for the trampoline tests.
    void* lastInputs = nullptr;
    void* lastOutputs = nullptr;

    // open, close, suspend, setProgramName and setParameter only journal and never call the base.
    void open() override { call("open"); }
    void close() override { call("close"); }
    void suspend() override { call("suspend"); }
    // Journals first and then runs base resume, so resume() precedes whatever the base then does,
    // such as the canDo call and the MIDI request checked in HostCallbackTest.
    void resume() override { call("resume"), AudioEffectX::resume(); }
    void setProgram(int32_t program) override { call("setProgram", program), AudioEffectX::setProgram(program); }
    // call returns void, so the comma operator discards it and the base result becomes the return
    // value; if throwing is set, the base is never reached.
    int32_t getProgram() override { return call("getProgram"), AudioEffectX::getProgram(); }
    void setProgramName(char* name) override { call("setProgramName", name); }
    void getProgramName(char* name) override { call("getProgramName", name), AudioEffectX::getProgramName(name); }
    void getParameterLabel(int32_t index, char* label) override
    {
        call("getParameterLabel", index, label), AudioEffectX::getParameterLabel(index, label);
    }
    void getParameterDisplay(int32_t index, char* text) override
    {
        call("getParameterDisplay", index, text), AudioEffectX::getParameterDisplay(index, text);
    }
    void getParameterName(int32_t index, char* text) override
    {
        call("getParameterName", index, text), AudioEffectX::getParameterName(index, text);
    }
    void setParameter(int32_t index, float value) override { call("setParameter", index, value); }
    // Answers parameterValue instead of the base, letting a test choose the value read back
    // through the dispatcher.
    float getParameter(int32_t index) override { return call("getParameter", index), parameterValue; }
    void setSampleRate(float rate) override { call("setSampleRate", rate), AudioEffectX::setSampleRate(rate); }
    void setBlockSize(int32_t size) override { call("setBlockSize", size), AudioEffectX::setBlockSize(size); }
    int32_t getChunk(void** data, bool isPreset) override
    {
        return call("getChunk", data, isPreset), AudioEffectX::getChunk(data, isPreset);
    }
    int32_t setChunk(void* data, int32_t size, bool isPreset) override
    {
        return call("setChunk", data, size, isPreset), AudioEffectX::setChunk(data, size, isPreset);
    }

    // Fills output channel c with c + 1 and remembers the buffers it was given.
    void processReplacing(float** inputs, float** outputs, int32_t frames) override
    {
        render("processReplacing", inputs, outputs, frames);
    }
    void processDoubleReplacing(double** inputs, double** outputs, int32_t frames) override
    {
        render("processDoubleReplacing", inputs, outputs, frames);
    }
    // Rendered like the replacing paths, overwriting the outputs, so the journal name is what
    // tells a test which entry point ran.
    void __processDeprecated(float** inputs, float** outputs, int32_t frames) override
    {
        render("__processDeprecated", inputs, outputs, frames);
    }

    int32_t processEvents(VstEvents* events) override
    {
        return call("processEvents", events), AudioEffectX::processEvents(events);
    }
    bool canParameterBeAutomated(int32_t index) override
    {
        return call("canParameterBeAutomated", index), AudioEffectX::canParameterBeAutomated(index);
    }
    bool string2parameter(int32_t index, char* text) override
    {
        return call("string2parameter", index, text), AudioEffectX::string2parameter(index, text);
    }
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override
    {
        return call("getProgramNameIndexed", category, index, text),
               AudioEffectX::getProgramNameIndexed(category, index, text);
    }
    bool getInputProperties(int32_t index, VstPinProperties* pin) override
    {
        return call("getInputProperties", index, pin), AudioEffectX::getInputProperties(index, pin);
    }
    bool getOutputProperties(int32_t index, VstPinProperties* pin) override
    {
        return call("getOutputProperties", index, pin), AudioEffectX::getOutputProperties(index, pin);
    }
    int32_t getPlugCategory() override { return call("getPlugCategory"), AudioEffectX::getPlugCategory(); }
    bool offlineNotify(void* files, int32_t count, bool start) override
    {
        return call("offlineNotify", files, count, start), AudioEffectX::offlineNotify(files, count, start);
    }
    bool offlinePrepare(void* task, int32_t count) override
    {
        return call("offlinePrepare", task, count), AudioEffectX::offlinePrepare(task, count);
    }
    bool offlineRun(void* task, int32_t count) override
    {
        return call("offlineRun", task, count), AudioEffectX::offlineRun(task, count);
    }
    bool processVariableIo(void* io) override
    {
        return call("processVariableIo", io), AudioEffectX::processVariableIo(io);
    }
    bool setSpeakerArrangement(VstSpeakerArrangement* in, VstSpeakerArrangement* out) override
    {
        return call("setSpeakerArrangement", in, out), AudioEffectX::setSpeakerArrangement(in, out);
    }
    bool getSpeakerArrangement(VstSpeakerArrangement** in, VstSpeakerArrangement** out) override
    {
        return call("getSpeakerArrangement", in, out), AudioEffectX::getSpeakerArrangement(in, out);
    }
    bool setBypass(bool on) override { return call("setBypass", on), AudioEffectX::setBypass(on); }
    bool getEffectName(char* text) override { return call("getEffectName", text), AudioEffectX::getEffectName(text); }
    bool getVendorString(char* text) override
    {
        return call("getVendorString", text), AudioEffectX::getVendorString(text);
    }
    bool getProductString(char* text) override
    {
        return call("getProductString", text), AudioEffectX::getProductString(text);
    }
    int32_t getVendorVersion() override { return call("getVendorVersion"), AudioEffectX::getVendorVersion(); }
    intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) override
    {
        return call("vendorSpecific", index, value, ptr, opt), AudioEffectX::vendorSpecific(index, value, ptr, opt);
    }
    // Returns canDoAnswer, not the base result. The default of 0 makes resume on a non-synth send
    // no MIDI request.
    int32_t canDo(char* text) override { return call("canDo", text), canDoAnswer; }
    int32_t getGetTailSize() override { return call("getGetTailSize"), AudioEffectX::getGetTailSize(); }
    bool getParameterProperties(int32_t index, void* properties) override
    {
        return call("getParameterProperties", index, properties),
               AudioEffectX::getParameterProperties(index, properties);
    }
    int32_t getVstVersion() override { return call("getVstVersion"), AudioEffectX::getVstVersion(); }
    int32_t getMidiProgramName(int32_t channel, void* name) override
    {
        return call("getMidiProgramName", channel, name), AudioEffectX::getMidiProgramName(channel, name);
    }
    int32_t getCurrentMidiProgram(int32_t channel, void* name) override
    {
        return call("getCurrentMidiProgram", channel, name), AudioEffectX::getCurrentMidiProgram(channel, name);
    }
    int32_t getMidiProgramCategory(int32_t channel, void* category) override
    {
        return call("getMidiProgramCategory", channel, category),
               AudioEffectX::getMidiProgramCategory(channel, category);
    }
    bool hasMidiProgramsChanged(int32_t channel) override
    {
        return call("hasMidiProgramsChanged", channel), AudioEffectX::hasMidiProgramsChanged(channel);
    }
    bool getMidiKeyName(int32_t channel, void* name) override
    {
        return call("getMidiKeyName", channel, name), AudioEffectX::getMidiKeyName(channel, name);
    }
    bool beginSetProgram() override { return call("beginSetProgram"), AudioEffectX::beginSetProgram(); }
    bool endSetProgram() override { return call("endSetProgram"), AudioEffectX::endSetProgram(); }
    int32_t getNextShellPlugin(char* name) override
    {
        return call("getNextShellPlugin", name), AudioEffectX::getNextShellPlugin(name);
    }
    int32_t startProcess() override { return call("startProcess"), AudioEffectX::startProcess(); }
    int32_t stopProcess() override { return call("stopProcess"), AudioEffectX::stopProcess(); }
    int32_t setTotalSampleToProcess(int32_t value) override
    {
        return call("setTotalSampleToProcess", value), AudioEffectX::setTotalSampleToProcess(value);
    }
    bool setPanLaw(int32_t type, float value) override
    {
        return call("setPanLaw", type, value), AudioEffectX::setPanLaw(type, value);
    }
    int32_t beginLoadBank(void* info) override { return call("beginLoadBank", info), AudioEffectX::beginLoadBank(info); }
    int32_t beginLoadProgram(void* info) override
    {
        return call("beginLoadProgram", info), AudioEffectX::beginLoadProgram(info);
    }
    bool setProcessPrecision(int32_t precision) override
    {
        return call("setProcessPrecision", precision), AudioEffectX::setProcessPrecision(precision);
    }
    int32_t getNumMidiInputChannels() override
    {
        return call("getNumMidiInputChannels"), AudioEffectX::getNumMidiInputChannels();
    }
    int32_t getNumMidiOutputChannels() override
    {
        return call("getNumMidiOutputChannels"), AudioEffectX::getNumMidiOutputChannels();
    }

private:
    // Shared entry for every override. It passes the current throwing flag, so a test can switch
    // one object into throwing between calls.
    template <typename... Args>
    void call(const char* name, Args... args)
    {
        noteOrThrow(throwing, name, args...);
    }

    // Journals first, so with throwing set neither the buffer fields nor the outputs change. It
    // then writes channel + 1 into every sample of each output channel; with 2 outputs and 3
    // frames, channel 0 becomes 1,1,1 and channel 1 becomes 2,2,2. The inputs are recorded but
    // never read.
    template <typename Sample>
    void render(const char* name, Sample** inputs, Sample** outputs, int32_t frames)
    {
        call(name, inputs, outputs, frames);
        lastInputs = inputs;
        lastOutputs = outputs;
        // The channel count comes from the AEffect record's numOutputs, so outputs must hold that
        // many channels of at least frames samples each. A frames value of 0 or less writes
        // nothing.
        for (int32_t channel = 0; channel < getAeffect()->numOutputs; ++channel) {
            for (int32_t i = 0; i < frames; ++i)
                outputs[channel][i] = static_cast<Sample>(channel + 1);
        }
    }

    // Optional flag, not owned, that the destructor sets to true.
    bool* destroyed_;
};

// An editor that journals the calls the dispatcher forwards and answers true where it can.
class RecordingEditor : public AEffEditor {
public:
    // effect is handed to the AEffEditor base; destroyed works as it does in ProbePlugin.
    explicit RecordingEditor(AudioEffect* effect, bool* destroyed = nullptr) : AEffEditor(effect), destroyed_(destroyed) {}
    ~RecordingEditor() override
    {
        if (destroyed_)
            *destroyed_ = true;
    }

    // When set, every journalled editor call throws after writing its line, independently of the
    // plug-in's own flag.
    bool throwing = false;
    // getRect hands out this member's address, so changes to rect after that call are visible
    // through the returned pointer.
    ERect rect{0, 0, 300, 400};

    // Journals, then points *out at rect, so out must be non-null; it always returns true.
    bool getRect(ERect** out) override
    {
        call("editor.getRect", out);
        *out = &rect;
        return true;
    }
    // Base open still runs after journalling, but the comma operator discards its result and true
    // is returned.
    bool open(void* parent) override { return call("editor.open", parent), AEffEditor::open(parent), true; }
    void close() override { call("editor.close"), AEffEditor::close(); }
    // Journals only; the base idle is not called.
    void idle() override { call("editor.idle"); }
    bool onKeyDown(VstKeyCode& key) override
    {
        // Journals the key's character, virt and modifier fields as separate arguments and always
        // returns true.
        return call("editor.onKeyDown", key.character, key.virt, key.modifier), true;
    }
    bool onKeyUp(VstKeyCode& key) override { return call("editor.onKeyUp", key.character, key.virt, key.modifier), true; }
    bool setKnobMode(int32_t mode) override { return call("editor.setKnobMode", mode), true; }

private:
    // Same helper as ProbePlugin's, but it uses the editor's own throwing flag.
    template <typename... Args>
    void call(const char* name, Args... args)
    {
        noteOrThrow(throwing, name, args...);
    }

    // Optional flag, not owned, that the destructor sets to true.
    bool* destroyed_;
};

} // namespace testing_vst2
