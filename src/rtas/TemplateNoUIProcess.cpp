/*
 * Implements the process and its RTAS subclass around one shared engine. The base process creates
 * the custom UI on first need, builds the host's view container around a NoUIView, opens or closes
 * the editor as the host sets or clears the port, and defines the bypass, one linear control per
 * engine parameter from firstParamIndex and eight stereo stems. The RTAS subclass connects MIDI
 * and transport in EffectInit, hands sample rates and control changes to the engine, and in Render
 * packs the host's buffers, bypass state, MIDI and transport into a HostBlock for
 * InstrumentRender.
 */
#include "TemplateNoUIProcess.h"

#include "ControlValues.h"
#include "TemplateCustomUI.h"
#include "TemplateNoUIView.h"

#include "AOSInfo.h"
#include "CPluginControl_Continuous.h"
#include "CPluginControl_Linear.h"
#include "CPluginControl_OnOff.h"
#include "FourCharCode.h"
#include "MacCore.h"
#include "PluginProcess.h"
#include "ProcessGroup.h"
#include "QuickDraw.h"
#include "ViewFactory.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t bypassControl = 1;
const char* const productName = "Brennic Ritmova Drum";
constexpr int32_t allChannels = 65535; // the MIDI input node's channel mask
constexpr int32_t stemCount = 8;
constexpr int32_t stereoStem = 1;
const char* const stemNames[stemCount] = {"Out 1-2",  "Out 3-4",  "Out 5-6",   "Out 7-8",
                                          "Out 9-10", "Out 11-12", "Out 13-14", "Out 15-16"};
// Rows of the metric-prefix table the controls print with: the empty prefix to "E".
constexpr int32_t firstPrefixRow = 6;
constexpr int32_t lastPrefixRow = 12;

} // namespace

// The engine exists from construction on, before any UI or render object uses it.
CTemplateNoUIProcess::CTemplateNoUIProcess() : engine_(std::make_shared<PluginProcess>()) {}

CTemplateNoUIProcess::~CTemplateNoUIProcess() = default;

void CTemplateNoUIProcess::SetCustomUI(ITemplateCustomUI* customUI)
{
    // Passing the held pointer again changes nothing, so it is not reset into itself and deleted;
    // any other pointer, null included, deletes the previous UI.
    if (customUI != customUI_.get())
        customUI_.reset(customUI);
}

void CTemplateNoUIProcess::ensureCustomUI()
{
    if (!customUI_)
        customUI_.reset(createCustomUI(this));
    // The view rectangle is refreshed from the UI on every call, in Rect's top, left, bottom,
    // right order.
    int16_t left = 0, top = 0, right = 0, bottom = 0;
    customUI_->GetRect(&left, &top, &right, &bottom);
    viewRect_ = Rect{top, left, bottom, right};
}

int32_t CTemplateNoUIProcess::GetViewRect(Rect* rect)
{
    ensureCustomUI();
    if (rect)
        *rect = viewRect_;
    return 0;
}

CPlugInView* CTemplateNoUIProcess::CreateCustomView()
{
    // A UI that cannot be created leaves no UI behind and the host gets null.
    try {
        ensureCustomUI();
    } catch (...) {
        customUI_.reset();
        return nullptr;
    }
    std::unique_ptr<CNoResourceView> container;
    try {
        container = std::make_unique<CNoResourceView>();
        // The right and bottom edges serve as the size, so the view spans from 0, 0 to the
        // editor's lower right corner.
        SetViewSize(container.get(), viewRect_.right, viewRect_.bottom);
        // Disabled until SetView opens the editor.
        CCustomView* view = AddStaticTextView(container.get(), "!NoUIView[('NoID')]", 0, 0, viewRect_.right,
                                              viewRect_.bottom, false);
        // dynamic_cast gives null if the factory made another view type; that view then gets no
        // custom UI.
        customView_ = dynamic_cast<CTemplateNoUIView*>(view);
        if (customView_)
            customView_->SetCustomUI(customUI_.get());
    } catch (...) {
        customUI_.reset();
        customView_ = nullptr;
        return nullptr;
    }
    // The caller receives ownership of the container.
    return container.release();
}

int32_t CTemplateNoUIProcess::SetView(OpaqueGrafPtr* port)
{
    hostPort_ = port;
    // The library's SetView runs first for both a port and a null port.
    const int32_t result = CProcess::SetView(port);
    if (port) {
        if (customUI_) {
            // The editor opens in the Carbon window behind the host's port; openA_ and openB_ are
            // the two values the custom UI ignores.
            customUI_->Open(GetWindowFromPort(port), openA_, openB_);
            if (customView_)
                customView_->SetEnabled(true);
        }
    } else {
        // A null port closes the editor and disables the view until the next port arrives.
        if (customUI_)
            customUI_->Close();
        if (customView_)
            customView_->SetEnabled(false);
    }
    return result;
}

void CTemplateNoUIProcess::UpdateCustomUIControl(int32_t index, int32_t value)
{
    if (customUI_)
        customUI_->SetControlValue(index, value);
}

int32_t CTemplateNoUIProcess::DoIdleStuff()
{
    // Idle events are handled first, then the group singleton pumps; with no group the answer is
    // 0.
    HandleIdleEvent(nullptr);
    CProcessGroupInterface* group = rtas::groupSingleton();
    return group ? group->IdlePump() : 0;
}

int16_t CTemplateNoUIProcess::UseResourceFile()
{
    return CProcessGroup::UseResourceFile();
}

void CTemplateNoUIProcess::RestoreResourceFile(int16_t file)
{
    CProcessGroup::RestoreResourceFile(file);
}

int32_t CTemplateNoUIProcess::Idle()
{
    // The library's idle runs before the UI's, then the tick count is recorded.
    const int32_t result = CProcess::Idle();
    if (customUI_)
        customUI_->Idle();
    UpdateTickCount();
    return result;
}

int32_t CTemplateNoUIProcess::SetControlViewState(int32_t index, int16_t a, int16_t b)
{
    // Only the bypass control passes its view state on to the library; every other index answers
    // 0.
    if (index != bypassControl)
        return 0;
    return CEffectProcess::SetControlViewState(index, a, b);
}

int32_t CTemplateNoUIProcess::ChooseControl(Point where, int32_t* index)
{
    // Cleared first, so the index reads 0 when there is no UI.
    if (index)
        *index = 0;
    if (customUI_)
        customUI_->ChooseControl(where.v, where.h, index);
    return 0;
}

void CTemplateNoUIProcess::UpdateTickCount()
{
    const uint32_t now = TickCount();
    if (now != lastTickCount_)
        lastTickCount_ = now;
}

void CTemplateNoUIProcess::DefineControls()
{
    AddControl(new CPluginControl_OnOff(FourCharCode("bypa"), "Master Bypass\nBypass", 0, true, nullptr, nullptr));
    // Marks index 1, the bypass just added, as the master bypass.
    SetMasterBypassControlIndex(bypassControl);

    const bn::audio::AudioData& params = *engine_->getAudioData();
    // The controls' range is the whole host range: floatToControlLong gives -2147483648 for 0 and
    // 2147483647 for 1.
    const double minimum = floatToControlLong(0.0f);
    const double maximum = floatToControlLong(1.0f);
    // Parameters below firstParamIndex get no control, and a missing parameter is skipped without
    // one.
    for (int i = firstParamIndex; i < params.getNumParams(); ++i) {
        const bn::audio::AudioParam* param = params.getParam(i);
        if (!param)
            continue;
        // The parameters' id words are 0: the controls are known by their numbers.
        AddControl(new CPluginControl_Linear(0, param->getName().c_str(), minimum, maximum, 0.1,
                                             floatToControlLong(param->get()), true, firstPrefixRow, lastPrefixRow));
    }

    // Stem channels are numbered after the main outputs: with 2 outputs the eight pairs start at
    // 3, 5, and so on up to 17.
    int16_t outputs = 0;
    GetNumOutputs(&outputs);
    for (int32_t k = 0; k < stemCount; ++k)
        AddAOSInfo(new CAOSInfo(stereoStem, outputs + 1 + 2 * k, stemNames[k], 1));
}

// render_ shares engine_, which the base class constructor has already made before this member is
// initialised.
CTemplateNoUIProcessRTAS::CTemplateNoUIProcessRTAS() : render_(engine_) {}

CTemplateNoUIProcessRTAS::~CTemplateNoUIProcessRTAS()
{
    // The MIDI connection is closed first, then the transport and the node made from it are freed.
    if (IsMIDIConnected())
        DisconnectMIDI();
    transport_.reset();
    midiNode_.reset();
}

int32_t CTemplateNoUIProcessRTAS::EffectInit()
{
    // A failed connection leaves midiNode_ and transport_ null, so Render then passes no MIDI and
    // no transport.
    if (ConnectMIDI() == 0) {
        midiNode_ = std::make_unique<CEffectMIDIRTASBufferedNode>(GetMIDIConnection(), 0, productName, 0);
        midiNode_->SetChannelMask(allChannels, 0);
        transport_ = std::make_unique<CEffectMIDITransport>(GetMIDIConnection());
    }
    // A rate of 0 or below is not handed to the engine.
    if (GetSampleRate() > 0)
        render_.setSampleRate(static_cast<float>(GetSampleRate()));
    return CEffectProcessRTAS::EffectInit();
}

int32_t CTemplateNoUIProcessRTAS::SetSampleRate(int32_t sampleRate)
{
    const int32_t result = CProcess::SetSampleRate(sampleRate);
    if (sampleRate > 0)
        render_.setSampleRate(static_cast<float>(sampleRate));
    return result;
}

void CTemplateNoUIProcessRTAS::UpdateControlValue(int32_t index, int32_t)
{
    // The bypass and index 0 never reach the engine.
    if (index <= bypassControl)
        return;
    auto* control = dynamic_cast<CPluginControl_Continuous*>(GetControl(index));
    if (!control)
        return;
    // The control's units run from -2^31 to 2^31 - 1: the truncation stays in range.
    const double units = std::trunc(control->GetContinuous());
    const double held = std::fmax(-2147483648.0, std::fmin(2147483647.0, units));
    // Example: a control at 0 units hands 0.5 to the engine.
    engine_->setPadValue(index, controlLongToFloat(static_cast<int32_t>(held)));
}

void CTemplateNoUIProcessRTAS::GetMeters(int32_t* values, uint8_t* clips)
{
    int16_t outputs = 0;
    GetNumOutputs(&outputs);
    // Channels are metered up to the main output count.
    render_.readMeters(values, clips, outputs);
}

int32_t CTemplateNoUIProcessRTAS::Render(float** inputs, float** outputs, int32_t frames)
{
    int16_t mainInputs = 0;
    int16_t mainOutputs = 0;
    GetNumInputs(&mainInputs);
    GetNumOutputs(&mainOutputs);
    // The block carries the main pair and then every stem channel, and the adaptor gives an
    // input for each: all of them are written, bypassed too (a stem left alone would keep the
    // host's stale samples).
    const int32_t stemChannels = GetStems().GetTotalChannels();
    rtasshell::HostBlock block;
    block.inputs = inputs;
    // Both counts are held to the slots the library has, e.g. 2 main channels plus 16 stem
    // channels fill 18 slots.
    block.inputCount = std::min<int32_t>(mainInputs + stemChannels, GetSlotCount());
    block.outputs = outputs;
    block.outputCount = std::min<int32_t>(mainOutputs + stemChannels, GetSlotCount());
    block.frames = frames;
    block.bypassed = IsBypassedByte();
    if (midiNode_) {
        block.midiPackets = static_cast<const std::uint8_t*>(midiNode_->GetEventBuffer());
        block.midiCount = midiNode_->GetNumEvents();
    }
    rtasshell::TransportReading transport;
    if (transport_) {
        // Each query's status, 0 for success, decides whether the engine takes that value.
        transport.tempoRead = transport_->GetTransportValue(&transport.tempoBpm) == 0;
        std::uint8_t playing = 0;
        transport.playingRead = transport_->GetTransportFlag(&playing) == 0;
        transport.playing = playing != 0;
        std::int64_t position = 0;
        transport.positionRead = transport_->GetTransportValueV7(&position) == 0;
        transport.samplePosition = static_cast<double>(position);
        // transport lives on this stack frame, so the pointer is valid only during the render call
        // below.
        block.transport = &transport;
    }
    render_.render(block);
    // Render answers 0 for every block.
    return 0;
}

CProcess* createRtasProcess()
{
    return new CTemplateNoUIProcessRTAS;
}
