/*
 * Wraps one VST 2 plug-in loaded from a bundle. open() calls the bundle's entry point, checks the
 * returned AEffect record and stores this object in the record's resvd1. Every later call goes
 * through dispatch or the record's function pointers: each returns a neutral value when the record
 * or function is missing, and swallows exceptions. The plug-in's requests arrive at
 * staticAudioMasterCallback, which finds the owning object and forwards them to the VSTHost.
 * Programs and banks are saved and loaded through the fxp codec, either as parameter values or as
 * the plug-in's opaque chunk.
 */
#include "VSTPlugIn.h"

#include "AUWrapException.h"
#include "BundleValue.h"
#include "ERect.h"
#include "VSTHost.h"
#include "VstOpcodes.h"

#include <algorithm>
#include <cstring>
#include <mutex>

// Holds the object whose entry point is running, because the plug-in may call back before its
// record carries resvd1. It is null outside open.
std::atomic<VSTPlugIn*> tempPlugInPointer{nullptr};

VSTHost::~VSTHost() = default;

namespace {

using MainEntry = AEffect* (*)(audioMasterCallback);

// Opens run one at a time: tempPlugInPointer is one slot for the process.
std::mutex& openMutex()
{
    static std::mutex mutex;
    return mutex;
}

// This value is reported for audioMasterVersion, including calls that reach no object.
constexpr intptr_t kHostVstVersion = 2300;
// Texts come back in a zeroed buffer far larger than the interface allows; 24 are kept.
constexpr std::size_t kTextBufferBytes = 1024;
constexpr std::size_t kTextLength = 24;

// Keeps at most 24 characters and stops at the first zero, so a 26-letter name gives its first 24
// letters.
std::string firstCharacters(const char* buffer)
{
    return std::string(buffer, strnlen(buffer, kTextLength));
}

} // namespace

// Only retains the bundle; nothing is loaded until open().
VSTPlugIn::VSTPlugIn(VSTHost& host, platform::cf::BundleValue* bundle, float sampleRate, int32_t blockSize)
    : host_(host), bundle_(bundle), sampleRate_(sampleRate), blockSize_(blockSize)
{
    if (bundle_ != nullptr)
        bundle_->retain();
}

VSTPlugIn::~VSTPlugIn()
{
    // The editor is closed before effClose, while the record still exists.
    if (editorOpen_) {
        dispatch(effEditClose);
        editorOpen_ = false;
    }
    if (effect_ != nullptr) {
        dispatch(effClose);  // the plug-in deletes itself and its record
        effect_ = nullptr;
    }
    open_ = false;
    if (bundle_ != nullptr) {
        // The executable is unloaded only when this object holds the bundle's last reference.
        if (bundle_->retainCount() == 1)
            bundle_->unloadExecutable();
        bundle_->release();
    }
}

void VSTPlugIn::open()
{
    if (bundle_ == nullptr || !bundle_->loadExecutable())
        throw AUWrapException("Could not load VST bundle executable");
    // main_macho is tried first, then VSTPluginMain.
    auto main = reinterpret_cast<MainEntry>(bundle_->function("main_macho"));
    if (main == nullptr)
        main = reinterpret_cast<MainEntry>(bundle_->function("VSTPluginMain"));
    if (main == nullptr)
        throw AUWrapException("Could not locate function in bundle executable (\"main_macho\" or \"VSTPluginMain\")");

    AEffect* effect = nullptr;
    {
        // The lock is held for the whole entry call, so another open cannot replace the slot while
        // this plug-in's callbacks read it.
        std::lock_guard<std::mutex> lock(openMutex());
        tempPlugInPointer.store(this);
        try {
            effect = main(&VSTPlugIn::staticAudioMasterCallback);
        } catch (...) {
            tempPlugInPointer.store(nullptr);
            // effect_ is cleared because the callback may already have set it during the entry
            // call.
            effect_ = nullptr;
            throw;
        }
        if (effect == nullptr || effect->magic != kEffectMagic) {
            tempPlugInPointer.store(nullptr);
            effect_ = nullptr;
            throw AUWrapException("VST main() doesn't return object AEffect*");
        }
        effect_ = effect;
        // From here, callbacks find this object through the record, so the slot can be cleared.
        effect_->resvd1 = reinterpret_cast<intptr_t>(this);
        tempPlugInPointer.store(nullptr);
    }
    // Sample rate and block size go to the plug-in before effOpen. A block size of zero is not
    // sent.
    dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate_);
    if (blockSize_ != 0)
        dispatch(effSetBlockSize, 0, blockSize_);
    dispatch(effOpen);
    open_ = true;
}

// All fields stay zero while no record is held.
fxp::PluginInfo VSTPlugIn::pluginInfo() const
{
    fxp::PluginInfo info;
    if (effect_ != nullptr) {
        info.uniqueId = effect_->uniqueID;
        info.version = effect_->version;
        info.numPrograms = effect_->numPrograms;
        info.numParams = effect_->numParams;
    }
    return info;
}

intptr_t VSTPlugIn::dispatch(int32_t opcode, int32_t index, intptr_t value, void* pointer, float opt)
{
    if (effect_ == nullptr || effect_->dispatcher == nullptr)
        return 0;
    try {
        return effect_->dispatcher(effect_, opcode, index, value, pointer, opt);
    } catch (...) {
        return 0;
    }
}

void VSTPlugIn::setSampleRate(float rate)
{
    sampleRate_ = rate;
    // Before open, the rate is only stored, and open sends it.
    if (open_)
        dispatch(effSetSampleRate, 0, 0, nullptr, rate);
}

void VSTPlugIn::setBlockSize(int32_t size)
{
    blockSize_ = size;
    if (open_)
        dispatch(effSetBlockSize, 0, size);
}

void VSTPlugIn::setCurrentProgram(int32_t program)
{
    dispatch(effSetProgram, 0, program);
}

int32_t VSTPlugIn::getCurrentProgram()
{
    const intptr_t program = dispatch(effGetProgram);
    const int32_t last = std::max(getProgramCount() - 1, 0);
    // The result is clamped into 0 .. count - 1: with 4 programs, a reply of 7 gives 3, and with
    // no programs it gives 0.
    return static_cast<int32_t>(std::clamp<intptr_t>(program, 0, last));
}

std::string VSTPlugIn::textOf(int32_t opcode, int32_t index)
{
    char buffer[kTextBufferBytes] = {};
    dispatch(opcode, index, opcode == effGetProgramName ? 0 : -1, buffer);
    // The last byte is forced to zero so that strnlen stops inside the buffer.
    buffer[kTextBufferBytes - 1] = 0;
    return firstCharacters(buffer);
}

std::string VSTPlugIn::getCurrentProgramName()
{
    return textOf(effGetProgramName, 0);
}

void VSTPlugIn::setCurrentProgramName(const std::string& name)
{
    char buffer[kTextBufferBytes] = {};
    // Longer names are cut at 1023 bytes. The zeroed buffer keeps the text terminated.
    std::memcpy(buffer, name.data(), std::min(name.size(), kTextBufferBytes - 1));
    dispatch(effSetProgramName, 0, 0, buffer);
}

bool VSTPlugIn::getProgramName(int32_t program, std::string& name)
{
    char buffer[kTextBufferBytes] = {};
    // A zero reply leaves name unchanged.
    if (dispatch(effGetProgramNameIndexed, program, -1, buffer) == 0)
        return false;
    buffer[kTextBufferBytes - 1] = 0;
    name = firstCharacters(buffer);
    return true;
}

float VSTPlugIn::getParameter(int32_t index)
{
    if (effect_ == nullptr || effect_->getParameter == nullptr)
        return 0.0f;
    try {
        return effect_->getParameter(effect_, index);
    } catch (...) {
        return 0.0f;
    }
}

void VSTPlugIn::setParameter(int32_t index, float value)
{
    if (effect_ == nullptr || effect_->setParameter == nullptr)
        return;
    try {
        effect_->setParameter(effect_, index, value);
    } catch (...) {
    }
}

std::string VSTPlugIn::getParameterName(int32_t index)
{
    return textOf(effGetParamName, index);
}

std::string VSTPlugIn::getParameterDisplay(int32_t index)
{
    return textOf(effGetParamDisplay, index);
}

std::string VSTPlugIn::getParameterLabel(int32_t index)
{
    return textOf(effGetParamLabel, index);
}

bool VSTPlugIn::setParameterFromString(int32_t index, const std::string& text)
{
    // Gives the opcode a writable, zero-terminated copy of the text.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    return dispatch(effString2Parameter, index, 0, buffer.data()) != 0;
}

void VSTPlugIn::resume()
{
    // A value of 1 resumes processing and 0 suspends it. resumed_ follows the last call.
    dispatch(effMainsChanged, 0, 1);
    resumed_ = true;
}

void VSTPlugIn::suspend()
{
    dispatch(effMainsChanged, 0, 0);
    resumed_ = false;
}

void VSTPlugIn::processEvents(VstEvents* events)
{
    dispatch(effProcessEvents, 0, 0, events);
}

void VSTPlugIn::processReplacing(float** inputs, float** outputs, int32_t frames)
{
    if (effect_ == nullptr || effect_->processReplacing == nullptr)
        return;
    try {
        effect_->processReplacing(effect_, inputs, outputs, frames);
    } catch (...) {
    }
}

void VSTPlugIn::processAccumulating(float** inputs, float** outputs, int32_t frames)
{
    if (effect_ == nullptr || effect_->process == nullptr)
        return;
    try {
        effect_->process(effect_, inputs, outputs, frames);
    } catch (...) {
    }
}

intptr_t VSTPlugIn::vendorSpecific(int32_t index, intptr_t value, void* pointer, float opt)
{
    return dispatch(effVendorSpecific, index, value, pointer, opt);
}

bool VSTPlugIn::setBypass(bool on)
{
    return dispatch(effSetBypass, 0, on ? 1 : 0) != 0;
}

bool VSTPlugIn::getInputProperties(int32_t index, VstPinProperties* pin)
{
    return dispatch(effGetInputProperties, index, 0, pin) != 0;
}

bool VSTPlugIn::getOutputProperties(int32_t index, VstPinProperties* pin)
{
    return dispatch(effGetOutputProperties, index, 0, pin) != 0;
}

void VSTPlugIn::connectInputPin(int32_t index, bool on)
{
    dispatch(effConnectInput, index, on ? 1 : 0);
}

void VSTPlugIn::connectOutputPin(int32_t index, bool on)
{
    dispatch(effConnectOutput, index, on ? 1 : 0);
}

intptr_t VSTPlugIn::getTailSize()
{
    return dispatch(effGetTailSize);
}

intptr_t VSTPlugIn::getVersion()
{
    return dispatch(effGetVstVersion);
}

void VSTPlugIn::idle()
{
    dispatch(effIdle);
    // The editor idle is sent only while editorOpen_ is set.
    if (editorOpen_)
        dispatch(effEditIdle);
}

void VSTPlugIn::getEditorDimensions(int32_t& width, int32_t& height)
{
    ERect* rect = nullptr;
    // The plug-in fills in a pointer to its own rect. For left 0 and right 640, the width is 640.
    // With no rect, both sizes are 0.
    dispatch(effEditGetRect, 0, 0, &rect);
    width = rect != nullptr ? rect->right - rect->left : 0;
    height = rect != nullptr ? rect->bottom - rect->top : 0;
}

void VSTPlugIn::openEditor(void* view)
{
    // The flag is set before the call, so the destructor sends effEditClose even after a failed
    // open.
    editorOpen_ = true;
    if (dispatch(effEditOpen, 0, 0, view) == 0)
        throw AUWrapException("VST could not open editor");
}

void VSTPlugIn::closeEditor()
{
    dispatch(effEditClose);
    editorOpen_ = false;
}

std::vector<uint8_t> VSTPlugIn::writeFxCk()
{
    // One value per parameter, in index order; a negative count gives none.
    std::vector<float> values(std::size_t(std::max(getParameterCount(), 0)));
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = getParameter(int32_t(i));
    return fxp::writeProgram(pluginInfo(), getCurrentProgramName(), values);
}

std::vector<uint8_t> VSTPlugIn::createFXP()
{
    if (!hasProgramChunks())
        return writeFxCk();
    void* data = nullptr;
    // Index 1 asks for the current program's chunk. A size of zero or less, or a null pointer,
    // throws.
    const intptr_t size = dispatch(effGetChunk, 1, 0, &data);
    if (size <= 0 || data == nullptr)
        throw AUWrapException("VST could not create chunk for FXP");
    return fxp::writeProgramChunk(pluginInfo(), getCurrentProgramName(), data, std::size_t(size));
}

std::vector<uint8_t> VSTPlugIn::createFXB()
{
    if (hasProgramChunks()) {
        void* data = nullptr;
        // Index 0 asks for the whole bank's chunk.
        const intptr_t size = dispatch(effGetChunk, 0, 0, &data);
        if (size <= 0 || data == nullptr)
            throw AUWrapException("VST could not create chunk for FXB");
        return fxp::writeBankChunk(pluginInfo(), data, std::size_t(size));
    }
    // Each program is made current in turn so that its values and name can be read. The program
    // that was current is restored afterwards.
    const int32_t current = getCurrentProgram();
    std::vector<std::vector<uint8_t>> programs;
    for (int32_t i = 0; i < getProgramCount(); ++i) {
        setCurrentProgram(i);
        programs.push_back(writeFxCk());
    }
    setCurrentProgram(current);
    return fxp::writeBank(pluginInfo(), programs);
}

void VSTPlugIn::loadProgram(const fxp::ProgramValues& program)
{
    // The name goes to the current program first. The values are then set in index order between
    // effBeginSetProgram and effEndSetProgram.
    setCurrentProgramName(program.name);
    dispatch(effBeginSetProgram);
    for (std::size_t i = 0; i < program.values.size(); ++i)
        setParameter(int32_t(i), program.values[i]);
    dispatch(effEndSetProgram);
}

bool VSTPlugIn::loadFXPOrFXB(const uint8_t* data, std::size_t size)
{
    // A block that fails its checks throws here, before anything reaches the plug-in. For the
    // chunk kinds, plan.chunk points into data.
    const fxp::LoadPlan plan = fxp::readFxpOrFxb(data, size, pluginInfo());
    switch (plan.kind) {
    case fxp::LoadPlan::Kind::Program:
        // A Program plan holds exactly one program.
        loadProgram(plan.programs[0]);
        return plan.complete;
    case fxp::LoadPlan::Kind::ProgramChunk:
        setCurrentProgramName(plan.chunkName);
        // For effSetChunk, index 1 marks a program chunk and value carries its size. A nonzero
        // reply counts as accepted.
        return dispatch(effSetChunk, 1, intptr_t(plan.chunkSize), const_cast<uint8_t*>(plan.chunk)) != 0;
    case fxp::LoadPlan::Kind::Bank: {
        const int32_t current = getCurrentProgram();
        // The plan holds at most numPrograms programs, so each index is a valid program.
        for (std::size_t i = 0; i < plan.programs.size(); ++i) {
            setCurrentProgram(int32_t(i));
            loadProgram(plan.programs[i]);
        }
        setCurrentProgram(current);
        return plan.complete;
    }
    case fxp::LoadPlan::Kind::BankChunk:
        // Index 0 marks a bank chunk.
        return dispatch(effSetChunk, 0, intptr_t(plan.chunkSize), const_cast<uint8_t*>(plan.chunk)) != 0;
    }
    // Reached only for a kind outside the four.
    return false;
}

intptr_t VSTPlugIn::staticAudioMasterCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* pointer, float opt)
{
    VSTPlugIn* plugIn = nullptr;
    // resvd1 is set in open once the entry point has returned a valid record.
    if (effect != nullptr && effect->resvd1 != 0) {
        plugIn = reinterpret_cast<VSTPlugIn*>(effect->resvd1);
    } else {
        plugIn = tempPlugInPointer.load();
        // A call from inside the entry point: the object being opened keeps the record, so
        // that later requests during the entry already reach the plug-in.
        if (plugIn != nullptr && effect != nullptr)
            plugIn->effect_ = effect;
    }
    if (plugIn == nullptr)
        return opcode == audioMasterVersion ? kHostVstVersion : 0;
    try {
        return plugIn->myAudioMasterCallback(opcode, index, value, pointer, opt);
    } catch (...) {
        return 0;
    }
}

intptr_t VSTPlugIn::myAudioMasterCallback(int32_t opcode, int32_t index, intptr_t value, void* pointer, float opt)
{
    switch (opcode) {
    case audioMasterAutomate:
        host_.automate(*this, index, opt);
        return 0;
    case audioMasterVersion:
        return kHostVstVersion;
    case audioMasterCurrentId:
        return effect_ != nullptr ? effect_->uniqueID : 0;
    case audioMasterIdle:
        host_.idle(*this);
        return 0;
    case audioMasterPinConnected:
        // Answers 0 when the host reports the pin connected and 1 otherwise. A nonzero value
        // selects an input pin.
        return host_.isIOPinConnected(*this, value != 0, index) ? 0 : 1;
    case audioMasterWantMidi:
        // Records the request and answers 1.
        wantsMidi_ = true;
        return 1;
    case audioMasterGetTime:
        // value carries the flags, and the host's record pointer is returned as an integer.
        return reinterpret_cast<intptr_t>(host_.getTimeInfo(*this, static_cast<int32_t>(value)));
    case audioMasterGetParameterQuantization:
    case audioMasterNeedIdle:
    case audioMasterGetLanguage:
        return 1;
    case audioMasterSizeWindow:
        // index carries the width and value carries the height.
        host_.resizeWindow(*this, index, static_cast<int32_t>(value));
        return 1;
    case audioMasterGetSampleRate:
        // The rate is rounded to the nearest whole number: 44100.4 gives 44100, and 48000.6 gives
        // 48001.
        return static_cast<intptr_t>(double(sampleRate_) + 0.5);
    case audioMasterGetBlockSize:
        return blockSize_;
    case audioMasterGetVendorString:
        host_.getVendor(*this, static_cast<char*>(pointer));
        return 1;
    case audioMasterGetProductString:
        host_.getProduct(*this, static_cast<char*>(pointer));
        return 1;
    case audioMasterGetVendorVersion:
        return host_.getVersion(*this);
    case audioMasterCanDo:
        // A null query answers 0 without asking the host.
        return pointer != nullptr && host_.canDo(*this, static_cast<const char*>(pointer)) ? 1 : 0;
    case audioMasterUpdateDisplay:
        host_.updateDisplay(*this);
        return 1;
    case audioMasterBeginEdit:
        host_.beginEdit(*this, index);
        return 1;
    case audioMasterEndEdit:
        host_.endEdit(*this, index);
        return 1;
    // Any other opcode is answered with 0.
    default:
        return 0;
    }
}
