#pragma once
// The VST 2 face of the engine: the plug-in object a host creates through VSTPluginMain. It
// owns the engine (PluginProcess) and turns the host's calls into engine calls: parameters,
// MIDI events, the host's tempo and transport, and the two render calls.
//
// Threads: the host's audio thread calls processReplacing, processDoubleReplacing and
// processEvents; its main thread (or whichever thread it likes) creates and destroys the
// object and calls the rest. setParameter may also come from the audio thread during
// automation: it reaches the engine's setPadValue, which never waits. No lock is taken here.
//
// The editor is chosen when the program is linked (EditorLink.h): programs that draw (the
// shipped object, on X11; the editor's tests and tools, headless) get the plug-in's editor,
// which the record then announces with has-editor beside can-replace, can-double-replace and
// synth; the engine's tests link none, and their plug-in answers the editor opcodes as one
// without an editor.

#include "AudioEffectX.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class PluginProcess;

class VstEffect : public AudioEffectX {
public:
    static constexpr int32_t programCount = 1;
    static constexpr int32_t outputCount = 16;    // 8 stereo pairs
    static constexpr int32_t vendorVersion = 1240;
    // What the plug-in asks of the host's time info: transport changed and playing, musical
    // position valid, tempo valid.
    static constexpr int32_t timeInfoRequest = 0x603;

    // Host's loading thread. Builds the engine (which throws when it cannot read its data
    // folder) and the single-precision scratch buffers, then resumes. With a null callback the
    // record keeps the base's inputs, outputs, identifier and flags.
    explicit VstEffect(audioMasterCallback audioMaster);
    ~VstEffect() override;

    void resume() override;
    void setSampleRate(float sampleRate) override;
    void setBlockSize(int32_t blockSize) override;

    // The longest an offline render waits for a kit being loaded before it plays what it has.
    static constexpr double offlineKitWaitSeconds = 30.0;
    // Any thread (tests): another longest wait, for the waits that begin from now on.
    void setOfflineKitWait(double seconds) noexcept { offlineKitWait_.store(seconds, std::memory_order_relaxed); }

    // Audio thread. Longer blocks than the engine's largest are rendered in pieces. While the host
    // renders offline (its process level), a render that finds a kit loading first waits until
    // the load has succeeded or failed (its message boxes may stay up), offlineKitWaitSeconds at
    // most and once per load: the calls after a wait that ran out play on. In real time a render
    // never waits.
    void processReplacing(float** inputs, float** outputs, int32_t frames) override;
    void processDoubleReplacing(double** inputs, double** outputs, int32_t frames) override;
    // Audio thread, before the block's render. Hands each MIDI event to the engine; answers 1.
    int32_t processEvents(VstEvents* events) override;

    // Indices outside 0 .. 76 are ignored (set) or read as 0 / empty text. A set reaches the
    // engine, then the editor, on the calling thread.
    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;

    void setProgram(int32_t program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    void getParameterLabel(int32_t index, char* label) override;
    void getParameterDisplay(int32_t index, char* text) override;
    void getParameterName(int32_t index, char* text) override;
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override;
    bool getOutputProperties(int32_t index, VstPinProperties* properties) override;

    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int32_t getVendorVersion() override { return vendorVersion; }
    int32_t canDo(char* text) override;
    int32_t getPlugCategory() override { return kPlugCategorySynth; }

    // For tests and the editor: the engine this plug-in drives.
    const std::shared_ptr<PluginProcess>& getEngine() const noexcept { return engine_; }

private:
    // Audio thread: the host's tempo, transport and position into the engine.
    void readHostTime() noexcept;
    // Audio thread: the offline render's wait for the kit being loaded.
    void awaitKitWhenOffline() noexcept;

    // Declared first so that it is released after the scratch buffers.
    std::shared_ptr<PluginProcess> engine_;
    // The single-precision render's double buffers: outputCount x scratchFrames_ samples, made
    // at construction and never resized.
    std::vector<double> scratchData_;
    std::array<double*, outputCount> scratch_{};
    int32_t scratchFrames_ = 0;
    bool kitWaitOver_ = false; // audio thread: the wait for the kit loading now ran out
    std::atomic<double> offlineKitWait_{offlineKitWaitSeconds};
};

// Host's loading thread. A new plug-in for the host; the constructor's exceptions go on.
AudioEffect* createEffectInstance(audioMasterCallback audioMaster);
