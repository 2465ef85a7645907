#include "VstEffect.h"

#include "EditorLink.h"
#include "EngineConfig.h"
#include "MidiEvent.h"
#include "PluginAudioData.h"
#include "PluginProcess.h"
#include "VstOpcodes.h"
#include "VstText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

const char* const effectName = "Brennic Ritmova Drum";
const char* const vendorName = "Brennic Audio";
const char* const outputLabelFormat = "RDX Out %1d-%1d";
const int32_t uniqueId = vstFourCharCode("1fw0");

// Longest texts the host's buffers take, without the terminator.
constexpr int32_t nameChars = 31;
constexpr int32_t labelChars = 63;
constexpr int32_t programNameChars = 23;

const char* const canDoYes[] = {
    "receiveVstEvents", "receiveVstMidiEvent", "receiveVstTimeInfo", "sendVstEvents", "sendVstMidiEvent",
};

bool isParameterIndex(int32_t index) noexcept
{
    return index >= 0 && index < kParamCount;
}

} // namespace

VstEffect::VstEffect(audioMasterCallback audioMaster)
    : AudioEffectX(audioMaster, programCount, kParamCount)
{
    engine_ = std::make_shared<PluginProcess>();
    if (audioMaster) {
        setNumInputs(0);
        setNumOutputs(outputCount);
        setUniqueID(uniqueId);
        canDoubleReplacing();
        isSynth();
    }
    scratchFrames_ = defaultBufferFrames;
    scratchData_.assign(static_cast<std::size_t>(outputCount) * static_cast<std::size_t>(scratchFrames_), 0.0);
    for (int c = 0; c < outputCount; ++c)
        scratch_[c] = scratchData_.data() + static_cast<std::size_t>(c) * static_cast<std::size_t>(scratchFrames_);
    if (AEffEditor* editor = createPluginEditor(this))
        setEditor(editor);
    resume();
}

// The members go in reverse order: the scratch buffers, then the engine (which joins its loader
// thread), then the base.
VstEffect::~VstEffect() = default;

AudioEffect* createEffectInstance(audioMasterCallback audioMaster)
{
    return new VstEffect(audioMaster);
}

void VstEffect::resume()
{
    AudioEffectX::resume();
}

void VstEffect::setSampleRate(float sampleRate)
{
    AudioEffectX::setSampleRate(sampleRate);
    engine_->setSampleRate(sampleRate);
}

void VstEffect::setBlockSize(int32_t blockSize)
{
    AudioEffectX::setBlockSize(blockSize);
}

void VstEffect::readHostTime() noexcept
{
    const VstTimeInfo* time = getTimeInfo(timeInfoRequest);
    if (!time)
        return; // the engine keeps the last block's tempo, transport and position
    const bool playing = (time->flags & kVstTransportPlaying) != 0 && (time->flags & kVstQuarterNotePositionValid) != 0;
    // The tempo is taken whatever its valid flag says; the engine reads a tempo that is not
    // finite or not above 0 as no tempo.
    engine_->setHostTempo(time->tempoBpm);
    engine_->setHostPlaying(playing);
    engine_->setHostSamplePosition(time->samplePosition);
}

void VstEffect::awaitKitWhenOffline() noexcept
{
    if (!engine_->isKitLoading()) {
        kitWaitOver_ = false;
        return;
    }
    // Asked only while a kit loads: a real-time host answers, and nothing waits.
    if (kitWaitOver_ || getCurrentProcessLevel() != kVstProcessLevelOffline)
        return;
    kitWaitOver_ = !engine_->awaitKit(offlineKitWait_.load(std::memory_order_relaxed));
}

void VstEffect::processDoubleReplacing(double** inputs, double** outputs, int32_t frames)
{
    awaitKitWhenOffline();
    readHostTime();
    engine_->process(inputs, outputs, frames, 0, outputCount);
}

void VstEffect::processReplacing(float** /*inputs*/, float** outputs, int32_t frames)
{
    awaitKitWhenOffline();
    readHostTime();
    if (frames <= 0) {
        engine_->process(nullptr, scratch_.data(), 0, 0, outputCount);
        return;
    }
    const double startPosition = engine_->getHostSamplePosition();
    for (int32_t done = 0; done < frames; done += scratchFrames_) {
        const int32_t n = std::min(scratchFrames_, frames - done);
        // Each piece as a host would have sent it: the position moved on by what came before.
        if (done > 0)
            engine_->setHostSamplePosition(startPosition + done);
        engine_->process(nullptr, scratch_.data(), n, 0, outputCount);
        for (int c = 0; outputs && c < outputCount; ++c) {
            float* out = outputs[c];
            if (!out)
                continue;
            const double* in = scratch_[c];
            for (int32_t i = 0; i < n; ++i)
                out[done + i] = static_cast<float>(in[i]);
        }
    }
    // The host's own position stays what the engine keeps for a block without time info.
    if (frames > scratchFrames_)
        engine_->setHostSamplePosition(startPosition);
}

int32_t VstEffect::processEvents(VstEvents* events)
{
    if (!events)
        return 1;
    // The header declares two pointers; the host lays out numEvents of them from there on.
    VstEvent* const* list = events->events;
    // The count is read again after every event.
    for (int32_t i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = list[i];
        if (!event || event->type != kVstMidiType)
            continue;
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        bn::MidiEvent e;
        e.frameOffset = midi->deltaFrames;
        e.noteLength = midi->noteLength;
        e.noteOffset = midi->noteOffset;
        std::memcpy(e.midiData, midi->midiData, sizeof e.midiData);
        e.detune = midi->detune;
        e.noteOffVelocity = midi->noteOffVelocity;
        engine_->dispatchMidiEvent(e);
    }
    return 1;
}

void VstEffect::setParameter(int32_t index, float value)
{
    if (!isParameterIndex(index))
        return;
    // A host's value is normalised: past 0..1 it would scale the gains beyond their range (2.0
    // adds 6 dB per stage, 1e30 overflows), so it is held to 0..1; a NaN counts as 0.
    const float normalised = !(value > 0.0f) ? 0.0f : (value < 1.0f ? value : 1.0f);
    engine_->setPadValue(index, normalised);
    if (AEffEditor* editor = getEditor())
        showParameterOnEditor(editor, index, normalised);
}

float VstEffect::getParameter(int32_t index)
{
    if (!isParameterIndex(index))
        return 0.0f;
    return engine_->getAudioData()->getParam(index)->get();
}

void VstEffect::setProgram(int32_t program)
{
    // One preset: it is always the parameter table's current one.
    if (program >= 0 && program < programCount)
        AudioEffectX::setProgram(program);
}

void VstEffect::setProgramName(char*) {}

void VstEffect::getProgramName(char* name)
{
    vst2::copyText(name, engine_->getAudioData()->getCurrentPreset().getName().c_str(), programNameChars);
}

void VstEffect::getParameterLabel(int32_t index, char* label)
{
    if (!isParameterIndex(index)) {
        vst2::copyText(label, "", labelChars);
        return;
    }
    vst2::copyText(label, engine_->getAudioData()->getParam(index)->getLabel().c_str(), labelChars);
}

void VstEffect::getParameterDisplay(int32_t index, char* text)
{
    if (!isParameterIndex(index)) {
        vst2::copyText(text, "", labelChars);
        return;
    }
    vst2::copyText(text, engine_->getAudioData()->getParam(index)->getDataStr().c_str(), labelChars);
}

void VstEffect::getParameterName(int32_t index, char* text)
{
    if (!isParameterIndex(index)) {
        vst2::copyText(text, "", nameChars);
        return;
    }
    vst2::copyText(text, engine_->getAudioData()->getParam(index)->getName().c_str(), nameChars);
}

bool VstEffect::getProgramNameIndexed(int32_t /*category*/, int32_t index, char* text)
{
    if (index != 0)
        return false;
    vst2::copyText(text, engine_->getAudioData()->getPreset(0).getName().c_str(), programNameChars);
    return true;
}

bool VstEffect::getOutputProperties(int32_t index, VstPinProperties* properties)
{
    if (index < 0 || index >= outputCount || !properties)
        return false;
    const int first = 2 * (index / 2) + 1;
    std::snprintf(properties->label, sizeof properties->label, outputLabelFormat, first, first + 1);
    properties->flags = kVstPinIsActive | kVstPinIsStereo;
    return true;
}

bool VstEffect::getEffectName(char* name)
{
    vst2::copyText(name, effectName, nameChars);
    return true;
}

bool VstEffect::getVendorString(char* text)
{
    vst2::copyText(text, vendorName, labelChars);
    return true;
}

bool VstEffect::getProductString(char* text)
{
    vst2::copyText(text, effectName, labelChars);
    return true;
}

int32_t VstEffect::canDo(char* text)
{
    if (!text)
        return -1;
    for (const char* yes : canDoYes) {
        if (std::strcmp(text, yes) == 0)
            return 1;
    }
    return -1;
}
