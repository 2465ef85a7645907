#pragma once

#include "AEffect.h"
#include "FxpCodec.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {
namespace cf {
class BundleValue;
}
} // namespace platform

class VSTHost;
struct VstEvents;
struct VstPinProperties;

// The wrapper's in-process VST 2 host for one plug-in: loads the plug-in's executable from a
// bundle, creates the plug-in through its entry with this host's callback, keeps its AEffect
// record and wraps every dispatcher call the wrapper makes. Every call into the plug-in is
// guarded: an exception the plug-in throws is swallowed and the operation answers its fallback
// (0, false, an empty text). The plug-in's own requests go to the VSTHost.
//
// Threads: created, opened, edited and destroyed on the main thread; processReplacing,
// processEvents and the parameter calls also on the audio thread, as the plug-in allows.
class VSTPlugIn {
public:
    // Retains the bundle; loads nothing.
    VSTPlugIn(VSTHost& host, platform::cf::BundleValue* bundle, float sampleRate, int32_t blockSize);
    // Closes the editor and the plug-in; unloads the executable when this holds the last
    // reference to the bundle.
    virtual ~VSTPlugIn();
    VSTPlugIn(const VSTPlugIn&) = delete;
    VSTPlugIn& operator=(const VSTPlugIn&) = delete;

    // Loads the executable, calls its entry and opens the plug-in. Throws AUWrapException
    // "Could not load VST bundle executable", "Could not locate function in bundle executable
    // ("main_macho" or "VSTPluginMain")" or "VST main() doesn't return object AEffect*".
    // Opens run one at a time in the process.
    void open();

    AEffect* effect() const { return effect_; }
    VSTHost& host() const { return host_; }
    fxp::PluginInfo pluginInfo() const;

    bool isOpen() const { return open_; }
    bool isResumed() const { return resumed_; }
    bool wantsMidi() const { return wantsMidi_; }
    bool isEditorOpen() const { return editorOpen_; }
    bool hasEditor() const { return flag(effFlagsHasEditor); }
    bool canProcessReplacing() const { return flag(effFlagsCanReplacing); }
    bool hasProgramChunks() const { return flag(effFlagsProgramChunks); }
    bool dontProcessSilence() const { return flag(effFlagsNoTail); }
    int32_t getProgramCount() const { return effect_ != nullptr ? effect_->numPrograms : 0; }
    int32_t getParameterCount() const { return effect_ != nullptr ? effect_->numParams : 0; }
    int32_t getInputCount() const { return effect_ != nullptr ? effect_->numInputs : 0; }
    int32_t getOutputCount() const { return effect_ != nullptr ? effect_->numOutputs : 0; }
    int32_t getInitialDelay() const { return effect_ != nullptr ? effect_->initialDelay : 0; }
    float sampleRate() const { return sampleRate_; }
    int32_t blockSize() const { return blockSize_; }

    // The plug-in's answer, 0 when it throws or nothing is open.
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* pointer = nullptr, float opt = 0.0f);

    void setSampleRate(float rate);
    void setBlockSize(int32_t size);
    void setCurrentProgram(int32_t program);
    // The current program as an index: 0 .. numPrograms - 1 whatever the plug-in answers.
    int32_t getCurrentProgram();
    // Texts are the first 24 characters of what the plug-in writes.
    std::string getCurrentProgramName();
    void setCurrentProgramName(const std::string& name);
    bool getProgramName(int32_t program, std::string& name);
    float getParameter(int32_t index);
    void setParameter(int32_t index, float value);
    std::string getParameterName(int32_t index);
    std::string getParameterDisplay(int32_t index);
    std::string getParameterLabel(int32_t index);
    bool setParameterFromString(int32_t index, const std::string& text);
    void resume();
    void suspend();
    void processEvents(VstEvents* events);
    void processReplacing(float** inputs, float** outputs, int32_t frames);
    void processAccumulating(float** inputs, float** outputs, int32_t frames);
    intptr_t vendorSpecific(int32_t index, intptr_t value, void* pointer, float opt);
    bool setBypass(bool on);
    bool getInputProperties(int32_t index, VstPinProperties* pin);
    bool getOutputProperties(int32_t index, VstPinProperties* pin);
    void connectInputPin(int32_t index, bool on);
    void connectOutputPin(int32_t index, bool on);
    intptr_t getTailSize();
    intptr_t getVersion();
    void idle();
    // 0 x 0 when the plug-in gives no rectangle.
    void getEditorDimensions(int32_t& width, int32_t& height);
    // Marks the editor open, then opens it into the native view; throws AUWrapException "VST
    // could not open editor" when the plug-in answers 0 or throws (the flag stays set).
    void openEditor(void* view);
    void closeEditor();

    // The current program as an 'FxCk' record.
    std::vector<uint8_t> writeFxCk();
    // The current program ('FPCh' with program chunks, else 'FxCk'); AUWrapException "VST could
    // not create chunk for FXP" when the plug-in gives no chunk.
    std::vector<uint8_t> createFXP();
    // The bank ('FBCh' or 'FxBk' of every program, the current program selected again after);
    // AUWrapException "VST could not create chunk for FXB" when the plug-in gives no chunk.
    std::vector<uint8_t> createFXB();
    // Loads any of the four forms. The whole block is checked first (fxp::readFxpOrFxb throws
    // its EOFException or FormatException), so a block that fails sends nothing to the plug-in.
    // False when the block did not fit the plug-in exactly or the plug-in refused a chunk.
    bool loadFXPOrFXB(const uint8_t* data, std::size_t size);

    // The plug-in's host callback.
    static intptr_t staticAudioMasterCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* pointer, float opt);

private:
    intptr_t myAudioMasterCallback(int32_t opcode, int32_t index, intptr_t value, void* pointer, float opt);
    bool flag(int32_t bit) const { return effect_ != nullptr && (effect_->flags & bit) != 0; }
    std::string textOf(int32_t opcode, int32_t index);
    void loadProgram(const fxp::ProgramValues& program);

    VSTHost& host_;
    platform::cf::BundleValue* bundle_;  // one reference
    AEffect* effect_ = nullptr;
    bool open_ = false;
    bool resumed_ = false;
    bool wantsMidi_ = false;
    bool editorOpen_ = false;
    float sampleRate_;
    int32_t blockSize_;
};

// The VSTPlugIn whose entry point is running, for the plug-in's calls back from inside it,
// before its record is known. Set and cleared by open (one open at a time in the process).
extern std::atomic<VSTPlugIn*> tempPlugInPointer;
