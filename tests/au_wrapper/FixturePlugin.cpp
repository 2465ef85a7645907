// A VST 2 plug-in for the wrapper's tests, on the base classes, built as a shared object that
// the tests put into bundles. What it is and how it answers is set through FixtureControl;
// every call it receives goes into the journal, and throws on demand.
#include "AEffEditor.h"
#include "AudioEffectX.h"
#include "FixtureControl.h"
#include "TestJournal.h"
#include "VstEvents.h"
#include "VstOpcodes.h"
#include "VstPinProperties.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

using testing_vst2::noteOrThrow;

namespace {

// A function-local static, so each loaded copy of this shared object has one FixtureControl, built
// on first use.
FixtureControl& control()
{
    static FixtureControl settings;
    return settings;
}

// Writes the journal line for the call with its arguments, then throws if control().throwing is
// set.
template <typename... Args>
void call(const char* name, Args... args)
{
    noteOrThrow(control().throwing, name, args...);
}

// A call whose text argument goes into the journal as text.
void callWithText(const char* name, const char* text)
{
    // The text is journalled as it is, between parentheses; the throw follows the line, as in
    // call().
    testing_vst2::journal().push_back(std::string(name) + "(" + text + ")");
    if (control().throwing)
        throw std::runtime_error(std::string("fixture: ") + name);
}

constexpr int32_t kVendorHello = 0x73486921;  // 'sHi!'
constexpr int32_t kValueToString = 0x73563253; // 'sV2S'
constexpr int32_t kStringToValue = 0x73533256; // 'sS2V'
constexpr int32_t kOutputSilence = 0x734F3030; // 'sO00'

// An editor whose size and success come from FixtureControl, with each of its calls journalled.
class FixtureEditor : public AEffEditor {
public:
    explicit FixtureEditor(AudioEffect* effect) : AEffEditor(effect) {}
    bool getRect(ERect** rect) override
    {
        // The rect is copied into a member so the pointer stays valid after return, and each call
        // picks up the rect as currently set.
        call("editor.getRect");
        rect_ = control().rect;
        *rect = &rect_;
        return true;
    }
    // The parent is recorded and the base open runs before the answer is chosen, so a failed open
    // still leaves the editor opened.
    bool open(void* parent) override
    {
        call("editor.open");
        control().editorParent = parent;
        AEffEditor::open(parent);
        return !control().editorOpenFails;
    }
    void close() override
    {
        call("editor.close");
        AEffEditor::close();
    }
    // Idle only writes the journal line.
    void idle() override { call("editor.idle"); }

private:
    ERect rect_{};
};

class FixturePlugin : public AudioEffectX {
public:
    // The program and parameter counts are read when the plug-in is built, so changing them later
    // affects only the next entry.
    explicit FixturePlugin(audioMasterCallback host) : AudioEffectX(host, control().programs, control().params)
    {
        FixtureControl& c = control();
        setNumInputs(c.inputs);
        setNumOutputs(c.outputs);
        setUniqueID(c.uniqueId);
        // Declares processReplacing and sets the synth flag unconditionally; the chunk flag comes
        // from control().
        canProcessReplacing();
        isSynth();
        programsAreChunks(c.chunks);
        getAeffect()->version = c.version;
        if (c.hasEditor)
            setEditor(new FixtureEditor(this));
        // Names and values are reset with each new plug-in: with 3 programs the names are "Program
        // 0" to "Program 2", and every value is 0.
        c.names.assign(std::size_t(c.programs), std::string());
        for (int32_t p = 0; p < c.programs; ++p)
            c.names[std::size_t(p)] = "Program " + std::to_string(p);
        c.values.assign(std::size_t(c.programs), std::vector<float>(std::size_t(c.params), 0.0f));
        c.currentProgram = 0;
        ++c.live;
    }
    ~FixturePlugin() override { --control().live; }

    // Asks for MIDI from inside the entry, before the host has stored anything in the record.
    void askForMidi() { callHost(audioMasterWantMidi, 0, 1); }

    intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override
    {
        // Only effIdle gets a journal line here; every opcode is then passed to the base
        // dispatcher.
        if (opcode == effIdle)
            call("idle");
        return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
    }

    void open() override { call("open"); }
    void close() override { call("close"); }
    void suspend() override { call("suspend"); }
    void resume() override { call("resume"); }
    // An out-of-range program is journalled but leaves currentProgram unchanged.
    void setProgram(int32_t program) override
    {
        call("setProgram", program);
        if (program >= 0 && program < control().programs)
            control().currentProgram = program;
    }
    int32_t getProgram() override { return call("getProgram"), control().currentProgram; }
    void setProgramName(char* name) override
    {
        callWithText("setProgramName", name);
        // At most 24 characters are kept, so "Renamed" is stored whole.
        current(control().names) = std::string(name, strnlen(name, 24));
    }
    void getProgramName(char* name) override
    {
        call("getProgramName");
        std::snprintf(name, 64, "%s", current(control().names).c_str());
    }
    void getParameterName(int32_t index, char* text) override
    {
        call("getParameterName", index);
        std::snprintf(text, 64, "Parameter %d", static_cast<int>(index));
    }
    void getParameterDisplay(int32_t index, char* text) override
    {
        call("getParameterDisplay", index);
        // Two decimals, so 0.75 shows as "0.75"; out-of-range indexes show "0.00".
        std::snprintf(text, 64, "%.2f", static_cast<double>(valueOf(index)));
    }
    void getParameterLabel(int32_t index, char* text) override
    {
        call("getParameterLabel", index);
        std::snprintf(text, 64, "dB");
    }
    void setParameter(int32_t index, float value) override
    {
        // The journal line is written, and any throw happens, before the value is stored, so a
        // throwing call leaves the old value in place.
        call("setParameter", index, value);
        if (index >= 0 && index < control().params)
            current(control().values)[std::size_t(index)] = value;
    }
    float getParameter(int32_t index) override { return call("getParameter", index), valueOf(index); }
    void setSampleRate(float rate) override { call("setSampleRate", rate), AudioEffectX::setSampleRate(rate); }
    void setBlockSize(int32_t size) override { call("setBlockSize", size), AudioEffectX::setBlockSize(size); }
    // With no chunk set, 0 is returned and data is left untouched; otherwise data points into
    // control().chunk, valid while that vector is unchanged.
    int32_t getChunk(void** data, bool isPreset) override
    {
        call("getChunk", isPreset);
        if (control().chunk.empty())
            return 0;
        *data = control().chunk.data();
        return static_cast<int32_t>(control().chunk.size());
    }
    int32_t setChunk(void* data, int32_t size, bool isPreset) override
    {
        call("setChunk", size, isPreset);
        const auto* bytes = static_cast<const uint8_t*>(data);
        // Copies exactly size bytes from data, so data must hold that many.
        control().lastChunk.assign(bytes, bytes + size);
        return control().setChunkAnswer;
    }
    void processReplacing(float** inputs, float** outputs, int32_t frames) override
    {
        if (!control().quietRender)
            call("processReplacing", frames);
        // A channel gets its input when inputs are given and the channel has one, otherwise the
        // value channel + 1; with the default 0 inputs and 2 outputs, channel 0 is all 1.0 and
        // channel 1 all 2.0.
        for (int32_t channel = 0; channel < getAeffect()->numOutputs; ++channel) {
            for (int32_t i = 0; i < frames; ++i)
                outputs[channel][i] = inputs != nullptr && channel < getAeffect()->numInputs ? inputs[channel][i] : float(channel + 1);
        }
    }
    int32_t processEvents(VstEvents* events) override
    {
        // Quiet mode skips the journal and the event lists; each event is folded into the hash in
        // order.
        if (control().quietRender) {
            control().quietEvents += events->numEvents;
            for (int32_t i = 0; i < events->numEvents; ++i) {
                // Every event is read as a VstMidiEvent.
                const auto* midi = reinterpret_cast<const VstMidiEvent*>(events->events[i]);
                // Each event adds delta << 24 | status << 16 | data1 << 8 | data2 to hash * 31;
                // delta 1, status 0x90, data 0x3C and 0x64 add 0x01903C64.
                control().quietEventHash = control().quietEventHash * 31 +
                                           (uint64_t(uint32_t(midi->deltaFrames)) << 24 | uint64_t(uint8_t(midi->midiData[0])) << 16 |
                                            uint64_t(uint8_t(midi->midiData[1])) << 8 | uint64_t(uint8_t(midi->midiData[2])));
            }
            return AudioEffectX::processEvents(events);
        }
        call("processEvents", events->numEvents);
        for (int32_t i = 0; i < events->numEvents; ++i) {
            const auto* midi = reinterpret_cast<const VstMidiEvent*>(events->events[i]);
            // Each event is kept as delta frames, status and two data bytes, with its type and
            // byte size kept separately.
            control().events.push_back({midi->deltaFrames, midi->midiData[0], midi->midiData[1], midi->midiData[2]});
            control().eventHeaders.push_back({midi->type, midi->byteSize});
        }
        return AudioEffectX::processEvents(events);
    }
    // Never converts text, so the wrapper has to handle a false answer.
    bool string2parameter(int32_t index, char*) override { return call("string2parameter", index), false; }
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override
    {
        call("getProgramNameIndexed", category, index);
        // An index outside the programs gives false and leaves text untouched.
        if (index < 0 || index >= control().programs)
            return false;
        std::snprintf(text, 64, "%s", control().names[std::size_t(index)].c_str());
        return true;
    }
    bool getInputProperties(int32_t index, VstPinProperties* pin) override { return pinProperties("In", index, pin); }
    bool getOutputProperties(int32_t index, VstPinProperties* pin) override { return pinProperties("Out", index, pin); }
    // Bypass is accepted only when softBypass is set.
    bool setBypass(bool on) override { return call("setBypass", on), control().softBypass; }
    // Answers the configured tail size, 0 by default.
    int32_t getGetTailSize() override { return call("getGetTailSize"), control().tailSize; }
    intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) override
    {
        call("vendorSpecific", index, value, opt);
        // Without the extension every index answers 0, after the call is journalled.
        if (!control().vendorExtension)
            return 0;
        if (index == kVendorHello)
            return 1;
        if (index == kOutputSilence)
            return control().silentOutput ? 1 : 0;
        // Reads a float from the start of the buffer, then writes its text over the same buffer,
        // at most 25 bytes with the terminator: 0.5 becomes "  0.500".
        if (index == kValueToString && ptr != nullptr) {
            float vstValue = 0.0f;
            std::memcpy(&vstValue, ptr, sizeof vstValue);
            std::snprintf(static_cast<char*>(ptr), 25, "  %.3f", static_cast<double>(vstValue));
            return 1;
        }
        // Parses the text in the buffer and writes the float's bytes over the start of the same
        // buffer.
        if (index == kStringToValue && ptr != nullptr) {
            const float vstValue = std::strtof(static_cast<const char*>(ptr), nullptr);
            std::memcpy(ptr, &vstValue, sizeof vstValue);
            return 1;
        }
        return 0;
    }
    // Both program-change brackets are journalled and answer false.
    bool beginSetProgram() override { return call("beginSetProgram"), false; }
    bool endSetProgram() override { return call("endSetProgram"), false; }

private:
    template <typename T>
    static T& current(std::vector<T>& perProgram)
    {
        // Indexes by currentProgram, which setProgram keeps in range.
        return perProgram[std::size_t(control().currentProgram)];
    }
    float valueOf(int32_t index)
    {
        // Out-of-range indexes read as 0 without touching the vectors.
        return index >= 0 && index < control().params ? current(control().values)[std::size_t(index)] : 0.0f;
    }
    bool pinProperties(const char* side, int32_t index, VstPinProperties* pin)
    {
        // The side's first letter chooses the journalled name: "In" gives getInputProperties.
        call(side[0] == 'I' ? "getInputProperties" : "getOutputProperties", index);
        // With answerPins off, nothing is written to the pin and false is returned.
        if (!control().answerPins)
            return false;
        std::memset(pin, 0, sizeof *pin);
        // Numbered from 1: input index 0 is labelled "Fixture In 1".
        std::snprintf(pin->label, sizeof pin->label, "Fixture %s %d", side, static_cast<int>(index + 1));
        // Every pin is active, and stereo unless monoPins is set.
        pin->flags = kVstPinIsActive | (control().monoPins ? 0 : kVstPinIsStereo);
        return true;
    }
};

} // namespace

extern "C" __attribute__((visibility("default"))) FixtureControl* auFixtureControl()
{
    // Points the settings at this shared object's own journal on every call, so a test reads the
    // journal this copy of the fixture writes to.
    control().journal = &testing_vst2::journal();
    return &control();
}

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback host)
{
    FixtureControl& c = control();
    // The entry's line comes before anything else, which is why "entry()" starts the journal.
    testing_vst2::note("entry");
    // Throws before the host is asked anything.
    if (c.entryThrows)
        throw std::runtime_error("fixture: entry");
    // A host that answers the version request with 0 gets no plug-in.
    if (host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    if (c.entryReturnsNull)
        return nullptr;
    if (c.entryWrongMagic) {
        // A static record, so the pointer stays valid after return; only its magic is set.
        static AEffect other{};
        other.magic = 0x12345678;
        return &other;
    }
    auto* plugin = new FixturePlugin(host);
    // MIDI is requested while the record has not yet been returned to the host.
    if (c.wantsMidi)
        plugin->askForMidi();
    return plugin->getAeffect();
}
