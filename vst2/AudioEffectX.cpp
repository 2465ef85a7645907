/*
 * Implements the extended VST 2 plug-in base in three groups. dispatcher routes each host opcode
 * it knows to an overridable virtual handler and passes every other opcode to
 * AudioEffect::dispatcher. Thin wrappers send plug-in requests to the host through callHost and
 * turn its intptr_t answer into the return type. Speaker-arrangement helpers allocate, free and
 * copy variable-length arrangement records with the C allocator, so each record made here must
 * also be freed here. resume uses canDo and the synth flag to decide whether to ask the host for
 * MIDI.
 */
#include "AudioEffectX.h"

#include "AEffEditor.h"
#include "VstOpcodes.h"
#include "VstText.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

// The key of effEditKeyDown / effEditKeyUp: character in index, virtual key in value,
// modifier bits in opt (anything outside 0..255 counts as none).
VstKeyCode keyCodeOf(int32_t index, intptr_t value, float opt) noexcept
{
    // Value-initialised, so every field not set below, and any padding, starts at zero.
    VstKeyCode key{};
    // The 32-bit index widens into the 64-bit character field without loss.
    key.character = index;
    // Only the low 8 bits of value survive: 0x1FF becomes 0xFF.
    key.virt = static_cast<uint8_t>(value);
    // The range test comes before the cast because converting a float outside uint8_t's range is
    // undefined behaviour. opt 3.0 gives 3 (shift and alternate), while -1, 300 or NaN fail the
    // test and give 0.
    key.modifier = (opt >= 0.0f && opt < 256.0f) ? static_cast<uint8_t>(opt) : 0;
    return key;
}

} // namespace

AudioEffectX::AudioEffectX(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams)
    : AudioEffect(audioMaster, numPrograms, numParams)
{
}

intptr_t AudioEffectX::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    // Cast once for the string routes, which test text for null exactly as the struct routes test
    // ptr.
    char* const text = static_cast<char*>(ptr);
    switch (opcode) {
    case effProcessEvents:
        return ptr ? processEvents(static_cast<VstEvents*>(ptr)) : 0;
    case effCanBeAutomated:
        return canParameterBeAutomated(index);
    case effString2Parameter:
        return text ? string2parameter(index, text) : 0;
    case effGetProgramNameIndexed:
        // value goes in as the first argument and index as the second, the reverse of their slots
        // in the call.
        return text ? getProgramNameIndexed(static_cast<int32_t>(value), index, text) : 0;
    case effGetInputProperties:
        return ptr ? getInputProperties(index, static_cast<VstPinProperties*>(ptr)) : 0;
    case effGetOutputProperties:
        return ptr ? getOutputProperties(index, static_cast<VstPinProperties*>(ptr)) : 0;
    case effGetPlugCategory:
        return getPlugCategory();
    case effOfflineNotify:
        // value is narrowed to int32_t, and any nonzero index becomes true.
        return ptr ? offlineNotify(ptr, static_cast<int32_t>(value), index != 0) : 0;
    case effOfflinePrepare:
        return ptr ? offlinePrepare(ptr, static_cast<int32_t>(value)) : 0;
    case effOfflineRun:
        return ptr ? offlineRun(ptr, static_cast<int32_t>(value)) : 0;
    case effProcessVarIo:
        return ptr ? processVariableIo(ptr) : 0;
    case effSetSpeakerArrangement:
        // value carries the input arrangement's address and ptr the output's. If either is zero,
        // the handler is not called and the answer is 0.
        return (value && ptr) ? setSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement*>(value),
                                                      static_cast<VstSpeakerArrangement*>(ptr))
                              : 0;
    case effSetBypass:
        return setBypass(value != 0);
    case effGetEffectName:
        return text ? getEffectName(text) : 0;
    case effGetVendorString:
        return text ? getVendorString(text) : 0;
    case effGetProductString:
        return text ? getProductString(text) : 0;
    case effGetVendorVersion:
        return getVendorVersion();
    // index and value reach the handler unchanged, so a nonzero answer from an override goes
    // straight back to the host.
    case effVendorSpecific:
        // ptr belongs to the extension named by index; it may be null.
        return vendorSpecific(index, value, ptr, opt);
    case effCanDo:
        return text ? canDo(text) : 0;
    case effGetTailSize:
        return getGetTailSize();
    case effGetParameterProperties:
        return ptr ? getParameterProperties(index, ptr) : 0;
    case effGetVstVersion:
        return getVstVersion();
    case effEditKeyDown:
    case effEditKeyUp: {
        // Without an editor, both key opcodes answer 0 and keyCodeOf is not called.
        if (!editor_)
            return 0;
        VstKeyCode key = keyCodeOf(index, value, opt);
        // One record serves both opcodes, and the opcode picks which editor method receives it.
        return opcode == effEditKeyDown ? editor_->onKeyDown(key) : editor_->onKeyUp(key);
    }
    case effSetEditKnobMode:
        return editor_ ? editor_->setKnobMode(static_cast<int32_t>(value)) : 0;
    case effGetMidiProgramName:
        return ptr ? getMidiProgramName(index, ptr) : 0;
    case effGetCurrentMidiProgram:
        return ptr ? getCurrentMidiProgram(index, ptr) : 0;
    case effGetMidiProgramCategory:
        return ptr ? getMidiProgramCategory(index, ptr) : 0;
    case effHasMidiProgramsChanged:
        return hasMidiProgramsChanged(index);
    case effGetMidiKeyName:
        return ptr ? getMidiKeyName(index, ptr) : 0;
    case effBeginSetProgram:
        return beginSetProgram();
    case effEndSetProgram:
        return endSetProgram();
    case effGetSpeakerArrangement:
        // value and ptr are the addresses of two pointer slots that the handler fills. The base
        // handler sets both to null.
        return (value && ptr) ? getSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement**>(value),
                                                      static_cast<VstSpeakerArrangement**>(ptr))
                              : 0;
    case effShellGetNextPlugin:
        return text ? getNextShellPlugin(text) : 0;
    case effStartProcess:
        return startProcess();
    case effStopProcess:
        return stopProcess();
    case effSetTotalSampleToProcess:
        // value is narrowed to int32_t, and the default override hands it straight back.
        return setTotalSampleToProcess(static_cast<int32_t>(value));
    case effSetPanLaw:
        return setPanLaw(static_cast<int32_t>(value), opt);
    case effBeginLoadBank:
        return ptr ? beginLoadBank(ptr) : 0;
    case effBeginLoadProgram:
        return ptr ? beginLoadProgram(ptr) : 0;
    case effSetProcessPrecision:
        return setProcessPrecision(static_cast<int32_t>(value));
    case effGetNumMidiInputChannels:
        return getNumMidiInputChannels();
    case effGetNumMidiOutputChannels:
        return getNumMidiOutputChannels();
    default:
        // Any opcode not listed above, including the older ones, is handled by the base class.
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

void AudioEffectX::resume()
{
    // This is a writable array because canDo takes char*, and a string literal cannot bind to
    // char* in C++11 or later.
    char receiveMidi[] = "receiveVstMidiEvent";
    // When the synth flag is set, short-circuiting skips canDo. Otherwise only an answer of
    // exactly 1 counts, so -1 (no) and 0 (don't know) both leave MIDI unrequested.
    if ((effect_.flags & effFlagsIsSynth) != 0 || canDo(receiveMidi) == 1)
        __wantEventsDeprecated(1);
}

int32_t AudioEffectX::getPlugCategory()
{
    // The category follows the synth flag alone, so a subclass that sets the flag through isSynth
    // reports as a synth.
    return (effect_.flags & effFlagsIsSynth) != 0 ? kPlugCategorySynth : kPlugCategoryUnknown;
}

bool AudioEffectX::getSpeakerArrangement(VstSpeakerArrangement** pluginInput, VstSpeakerArrangement** pluginOutput)
{
    // Both slots are cleared so that the host reads null rather than whatever they held before.
    if (pluginInput)
        *pluginInput = nullptr;
    if (pluginOutput)
        *pluginOutput = nullptr;
    return false;
}

int32_t AudioEffectX::__wantEventsDeprecated(int32_t filter)
{
    // filter travels in the value slot, with index 0.
    return static_cast<int32_t>(callHost(audioMasterWantMidi, 0, filter));
}

VstTimeInfo* AudioEffectX::getTimeInfo(int32_t filter)
{
    // The host's integer answer is reinterpreted as the record's address, and 0 becomes null.
    return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

bool AudioEffectX::sendVstEventsToHost(VstEvents* events)
{
    // Only an answer of exactly 1 counts as delivered; any other value gives false.
    return callHost(audioMasterProcessEvents, 0, 0, events) == 1;
}

int32_t AudioEffectX::__tempoAtDeprecated(int32_t position)
{
    return static_cast<int32_t>(callHost(audioMasterTempoAt, 0, position));
}

int32_t AudioEffectX::__getNumAutomatableParametersDeprecated()
{
    return static_cast<int32_t>(callHost(audioMasterGetNumAutomatableParameters));
}

int32_t AudioEffectX::__getParameterQuantizationDeprecated()
{
    return static_cast<int32_t>(callHost(audioMasterGetParameterQuantization));
}

bool AudioEffectX::ioChanged()
{
    return callHost(audioMasterIOChanged) != 0;
}

bool AudioEffectX::__needIdleDeprecated()
{
    return callHost(audioMasterNeedIdle) != 0;
}

bool AudioEffectX::sizeWindow(int32_t width, int32_t height)
{
    return callHost(audioMasterSizeWindow, width, height) != 0;
}

float AudioEffectX::updateSampleRate()
{
    // The host answers in an integer, so a stored rate is always a whole number, for example
    // 44100.0f.
    const intptr_t rate = callHost(audioMasterGetSampleRate);
    // A zero or negative answer leaves the previous rate in place. A host answering 48000 stores
    // 48000.0f, while an answer of 0 keeps the old value.
    if (rate > 0)
        sampleRate_ = static_cast<float>(rate);
    return sampleRate_;
}

int32_t AudioEffectX::updateBlockSize()
{
    // Same rule as the sample rate: only a positive answer replaces blockSize_, and it is narrowed
    // to int32_t.
    const intptr_t size = callHost(audioMasterGetBlockSize);
    if (size > 0)
        blockSize_ = static_cast<int32_t>(size);
    return blockSize_;
}

int32_t AudioEffectX::getInputLatency()
{
    return static_cast<int32_t>(callHost(audioMasterGetInputLatency));
}

int32_t AudioEffectX::getOutputLatency()
{
    return static_cast<int32_t>(callHost(audioMasterGetOutputLatency));
}

AEffect* AudioEffectX::__getPreviousPlugDeprecated()
{
    return reinterpret_cast<AEffect*>(callHost(audioMasterGetPreviousPlug));
}

AEffect* AudioEffectX::__getNextPlugDeprecated()
{
    return reinterpret_cast<AEffect*>(callHost(audioMasterGetNextPlug));
}

int32_t AudioEffectX::__willProcessReplacingDeprecated()
{
    return static_cast<int32_t>(callHost(audioMasterWillProcessReplacing));
}

int32_t AudioEffectX::getCurrentProcessLevel()
{
    return static_cast<int32_t>(callHost(audioMasterGetCurrentProcessLevel));
}

int32_t AudioEffectX::getAutomationState()
{
    return static_cast<int32_t>(callHost(audioMasterGetAutomationState));
}

bool AudioEffectX::offlineStart(void* audioFiles, int32_t numAudioFiles, int32_t numNewAudioFiles)
{
    // The counts are crossed: numNewAudioFiles goes in the index slot and numAudioFiles in the
    // value slot.
    return callHost(audioMasterOfflineStart, numNewAudioFiles, numAudioFiles, audioFiles) != 0;
}

bool AudioEffectX::offlineRead(void* offline, int32_t option, bool readSource)
{
    // readSource travels as 0 or 1 in the index slot, and option in the value slot.
    return callHost(audioMasterOfflineRead, readSource ? 1 : 0, option, offline) != 0;
}

bool AudioEffectX::offlineWrite(void* offline, int32_t option)
{
    return callHost(audioMasterOfflineWrite, 0, option, offline) != 0;
}

bool AudioEffectX::offlineGetCurrentPass()
{
    return callHost(audioMasterOfflineGetCurrentPass) != 0;
}

bool AudioEffectX::offlineGetCurrentMetaPass()
{
    return callHost(audioMasterOfflineGetCurrentMetaPass) != 0;
}

int32_t AudioEffectX::__setOutputSamplerateDeprecated(float sampleRate)
{
    // The rate travels in the float opt slot; the integer slots and ptr are zero.
    return static_cast<int32_t>(callHost(audioMasterSetOutputSampleRate, 0, 0, nullptr, sampleRate));
}

VstSpeakerArrangement* AudioEffectX::__getOutputSpeakerArrangementDeprecated()
{
    return reinterpret_cast<VstSpeakerArrangement*>(callHost(audioMasterGetOutputSpeakerArrangement));
}

bool AudioEffectX::getHostVendorString(char* text)
{
    // A null text short-circuits, so the host is never asked to write through it.
    return text && callHost(audioMasterGetVendorString, 0, 0, text) != 0;
}

bool AudioEffectX::getHostProductString(char* text)
{
    return text && callHost(audioMasterGetProductString, 0, 0, text) != 0;
}

int32_t AudioEffectX::getHostVendorVersion()
{
    return static_cast<int32_t>(callHost(audioMasterGetVendorVersion));
}

intptr_t AudioEffectX::hostVendorSpecific(int32_t index, intptr_t value, void* ptr, float opt)
{
    return callHost(audioMasterVendorSpecific, index, value, ptr, opt);
}

int32_t AudioEffectX::canHostDo(char* text)
{
    // Collapses the three-way host answer: 1 stays 1, while -1 and 0 (and anything else) become 0.
    return (text && callHost(audioMasterCanDo, 0, 0, text) == 1) ? 1 : 0;
}

int32_t AudioEffectX::getHostLanguage()
{
    return static_cast<int32_t>(callHost(audioMasterGetLanguage));
}

void* AudioEffectX::__openWindowDeprecated(void* window)
{
    return reinterpret_cast<void*>(callHost(audioMasterOpenWindow, 0, 0, window));
}

bool AudioEffectX::__closeWindowDeprecated(void* window)
{
    return callHost(audioMasterCloseWindow, 0, 0, window) != 0;
}

void* AudioEffectX::getDirectory()
{
    return reinterpret_cast<void*>(callHost(audioMasterGetDirectory));
}

bool AudioEffectX::updateDisplay()
{
    return callHost(audioMasterUpdateDisplay) != 0;
}

bool AudioEffectX::beginEdit(int32_t index)
{
    // The parameter index travels in the index slot; endEdit mirrors this with audioMasterEndEdit.
    return callHost(audioMasterBeginEdit, index) != 0;
}

bool AudioEffectX::endEdit(int32_t index)
{
    return callHost(audioMasterEndEdit, index) != 0;
}

bool AudioEffectX::openFileSelector(void* select)
{
    return select && callHost(audioMasterOpenFileSelector, 0, 0, select) != 0;
}

bool AudioEffectX::closeFileSelector(void* select)
{
    return select && callHost(audioMasterCloseFileSelector, 0, 0, select) != 0;
}

bool AudioEffectX::__getChunkFileDeprecated(void* nativePath)
{
    return nativePath && callHost(audioMasterGetChunkFile, 0, 0, nativePath) != 0;
}

VstSpeakerArrangement* AudioEffectX::__getInputSpeakerArrangementDeprecated()
{
    return reinterpret_cast<VstSpeakerArrangement*>(callHost(audioMasterGetInputSpeakerArrangement));
}

bool AudioEffectX::allocateArrangement(VstSpeakerArrangement** arrangement, int32_t channels)
{
    // Negative counts are rejected before anything is freed, but zero channels is allowed.
    if (!arrangement || channels < 0)
        return false;
    // The old record is freed first, so if allocation then fails, *arrangement is left null rather
    // than holding the old block.
    deallocateArrangement(arrangement);
    // Never less than the declared record, so reading it whole stays inside the block.
    const std::size_t bytes =
        std::max(sizeof(VstSpeakerArrangement), offsetof(VstSpeakerArrangement, speakers)
                                                    + static_cast<std::size_t>(channels) * sizeof(VstSpeakerProperties));
    // calloc zeroes the block, so type and every speaker start at zero; only numChannels is filled
    // in here.
    auto* made = static_cast<VstSpeakerArrangement*>(std::calloc(1, bytes));
    if (!made)
        return false;
    made->numChannels = channels;
    *arrangement = made;
    return true;
}

bool AudioEffectX::deallocateArrangement(VstSpeakerArrangement** arrangement)
{
    if (!arrangement)
        return false;
    // free on a null pointer does nothing, so an empty slot is accepted. A non-null slot must hold
    // a block from the malloc family.
    std::free(*arrangement);
    *arrangement = nullptr;
    return true;
}

bool AudioEffectX::copySpeaker(VstSpeakerProperties* to, const VstSpeakerProperties* from)
{
    if (!to || !from)
        return false;
    // The name goes through copyText with the field size less one as its limit, not through a
    // plain byte copy.
    vst2::copyText(to->name, from->name, static_cast<int32_t>(sizeof to->name) - 1);
    to->type = from->type;
    to->azimuth = from->azimuth;
    to->elevation = from->elevation;
    to->radius = from->radius;
    to->reserved = from->reserved;
    // The future bytes are copied whole, with no interpretation.
    std::memcpy(to->future, from->future, sizeof to->future);
    return true;
}

bool AudioEffectX::matchArrangement(VstSpeakerArrangement** to, const VstSpeakerArrangement* from)
{
    if (!from || !to)
        return false;
    if (*to == from)
        return true;  // freeing *to first would free the source
    // The new block is sized from from->numChannels. A source with 2 channels gives a block with
    // room for two speakers, both filled by the loop below.
    if (!deallocateArrangement(to) || !allocateArrangement(to, from->numChannels))
        return false;
    (*to)->type = from->type;
    // Both blocks hold numChannels speakers, which may run past the eight declared.
    for (int32_t i = 0; i < from->numChannels; ++i) {
        // copySpeaker fails only on a null pointer, so a false here ends the copy with *to partly
        // filled.
        if (!copySpeaker((*to)->speakers + i, from->speakers + i))
            return false;
    }
    return true;
}
