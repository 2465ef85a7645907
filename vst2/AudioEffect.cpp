/*
 * Gives the host a C record whose function pointers are static trampolines: each one recovers the
 * AudioEffect from the record's object field, calls a virtual member and turns any exception into
 * a neutral answer (0 or silence). The constructor fills the record and points object at this
 * object. dispatcher maps the host's opcodes onto virtual operations with empty or zero defaults.
 * effClose ends with the trampoline deleting the object, and with it the record it contains. The
 * host-request wrappers all go through callHost, which answers 0 when there is no callback.
 */
#include "AudioEffect.h"

#include "AEffEditor.h"
#include "VstOpcodes.h"
#include "VstText.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

AudioEffect* objectOf(AEffect* effect) noexcept
{
    // A null record or a record whose object field is zero gives null, and every trampoline then
    // returns at once.
    return effect ? static_cast<AudioEffect*>(effect->object) : nullptr;
}

// What the host gets from a render call that failed: silence on every output.
template <typename Sample>
void silenceOutputs(const AEffect& effect, Sample** outputs, int32_t frames) noexcept
{
    // Channel count comes from the record's numOutputs; a null channel pointer is skipped, not
    // written.
    if (!outputs || frames <= 0)
        return;
    for (int32_t channel = 0; channel < effect.numOutputs; ++channel) {
        if (outputs[channel])
            std::fill_n(outputs[channel], frames, Sample(0));
    }
}

// Audio thread: one render call of the object behind the record. If it throws, replacing
// outputs get silence; accumulating ones keep what they held.
template <typename Sample>
void renderGuarded(AEffect* effect, void (AudioEffect::*render)(Sample**, Sample**, int32_t), Sample** inputs,
                   Sample** outputs, int32_t frames, bool replacing) noexcept
{
    // The pointer-to-member call still dispatches virtually, so the subclass's render runs.
    AudioEffect* object = objectOf(effect);
    if (!object)
        return;
    try {
        (object->*render)(inputs, outputs, frames);
    } catch (...) {
        // The accumulating call adds to what the host holds, so it is left as it was.
        if (replacing)
            silenceOutputs(*effect, outputs, frames);
    }
}

void writeEmptyText(char* text) noexcept
{
    if (text)
        text[0] = '\0';
}

} // namespace

AudioEffect::AudioEffect(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams)
    : audioMaster_(audioMaster), numPrograms_(numPrograms), numParams_(numParams)
{
    // Zeroes every field not set below, including the reserved fields, future and any padding.
    std::memset(&effect_, 0, sizeof effect_);
    effect_.magic = kEffectMagic;
    effect_.dispatcher = &AudioEffect::dispatchEffectClass;
    effect_.process = &AudioEffect::__processClassDeprecated;
    effect_.setParameter = &AudioEffect::setParameterClass;
    effect_.getParameter = &AudioEffect::getParameterClass;
    effect_.numPrograms = numPrograms;
    effect_.numParams = numParams;
    effect_.numInputs = 1;
    effect_.numOutputs = 2;
    effect_.flags = effFlagsCanReplacing;
    effect_.ioRatio = 1.0f;
    // objectOf relies on this link; the record lives inside the object, so it is valid only while
    // the object is.
    effect_.object = this;
    effect_.uniqueID = kDefaultUniqueId;
    effect_.version = 1;
    effect_.processReplacing = &AudioEffect::processClassReplacing;
    effect_.processDoubleReplacing = &AudioEffect::processClassDoubleReplacing;
}

AudioEffect::~AudioEffect()
{
    // A host may close the plug-in with its editor open: the editor closes first, so that its
    // subclass releases what open made.
    try {
        if (editor_ && editor_->isOpen())
            editor_->close();
    } catch (...) {
        // A destructor lets nothing out; the editor is deleted all the same.
    }
    delete editor_;
}

// Runs the virtual dispatcher first, so the subclass's close() still sees a live object.
intptr_t AudioEffect::dispatchEffectClass(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                          float opt)
{
    AudioEffect* object = objectOf(effect);
    if (!object)
        return 0;
    intptr_t result = 0;
    try {
        result = object->dispatcher(opcode, index, value, ptr, opt);
    } catch (...) {
        result = 0;
    }
    // Checked on the opcode rather than on the result, so a close() that threw still deletes the
    // object and still answers 1.
    if (opcode == effClose) {
        // The host drops the record after this call, whatever close() did.
        delete object;
        return 1;
    }
    return result;
}

float AudioEffect::getParameterClass(AEffect* effect, int32_t index)
{
    AudioEffect* object = objectOf(effect);
    if (!object)
        return 0.0f;
    try {
        return object->getParameter(index);
    } catch (...) {
        return 0.0f;
    }
}

void AudioEffect::setParameterClass(AEffect* effect, int32_t index, float value)
{
    AudioEffect* object = objectOf(effect);
    if (!object)
        return;
    try {
        object->setParameter(index, value);
    } catch (...) {
    }
}

void AudioEffect::__processClassDeprecated(AEffect* effect, float** inputs, float** outputs, int32_t frames)
{
    renderGuarded(effect, &AudioEffect::__processDeprecated, inputs, outputs, frames, false);
}

void AudioEffect::processClassReplacing(AEffect* effect, float** inputs, float** outputs, int32_t frames)
{
    renderGuarded(effect, &AudioEffect::processReplacing, inputs, outputs, frames, true);
}

void AudioEffect::processClassDoubleReplacing(AEffect* effect, double** inputs, double** outputs, int32_t frames)
{
    renderGuarded(effect, &AudioEffect::processDoubleReplacing, inputs, outputs, frames, true);
}

intptr_t AudioEffect::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    char* const text = static_cast<char*>(ptr);
    switch (opcode) {
    case effOpen:
        open();
        return 0;
    case effClose:
        close();
        return 0;
    case effSetProgram:
        // The whole value: a negative or a 64-bit number must not become a program.
        if (value >= 0 && value < numPrograms_)
            setProgram(static_cast<int32_t>(value));
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        if (text)
            setProgramName(text);
        return 0;
    case effGetProgramName:
        if (text)
            getProgramName(text);
        return 0;
    case effGetParamLabel:
        if (text)
            getParameterLabel(index, text);
        return 0;
    case effGetParamDisplay:
        if (text)
            getParameterDisplay(index, text);
        return 0;
    case effGetParamName:
        if (text)
            getParameterName(index, text);
        return 0;
    case effSetSampleRate:
        setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        setBlockSize(static_cast<int32_t>(value));
        return 0;
    case effMainsChanged:
        // Any non-zero value counts as switched on.
        if (value != 0)
            resume();
        else
            suspend();
        return 0;
    case effEditGetRect:
        // getRect's bool becomes 1 or 0 for the host.
        return (editor_ && ptr) ? editor_->getRect(static_cast<ERect**>(ptr)) : 0;
    case effEditOpen:
        return editor_ ? editor_->open(ptr) : 0;
    case effEditClose:
        if (editor_)
            editor_->close();
        return 0;
    case effEditIdle:
        if (editor_)
            editor_->idle();
        return 0;
    case effIdentify:
        return kEffectIdentifyAnswer;
    case effGetChunk:
        // A non-zero index selects the preset form; the host's size arrives in value.
        return ptr ? getChunk(static_cast<void**>(ptr), index != 0) : 0;
    case effSetChunk:
        return ptr ? setChunk(ptr, static_cast<int32_t>(value), index != 0) : 0;
    default:
        return 0;
    }
}

void AudioEffect::getProgramName(char* name)
{
    writeEmptyText(name);
}

void AudioEffect::getParameterLabel(int32_t, char* label)
{
    writeEmptyText(label);
}

void AudioEffect::getParameterDisplay(int32_t, char* text)
{
    writeEmptyText(text);
}

void AudioEffect::getParameterName(int32_t, char* text)
{
    writeEmptyText(text);
}

int32_t AudioEffect::getChunk(void**, bool)
{
    return 0;
}

int32_t AudioEffect::setChunk(void*, int32_t, bool)
{
    return 0;
}

void AudioEffect::dB2string(float value, char* text, int32_t maxLen)
{
    // 0.5 gives 20 x log10(0.5), about -6.02; zero and negatives have no logarithm, hence the
    // fixed text.
    if (value <= 0.0f)
        vst2::copyText(text, "-oo", maxLen);
    else
        float2string(20.0f * std::log10(value), text, maxLen);
}

void AudioEffect::Hz2string(float samples, char* text, int32_t maxLen)
{
    // samples is a period in samples: 100 at 44100 Hz gives 441; a zero period shows 0 instead of
    // dividing by it.
    float2string(samples == 0.0f ? 0.0f : sampleRate_ / samples, text, maxLen);
}

void AudioEffect::ms2string(float samples, char* text, int32_t maxLen)
{
    // 441 samples at 44100 Hz give 10.
    float2string(samples * 1000.0f / sampleRate_, text, maxLen);
}

void AudioEffect::float2string(float value, char* text, int32_t maxLen)
{
    vst2::formatFloat(value, text, maxLen);
}

void AudioEffect::int2string(int32_t value, char* text, int32_t maxLen)
{
    vst2::formatInt(value, text, maxLen);
}

void AudioEffect::setEditor(AEffEditor* editor)
{
    editor_ = editor;
    // The flag follows whether an editor is present, so passing null clears it.
    setFlag(effFlagsHasEditor, editor != nullptr);
}

void AudioEffect::setFlag(int32_t bit, bool state)
{
    // Clearing canProcessReplacing (16) from flags 17 leaves 1; setting an already set bit changes
    // nothing.
    if (state)
        effect_.flags |= bit;
    else
        effect_.flags &= ~bit;
}

intptr_t AudioEffect::callHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    return audioMaster_ ? audioMaster_(&effect_, opcode, index, value, ptr, opt) : 0;
}

intptr_t AudioEffect::setParameterAutomated(int32_t index, float value)
{
    setParameter(index, value);
    // The object takes the value before the host is told; index and value travel in the index and
    // opt arguments.
    return callHost(audioMasterAutomate, index, 0, nullptr, value);
}

int32_t AudioEffect::getMasterVersion()
{
    const intptr_t version = callHost(audioMasterVersion);
    // A host that answers 0, or no callback at all, counts as version 1.
    return version == 0 ? 1 : static_cast<int32_t>(version);
}

int32_t AudioEffect::getCurrentUniqueId()
{
    return static_cast<int32_t>(callHost(audioMasterCurrentId));
}

int32_t AudioEffect::masterIdle()
{
    return static_cast<int32_t>(callHost(audioMasterIdle));
}

bool AudioEffect::__isInputConnectedDeprecated(int32_t input)
{
    // value 0 asks about an input and 1 about an output; a host answer of 0 means connected.
    return callHost(audioMasterPinConnected, input, 0) == 0;
}

bool AudioEffect::__isOutputConnectedDeprecated(int32_t output)
{
    return callHost(audioMasterPinConnected, output, 1) == 0;
}
