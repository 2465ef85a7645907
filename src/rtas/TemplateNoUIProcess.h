#pragma once
// The instrument's process inside Pro Tools: one instance on a host track. The library creates
// it through the type's process creator (createRtasProcess) and drives it through its bases;
// it mirrors the engine's parameter table as host controls (control 1 the master bypass,
// control i the engine's parameter i for i = 2 .. 78), hands control values to the engine and
// each audio block to InstrumentRender.
//
// Threads. Construction, DefineControls, the sample rate, Idle, DoIdleStuff and the control
// requests run on the host's main thread; UpdateControlValue on the thread the library reports
// control changes on (it only calls setPadValue, which any thread may); Render on the host's
// audio thread; GetMeters where the library polls the meters.

#include "InstrumentRender.h"

#include "EffectProcess.h"
#include "EffectProcessMIDI.h"

#include <cstdint>
#include <memory>

class PluginProcess;

// The process as the editor sees it.
class ITemplateProcess {
public:
    virtual ~ITemplateProcess() = default;
    virtual int32_t SetControlValue(int32_t index, int32_t value) = 0;
    virtual int32_t GetControlValue(int32_t index, int32_t* value) = 0;
    virtual int32_t GetControlDefaultValue(int32_t index, int32_t* value) = 0;
    virtual int32_t TouchControl(int32_t index) = 0;
    virtual int32_t ReleaseControl(int32_t index) = 0;
    virtual int32_t DoIdleStuff() = 0;
    virtual int32_t GetContextValue() = 0;
    virtual int16_t UseResourceFile() = 0;
    virtual void RestoreResourceFile(int16_t file) = 0;
};

class CTemplateNoUIProcess : public ITemplateProcess, public virtual CEffectProcess {
public:
    // Creates the engine (its constructor's errors pass on after its own message box).
    CTemplateNoUIProcess();
    ~CTemplateNoUIProcess() override;

    int32_t SetControlValue(int32_t index, int32_t value) override { return CProcess::SetControlValue(index, value); }
    int32_t GetControlValue(int32_t index, int32_t* value) override { return CProcess::GetControlValue(index, value); }
    int32_t GetControlDefaultValue(int32_t index, int32_t* value) override
    {
        return CProcess::GetControlDefaultValue(index, value);
    }
    int32_t TouchControl(int32_t index) override { return CProcess::TouchControl(index); }
    int32_t ReleaseControl(int32_t index) override { return CProcess::ReleaseControl(index); }
    // The process's idle (HandleIdleEvent without an event), then the group's idle pump.
    int32_t DoIdleStuff() override;
    int32_t GetContextValue() override { return contextValue_; }
    int16_t UseResourceFile() override;
    void RestoreResourceFile(int16_t file) override;

    int32_t Idle() override;
    int32_t GetOptionFlag(EventRecord*) override { return 0; }
    // Only control 1, the bypass, has a view state.
    int32_t SetControlViewState(int32_t index, int16_t a, int16_t b) override;
    // No control is chosen by position.
    int32_t ChooseControl(Point, int32_t* index) override;
    void DefineControls() override;
    // Reads the system tick count and keeps it when it moved.
    virtual void UpdateTickCount();

    PluginProcess& engine() const noexcept { return *engine_; }

protected:
    std::shared_ptr<PluginProcess> engine_;

private:
    uint32_t lastTickCount_ = 0;
    int32_t contextValue_ = 0;
};

// The host-native process with its MIDI input: the render, the meters, and control values on
// to the engine.
class CTemplateNoUIProcessRTAS : public CTemplateNoUIProcess, public CEffectProcessRTAS, public CEffectProcessMIDI {
public:
    CTemplateNoUIProcessRTAS();
    // Disconnects the MIDI connection when it is open, then deletes the transport and the node.
    ~CTemplateNoUIProcessRTAS() override;

    // Connects to the host's MIDI; only when that works, the input node "Brennic Ritmova Drum" on
    // all 16 channels and the transport object. Then hands the host's rate to the engine here
    // on the main thread, and runs the library's start.
    int32_t EffectInit() override;
    // Selector 7: the rate reaches the engine here, never in the render.
    int32_t SetSampleRate(int32_t sampleRate) override;
    // Control 2 .. 78: the control's value, truncated, as the engine's normalised value.
    // Control 1 (the bypass, which the library keeps) and below: nothing.
    void UpdateControlValue(int32_t index, int32_t value) override;
    // One meter value and clip flag per main output channel (InstrumentRender::readMeters).
    void GetMeters(int32_t* values, uint8_t* clips) override;
    // Host audio thread: the node's packets, the transport's answers and the block to the
    // instrument (InstrumentRender::render).
    int32_t Render(float** inputs, float** outputs, int32_t frames) override;

    const rtasshell::InstrumentRender& instrument() const noexcept { return render_; }
    const CEffectMIDIRTASBufferedNode* midiNode() const noexcept { return midiNode_.get(); }

private:
    rtasshell::InstrumentRender render_;
    std::unique_ptr<CEffectMIDITransport> transport_;
    std::unique_ptr<CEffectMIDIRTASBufferedNode> midiNode_;
};

// The type's process creator: a new CTemplateNoUIProcessRTAS as the library's process.
CProcess* createRtasProcess();
