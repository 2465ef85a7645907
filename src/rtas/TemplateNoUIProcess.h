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
#include "TemplateProcess.h"

#include "EffectProcess.h"
#include "EffectProcessMIDI.h"

#include <cstdint>
#include <memory>

class CTemplateNoUIView;
class ITemplateCustomUI;
class PluginProcess;

class CTemplateNoUIProcess : public ITemplateProcess, public virtual CEffectProcess {
public:
    // Creates the engine (its constructor's errors pass on after its own message box).
    CTemplateNoUIProcess();
    // Deletes the custom UI (and with it the editor), then lets go of the engine.
    ~CTemplateNoUIProcess() override;

    int32_t SetControlValue(int32_t index, int32_t value) override { return CProcess::SetControlValue(index, value); }
    int32_t GetControlValue(int32_t index, int32_t* value) override { return CProcess::GetControlValue(index, value); }
    int32_t GetControlDefaultValue(int32_t index, int32_t* value) override
    {
        return CProcess::GetControlDefaultValue(index, value);
    }
    void SetCustomUI(ITemplateCustomUI* customUI) override;
    int32_t TouchControl(int32_t index) override { return CProcess::TouchControl(index); }
    int32_t ReleaseControl(int32_t index) override { return CProcess::ReleaseControl(index); }
    // The process's idle (HandleIdleEvent without an event), then the group's idle pump.
    int32_t DoIdleStuff() override;
    int32_t GetContextValue() override { return contextValue_; }
    int16_t UseResourceFile() override;
    void RestoreResourceFile(int16_t file) override;
    std::shared_ptr<PluginProcess> GetEngine() const override { return engine_; }

    // The host's port: the editor opens in its window (null: closes), after the library bound
    // the controls to their views.
    int32_t SetView(OpaqueGrafPtr* port) override;
    // The editor's size; the first call makes the custom UI and the editor.
    int32_t GetViewRect(Rect* rect) override;
    // The library's idle, then the custom UI's, then the tick count.
    int32_t Idle() override;
    int32_t GetOptionFlag(EventRecord*) override { return 0; }
    // The library's value report, on to the custom UI (0 without one).
    void UpdateCustomUIControl(int32_t index, int32_t value) override;
    // A container with the "NoUIView" standing for the editor, disabled until SetView; null, with
    // no custom UI left, when building it fails.
    CPlugInView* CreateCustomView() override;
    // Only control 1, the bypass, has a view state.
    int32_t SetControlViewState(int32_t index, int16_t a, int16_t b) override;
    // No control is chosen by position.
    int32_t ChooseControl(Point, int32_t* index) override;
    void DefineControls() override;
    // Reads the system tick count and keeps it when it moved.
    virtual void UpdateTickCount();

    PluginProcess& engine() const noexcept { return *engine_; }
    ITemplateCustomUI* customUI() const noexcept { return customUI_.get(); }
    CTemplateNoUIView* customView() const noexcept { return customView_; }

protected:
    std::shared_ptr<PluginProcess> engine_;

private:
    // Makes the custom UI when there is none and reads its rectangle into viewRect_.
    void ensureCustomUI();

    uint32_t lastTickCount_ = 0;
    OpaqueGrafPtr* hostPort_ = nullptr;
    std::unique_ptr<ITemplateCustomUI> customUI_;
    Rect viewRect_{0, 0, 0, 0};
    CTemplateNoUIView* customView_ = nullptr;   // the library's view tree owns it
    int16_t openA_ = 0;   // handed to the custom UI's Open with the window
    int16_t openB_ = 0;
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
