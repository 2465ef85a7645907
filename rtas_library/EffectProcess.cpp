/*
 * CEffectProcess builds on CProcess with a settings chunk of the control values, keyed by each
 * control's four-character id, along with meters, bypass through a chosen control and input/output
 * counts. CEffectProcessRTAS adds per-channel port tables and a static render callback, which
 * fills buffer tables from the host's connections and calls Render. EffectInit must run before the
 * chunk counts, the meter arrays and the slot tables mean anything. SetSlotCount has effect only
 * before the first EffectInit, which sizes the four tables. Controls are indexed from 1 up to
 * GetControlCount.
 */
#include "EffectProcess.h"

#include "CItemListView.h"
#include "CPluginControl_Continuous.h"
#include "CPluginControl_Discrete.h"
#include "EffectType.h"
#include "FourCharCode.h"
#include "HostMessages.h"
#include "LibHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t controlsChunk = FourCharCode("elck");
constexpr uint32_t midiChunk = FourCharCode("midi");
constexpr uint8_t meterReader = 101;

// A control's id as its four characters, most significant first, then a NUL.
struct SControlKey {
    // Id 0x41424344 gives "ABCD"; the NUL lets the parser take the key as a C string.
    explicit SControlKey(uint32_t id)
    {
        for (int k = 0; k < 4; ++k)
            text[k] = char(id >> (24 - 8 * k));
        text[4] = 0;
    }
    char text[5];
};

void toPString(const char* text, uint8_t* out)
{
    const size_t length = std::min<size_t>(std::strlen(text), 255);
    out[0] = uint8_t(length);
    std::memcpy(out + 1, text, length);
}

} // namespace

CEffectProcess::CEffectProcess()
{
    // The controls chunk is always registered first, which is why GetChunkIDByIndex treats
    // position 1 as that chunk; its size is stored exactly as given.
    AddChunk(controlsChunk, "Complete Controls State", -152);
}

CEffectProcess::~CEffectProcess() = default;

CPlugInView* CEffectProcess::CreateCustomView()
{
    if (rtas::viewsOff())
        return nullptr;
    auto* dialog = new CDialogView;
    // A dialog id of 0xFFFF means none was chosen, and the view keeps its own.
    if (customViewId_ != 0xFFFF)
        dialog->SetDialogID(int16_t(customViewId_));
    return dialog;
}

int32_t CEffectProcess::EffectInit()
{
    // When the type is not a CEffectType, the counts keep their initial values.
    if (auto* type = dynamic_cast<CEffectType*>(GetType())) {
        type->GetNumInputs(-1, &inputs_);
        type->GetNumOutputs(-1, &outputs_);
        type->GetTypeKind(&typeKind_);
        type->GetStemFormats(-1, &stemFormats_);
        type->GetProperty(5, &sideChainSlot_);
    }
    meterTracker_.Attach(this);
    DefineControls();
    // The program's GetMeters writes one value per output whatever the meter count.
    const size_t entries = size_t(std::max<int32_t>({meterTracker_.GetMeterCount(), outputs_, 1}));
    // Both arrays have the same length, which is at least 1 once EffectInit has run.
    meterValues_.assign(entries, 0);
    clipFlags_.assign(entries, 0);
    const int32_t result = CProcess::EffectInit();
    int16_t controls = 0;
    GetNumControls(&controls);
    // This is the number of controls minus the ids excluded by then (the bypass control when one
    // was set); GetNumChunks and GetChunkIDByIndex hide the controls chunk when it is not
    // positive.
    chunkControlCount_ = controls - int32_t(excludedIds_.size());
    return result;
}

int32_t CEffectProcess::GetOptionFlag(EventRecord*) { return 0; }

void CEffectProcess::AddChunk(uint32_t id, const char* name, int32_t size)
{
    chunks_.emplace_back(id, name != nullptr ? name : "");
    chunkSizes_.push_back(size);
    // Any chunk other than the controls or MIDI chunk turns on the table lookup in GetChunkSize.
    if (id != controlsChunk && id != midiChunk)
        extraChunks_ = 1;
}

int32_t CEffectProcess::SetMasterBypassControlIndex(int32_t index)
{
    // The index is stored even when it is not valid, so bypass calls use it regardless.
    bypassIndex_ = index;
    if (!IsValidControlIndex(index))
        return 0;
    auto* discrete = dynamic_cast<CPluginControl_Discrete*>(GetControl(index));
    if (discrete == nullptr || discrete->GetID() == 0)
        return 0;
    // Each id is excluded at most once; only a discrete control with a nonzero id is excluded, and
    // only then does the method answer 1.
    if (std::find(excludedIds_.begin(), excludedIds_.end(), discrete->GetID()) == excludedIds_.end())
        excludedIds_.push_back(discrete->GetID());
    return 1;
}

// ---- The controls chunk ----

bool CEffectProcess::ControlHasChunkKind(CPluginControl* control)
{
    // Only continuous and discrete controls have a value the chunk can store.
    return dynamic_cast<CPluginControl_Continuous*>(control) != nullptr ||
           dynamic_cast<CPluginControl_Discrete*>(control) != nullptr;
}

bool CEffectProcess::ControlGoesIntoChunk(CPluginControl* control) const
{
    if (!ControlHasChunkKind(control))
        return false;
    return std::find(excludedIds_.begin(), excludedIds_.end(), control->GetID()) == excludedIds_.end();
}

void CEffectProcess::BuildControlsChunk()
{
    // The parser is cleared and refilled on each call, so the size and the written chunk reflect
    // the values at that moment.
    parser_.Clear();
    for (int32_t index = 1; index <= GetControlCount(); ++index) {
        CPluginControl* control = GetControl(index);
        if (!ControlGoesIntoChunk(control))
            continue;
        SControlKey key(control->GetID());
        if (auto* continuous = dynamic_cast<CPluginControl_Continuous*>(control))
            parser_.AddDouble(key.text, continuous->GetContinuous());
        else
            parser_.AddLong(key.text, static_cast<CPluginControl_Discrete*>(control)->GetDiscrete());
    }
}

int32_t CEffectProcess::GetChunkName(uint32_t id, uint8_t* name)
{
    // An unknown id leaves name untouched and still answers 0.
    for (const auto& chunk : chunks_)
        if (chunk.first == id) {
            if (name != nullptr)
                toPString(chunk.second.c_str(), name);
            break;
        }
    return 0;
}

int32_t CEffectProcess::GetChunkSize(uint32_t id, int32_t* size)
{
    if (id == controlsChunk) {
        // The size of the controls chunk depends on the current values, so the chunk is built just
        // to measure it.
        BuildControlsChunk();
        if (size != nullptr)
            *size = parser_.GetChunkSize();
        return 0;
    }
    if (extraChunks_ != 0)
        for (size_t k = 0; k < chunks_.size(); ++k)
            if (chunks_[k].first == id) {
                if (size != nullptr)
                    *size = chunkSizes_[k] + kChunkHeaderSize;
                return 0;
            }
    return CProcess::GetChunkSize(id, size);
}

int32_t CEffectProcess::GetChunk(uint32_t id, SFicPlugInChunk* chunk)
{
    if (id != controlsChunk)
        return CProcess::GetChunk(id, chunk);
    ThrowIfNull(chunk);
    BuildControlsChunk();
    return parser_.Write(chunk);
}

int32_t CEffectProcess::ParseChunk(const SFicPlugInChunk* chunk)
{
    parser_.Read(chunk);
    return 0;
}

int32_t CEffectProcess::SetChunk(uint32_t id, SFicPlugInChunk* chunk)
{
    // Any chunk other than the controls chunk is ignored.
    if (id != controlsChunk)
        return 0;
    ThrowIfNull(chunk);
    ParseChunk(chunk);
    for (int32_t index = 1; index <= GetControlCount(); ++index)
        if (index != bypassIndex_)
            SetControlFromChunk(index, false);
    return 0;
}

bool CEffectProcess::TakeStoredValue(CPluginControl* control, int32_t* value)
{
    SControlKey key(control->GetID());
    if (auto* continuous = dynamic_cast<CPluginControl_Continuous*>(control)) {
        double stored = 0;
        // A NaN has no place in the range: the control keeps its value.
        if (!parser_.TakeDouble(key.text, &stored) || std::isnan(stored))
            return false;
        *value = continuous->ValueFromContinuous(stored);
        return true;
    }
    auto* discrete = dynamic_cast<CPluginControl_Discrete*>(control);
    int32_t stored = 0;
    if (discrete == nullptr || !parser_.TakeLong(key.text, &stored))
        return false;
    *value = discrete->ValueFromDiscrete(stored);
    return true;
}

int32_t CEffectProcess::SetControlFromChunk(int32_t index, bool notify)
{
    CPluginControl* control = GetControl(index);
    // A control of another kind answers UnknownException; one with no stored value answers 0 and
    // keeps its value.
    if (!ControlHasChunkKind(control))
        return DAEErr::UnknownException;
    int32_t value = 0;
    if (!TakeStoredValue(control, &value))
        return 0;
    return notify ? ApplyControlValue(index, value) : SetControlValue(index, value);
}

int32_t CEffectProcess::CompareChunk(SFicPlugInChunk* chunk, uint8_t* equal)
{
    ThrowIfNull(chunk);
    ThrowIfNull(equal);
    if (!HasChunkHeader(chunk))
        return DAEErr::WrongRequestType;
    *equal = 1;
    // Only the controls chunk is compared; any other chunk with a header counts as equal.
    if (chunk->fChunkID != controlsChunk)
        return 0;
    ParseChunk(chunk);
    for (int32_t index = 1; index <= GetControlCount(); ++index) {
        if (index == bypassIndex_)
            continue;
        CPluginControl* control = GetControl(index);
        int32_t stored = 0;
        if (!TakeStoredValue(control, &stored))
            continue;
        bool same;
        if (auto* discrete = dynamic_cast<CPluginControl_Discrete*>(control)) {
            same = stored == discrete->ValueFromDiscrete(discrete->GetDiscrete());
        } else {
            // Continuous values count as equal when they read the same.
            char storedText[256];
            char currentText[256];
            control->GetValueText(storedText, 255, stored);
            control->GetValueText(currentText, 255, control->GetValue());
            same = std::strcmp(storedText, currentText) == 0;
        }
        // The first difference ends the comparison.
        if (!same) {
            *equal = 0;
            return 0;
        }
    }
    return 0;
}

int32_t CEffectProcess::GetChunkIDByIndex(int32_t index, uint32_t* id)
{
    // With no controls in the chunk, the index shifts by one past the controls chunk: with chunks
    // [controls, X], index 1 gives X, and otherwise index 1 gives the controls chunk.
    const int32_t position = chunkControlCount_ == 0 ? index + 1 : index;
    if (position >= 1 && size_t(position) <= chunks_.size()) {
        if (id != nullptr)
            *id = chunks_[size_t(position - 1)].first;
        return 0;
    }
    if (id != nullptr)
        *id = FourCharCode("    ");
    return DAEErr::WrongRequestType;
}

int32_t CEffectProcess::GetNumChunks(int32_t* count)
{
    if (count != nullptr)
        *count = int32_t(chunks_.size()) - (chunkControlCount_ <= 0 ? 1 : 0);
    return 0;
}

// ---- Meters ----

int32_t CEffectProcess::ClearClipIndicators()
{
    // The tracker is read with its last argument set before the cached clip flag is cleared.
    meterTracker_.ReadMeters(meterReader, meterValues_.data(), clipFlags_.data(), -1, nullptr, true);
    ClearClipFlag();
    return 0;
}

int32_t CEffectProcess::GetNumMeters(int32_t* count)
{
    if (count != nullptr)
        *count = meterTracker_.GetMeterCount();
    return 0;
}

int32_t CEffectProcess::GetMeterValue(int32_t index, int32_t* value)
{
    // The arrays are empty until EffectInit, so the value is cleared instead of read.
    if (meterValues_.empty()) {
        RtasDefault::clear(value);
        return 0;
    }
    meterTracker_.ReadMeters(meterReader, meterValues_.data(), clipFlags_.data(), index, value, false);
    return 0;
}

int32_t CEffectProcess::GetMeterAttribute(int32_t index, char* attribute)
{
    CMeterTracker::SMeter* meter = meterTracker_.GetMeter(index);
    if (attribute != nullptr)
        *attribute = meter != nullptr ? char(meter->attribute) : 0;
    return 0;
}

int32_t CEffectProcess::GetNumMetersOfType(char type, int32_t* count)
{
    if (count != nullptr)
        *count = meterTracker_.CountMetersOfType(uint8_t(type));
    return 0;
}

int32_t CEffectProcess::GetMeterIndexOfType(char type, int32_t n, int32_t* index)
{
    if (index != nullptr)
        *index = meterTracker_.FindMeterOfType(uint8_t(type), n);
    return 0;
}

int32_t CEffectProcess::GetClipIndicator(uint8_t* flag)
{
    // Once set, the flag stays until ClearClipIndicators; the meters are read only while it is
    // clear.
    if (GetClipFlag() == 0 && !clipFlags_.empty()) {
        meterTracker_.ReadMeters(meterReader, meterValues_.data(), clipFlags_.data(), -1, nullptr, false);
        SetClipFlag(std::any_of(clipFlags_.begin(), clipFlags_.end(), [](uint8_t clip) { return clip != 0; }) ? 1 : 0);
    }
    if (flag != nullptr)
        *flag = GetClipFlag();
    return 0;
}

// ---- Bypass, channels, stems, names ----

int32_t CEffectProcess::GetMasterBypassControlIndex(int32_t* index)
{
    if (index != nullptr)
        *index = bypassIndex_;
    return 0;
}

int32_t CEffectProcess::IsBypassed(int32_t, uint8_t* flag)
{
    // Index 0 means there is no bypass control.
    if (bypassIndex_ == 0) {
        RtasDefault::clear(flag);
        return 0;
    }
    int32_t value = 0;
    const int32_t result = GetControlValue(bypassIndex_, &value);
    // A control value of 0 or more means bypassed; SetBypass writes INT32_MAX or INT32_MIN, which
    // fall on either side of this test.
    if (flag != nullptr)
        *flag = value >= 0 ? 1 : 0;
    return result;
}

int32_t CEffectProcess::SetBypass(int32_t, uint8_t on)
{
    if (bypassIndex_ == 0)
        return 0;
    return ApplyControlValue(bypassIndex_, on != 0 ? INT32_MAX : INT32_MIN);
}

int32_t CEffectProcess::GetNumInputs(int16_t* count)
{
    if (count != nullptr)
        *count = inputs_;
    return 0;
}

int32_t CEffectProcess::GetNumOutputs(int16_t* count)
{
    if (count != nullptr)
        *count = outputs_;
    return 0;
}

int32_t CEffectProcess::KeyDown(EventRecord* event, uint8_t* handled)
{
    uint8_t done = 0;
    CProcess::KeyDown(event, &done);
    // HandleKeyDown runs only when the base class left the key unhandled.
    if (done == 0)
        done = uint8_t(HandleKeyDown(event) != 0 ? 1 : 0);
    if (handled != nullptr)
        *handled = done;
    return 0;
}

int32_t CEffectProcess::GetCodeName(int32_t code, uint8_t* name)
{
    // The class's own table is searched before the base class.
    for (const auto& entry : codeNames_)
        if (entry.first == uint32_t(code)) {
            if (name != nullptr)
                toPString(entry.second.c_str(), name);
            return 0;
        }
    return CProcess::GetCodeName(code, name);
}

void CEffectProcess::GetBaseName(char* text)
{
    // The text stays empty when there is no type or its group is not a CEffectGroup.
    text[0] = 0;
    CProcessType* type = GetType();
    if (auto* group = dynamic_cast<CEffectGroup*>(type != nullptr ? type->GetGroup() : nullptr))
        group->GetBaseName(text);
}

int32_t CEffectProcess::GetNumAOS(int32_t* count)
{
    if (count != nullptr)
        *count = stems_.GetEntryCount();
    return 0;
}

int32_t CEffectProcess::GetAOSInfo(int32_t index, SFicPlugInStemInfo* info)
{
    stems_.GetEntryInfo(index, info);
    return 0;
}

// ---- CEffectProcessRTAS ----

CEffectProcessRTAS::CEffectProcessRTAS() = default;

CEffectProcessRTAS::~CEffectProcessRTAS()
{
    // The host-side plug-in reads the tables: it goes first.
    hostInstance_.reset();
}

int32_t CEffectProcessRTAS::EffectInit()
{
    const int32_t result = CEffectProcess::EffectInit();
    FreeTables();
    // A negative slot count gives empty tables; every table has one entry per slot.
    const size_t slots = size_t(std::max(slotCount_, 0));
    inputBuffers_.assign(slots, nullptr);
    outputBuffers_.assign(slots, nullptr);
    inputSlots_.assign(slots, nullptr);
    outputSlots_.assign(slots, nullptr);
    // From here on SetSlotCount is ignored, so the tables keep their size.
    initialised_ = 1;
    return result;
}

void CEffectProcessRTAS::SetSlotCount(int32_t count)
{
    if (initialised_ == 0)
        slotCount_ = count;
}

void CEffectProcessRTAS::FreeTables()
{
    inputBuffers_.clear();
    outputBuffers_.clear();
    inputSlots_.clear();
    outputSlots_.clear();
}

SFicPortConnection* CEffectProcessRTAS::GetInputSlot(int32_t channel) const
{
    // Channels count from 1; any channel outside the table answers null.
    return channel >= 1 && size_t(channel) <= inputSlots_.size() ? inputSlots_[size_t(channel - 1)] : nullptr;
}

SFicPortConnection* CEffectProcessRTAS::GetOutputSlot(int32_t channel) const
{
    return channel >= 1 && size_t(channel) <= outputSlots_.size() ? outputSlots_[size_t(channel - 1)] : nullptr;
}

int32_t CEffectProcessRTAS::IsInputConnected(int32_t channel, uint8_t* flag)
{
    if (IsStemSlot(channel)) {
        if (flag != nullptr)
            *flag = GetInputSlot(channel) != nullptr ? 1 : 0;
        return 0;
    }
    return IsPortSlotConnected(channel, flag, inputSlots_.data(), int32_t(inputSlots_.size()));
}

int32_t CEffectProcessRTAS::IsOutputFree(int32_t channel, uint8_t* flag)
{
    if (IsStemSlot(channel)) {
        // A stem slot always counts as free.
        if (flag != nullptr)
            *flag = 1;
        return 0;
    }
    return IsPortSlotFree(channel, flag, outputSlots_.data(), int32_t(outputSlots_.size()));
}

int32_t CEffectProcessRTAS::IsOutputConnected(int32_t channel, uint8_t* flag)
{
    if (IsStemSlot(channel)) {
        if (flag != nullptr)
            *flag = GetOutputSlot(channel) != nullptr ? 1 : 0;
        return 0;
    }
    return IsPortSlotConnected(channel, flag, outputSlots_.data(), int32_t(outputSlots_.size()));
}

int32_t CEffectProcessRTAS::ConnectInput(int32_t channel, SFicPortConnection* port)
{
    // The side chain is notified before the connection is stored; channel 0 is never the side
    // chain.
    if (channel != 0 && channel == GetSideChainSlot())
        SideChainConnected();
    if (IsStemSlot(channel)) {
        // A stem slot is stored directly, one connection per channel.
        inputSlots_[size_t(channel - 1)] = port;
        return 0;
    }
    return ConnectInputPortSlot(channel, port, inputSlots_.data(), int32_t(inputSlots_.size()));
}

int32_t CEffectProcessRTAS::DisconnectInput(int32_t channel)
{
    if (channel != 0 && channel == GetSideChainSlot())
        SideChainDisconnected();
    if (IsStemSlot(channel)) {
        inputSlots_[size_t(channel - 1)] = nullptr;
        return 0;
    }
    return DisconnectPortSlot(channel, inputSlots_.data(), int32_t(inputSlots_.size()));
}

int32_t CEffectProcessRTAS::ConnectOutput(int32_t channel, SFicPortConnection* port)
{
    if (IsStemSlot(channel)) {
        outputSlots_[size_t(channel - 1)] = port;
        return 0;
    }
    return ConnectOutputPortSlot(channel, port, outputSlots_.data(), int32_t(outputSlots_.size()));
}

int32_t CEffectProcessRTAS::DisconnectOutput(int32_t channel)
{
    if (IsStemSlot(channel)) {
        outputSlots_[size_t(channel - 1)] = nullptr;
        return 0;
    }
    return DisconnectPortSlot(channel, outputSlots_.data(), int32_t(outputSlots_.size()));
}

int32_t CEffectProcessRTAS::ApplyControlValue(int32_t control, int32_t value)
{
    // The cached bypass flag follows the same sign test as IsBypassed.
    if (control != 0 && control == GetMasterBypassIndex())
        bypassed_ = value >= 0 ? 1 : 0;
    return CEffectProcess::ApplyControlValue(control, value);
}

int32_t CEffectProcessRTAS::HandleSelector80(int16_t* value)
{
    if (value != nullptr)
        *value = 0;
    return 0;
}

int32_t CEffectProcessRTAS::FreeResources()
{
    hostInstance_.reset();
    FreeTables();
    return CEffectProcess::FreeResources();
}

int32_t CEffectProcessRTAS::GetCodeName(int32_t code, uint8_t* name)
{
    if (code != 5)
        return CEffectProcess::GetCodeName(code, name);
    if (name == nullptr)
        return 0;
    char text[256];
    // name is read as well as written: its length byte is at most 255, so it fits text with the
    // NUL, and the hook's result replaces it.
    std::memcpy(text, name + 1, name[0]);
    text[name[0]] = 0;
    NameHook(text);
    toPString(text, name);
    return 0;
}

int32_t CEffectProcessRTAS::GetDefaultStreamFormat(int16_t a, int16_t b, char* format)
{
    return ::GetDefaultStreamFormat(a, b, reinterpret_cast<SFicStreamFormat*>(format));
}

int32_t CEffectProcessRTAS::CheckStreamFormat(int16_t a, int16_t b, char* format)
{
    return ::CheckStreamFormat(a, b, reinterpret_cast<const SFicStreamFormat*>(format));
}

int32_t CreateAdaptorInstance(std::unique_ptr<CAdaptorPlugIn>& instance, const SFicCreationRecord* record,
                              CProcess* process, SFicPortConnection** inputSlots, SFicPortConnection** outputSlots,
                              RtasRenderCallback callback)
{
    // On either caught error the instance is emptied and a code is answered; exceptions of other
    // types propagate.
    try {
        ThrowIfNull(record);
        instance = std::make_unique<CAdaptorPlugIn>(*record, process, inputSlots, outputSlots, callback);
        instance->Publish();
        return 0;
    } catch (const CDAEError& error) {
        instance.reset();
        return error.code;
    } catch (const std::bad_alloc&) {
        instance.reset();
        return DAEErr::OutOfMemory;
    }
}

int32_t CEffectProcessRTAS::CreateHostInstance(const SFicCreationRecord* record)
{
    return CreateAdaptorInstance(hostInstance_, record, this, inputSlots_.data(), outputSlots_.data(),
                                 &CEffectProcessRTAS::RenderCallback);
}

void CEffectProcessRTAS::RenderCallback(SFicInstanceRecord* instance, SFicRenderContext* context)
{
    if (instance == nullptr || context == nullptr || instance->customData == nullptr)
        return;
    SCustomDataFields block;
    // The custom data is copied into a local block so its fields can be read whatever its
    // alignment.
    std::memcpy(&block, instance->customData, sizeof block);
    auto* process = dynamic_cast<CEffectProcessRTAS*>(static_cast<CProcess*>(block.process));
    if (process == nullptr || process->hostInstance_ == nullptr)
        return;
    process->currentData_ = instance->customData;
    process->currentContext_ = context;
    // The tables hold slot count entries; a host listing more channels gets them cut there.
    const int32_t inputs = block.inputs + (block.extraInputPort != 0 ? 1 : 0);
    const int32_t tableInputs = std::min<int32_t>(inputs, int32_t(process->inputBuffers_.size()));
    const int32_t tableOutputs = std::min<int32_t>(block.outputs, int32_t(process->outputBuffers_.size()));
    float*** connections = instance->connections;
    for (int32_t i = 0; i < tableInputs; ++i)
        process->inputBuffers_[size_t(i)] = *connections[i];
    for (int32_t j = 0; j < tableOutputs; ++j)
        process->outputBuffers_[size_t(j)] = *connections[inputs + j];
    // Without host frames, a block is always 32 frames.
    const int32_t frames = block.useHostFrames != 0 ? context->frameCount : 32;
    try {
        process->Render(process->inputBuffers_.data(), process->outputBuffers_.data(), frames);
    } catch (...) {
        // On a failed render every output the host lists, not only those in the tables, gets the
        // fallback buffer, and the block is not marked rendered.
        for (int32_t j = 0; j < block.outputs; ++j)
            *connections[inputs + j] = context->fallbackBuffer;
        return;
    }
    process->SetBlockRendered(true);
}
