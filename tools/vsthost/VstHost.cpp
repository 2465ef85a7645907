/*
 * Loads a VST 2 plug-in's shared object and resolves its VSTPluginMain entry. It then creates the
 * plug-in through that entry with a static host callback and keeps the returned AEffect record
 * alongside the host state that rendering needs. The callback finds its HostedPlugin through the
 * record's resvd1 slot, or through a thread-local pointer while the entry is still running, and
 * answers from fields the HostedPlugin owns. Callers set the rate and block size before resume,
 * and the block size sizes the output buffers. Each process call first flushes queued events
 * through effProcessEvents, then renders in the chosen precision; preRoll and RenderThread repeat
 * process calls at the plug-in's block size.
 */
#include "VstHost.h"

#include "VstOpcodes.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <utility>

#ifndef RDX_VST_PLUGIN_PATH
#define RDX_VST_PLUGIN_PATH ""
#endif

namespace rdx::vsthost {

namespace {

// Size of the zeroed buffer that text() hands to the plug-in; the last byte is forced to a
// terminator afterwards, so at most 255 characters come back.
constexpr std::size_t textBufferBytes = 256;

// The plug-in calls back while its entry runs, before the host could store itself in the
// record: those calls find their host here.
thread_local HostedPlugin* constructingHost = nullptr;

} // namespace

std::string builtPluginPath()
{
    return RDX_VST_PLUGIN_PATH;
}

PluginLibrary::PluginLibrary(const std::string& path) : path_(path)
{
    // RTLD_NOW resolves every symbol at load time, so a library with unresolved references fails
    // here rather than at a later call; RTLD_LOCAL keeps its symbols out of the global namespace
    // used by later loads.
    handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        // dlerror can return null, so a fallback text stands in for the reason.
        const char* why = ::dlerror();
        throw std::runtime_error("cannot load the plug-in " + path + ": " + (why ? why : "unknown error"));
    }
    void* symbol = ::dlsym(handle_, "VSTPluginMain");
    // A constructor that throws runs no destructor, so the handle is closed by hand before the
    // throw.
    if (!symbol) {
        ::dlclose(handle_);
        throw std::runtime_error("the plug-in " + path + " has no entry VSTPluginMain");
    }
    entry_ = reinterpret_cast<EntryPoint>(symbol);
}

// Unloads the code that every plug-in created through entry_ runs, so those plug-ins must be
// destroyed first.
PluginLibrary::~PluginLibrary()
{
    ::dlclose(handle_);
}

HostedPlugin::HostedPlugin(EntryPoint entry)
{
    if (!entry)
        throw std::runtime_error("no plug-in entry");
    // The time info starts at the default rate, 120 BPM and 4/4; callers change it through
    // timeInfo() between renders.
    timeInfo_.sampleRate = sampleRate_;
    timeInfo_.tempoBpm = 120.0;
    timeInfo_.timeSigNumerator = 4;
    timeInfo_.timeSigDenominator = 4;
    // Callbacks made from inside the entry arrive before resvd1 holds this, so hostCallback falls
    // back to this thread-local pointer. It is cleared on both the normal path and the exception
    // path, so a later callback on this thread cannot reach a host that failed or is gone.
    constructingHost = this;
    AEffect* effect = nullptr;
    try {
        effect = entry(&HostedPlugin::hostCallback);
    } catch (...) {
        constructingHost = nullptr;
        throw;
    }
    constructingHost = nullptr;
    if (!effect)
        throw std::runtime_error("the plug-in did not start (its entry gave no plug-in)");
    if (effect->magic != kEffectMagic) {
        throw std::runtime_error("the plug-in's entry gave a record that is not a VST 2 plug-in");
    }
    effect_ = effect;
    // From here on, callbacks from any thread find this host through the record, not just those on
    // the constructing thread.
    effect_->resvd1 = reinterpret_cast<intptr_t>(this);
    // One pointer per declared output, and a negative count gives none; the pointers stay null
    // until setBlockSize allocates the buffers.
    outputs_.assign(static_cast<std::size_t>(std::max(effect_->numOutputs, 0)), nullptr);
    floatOutputs_.assign(outputs_.size(), nullptr);
    // Precision starts as Double; a plug-in without the double-replacing flag is switched to
    // Single here, so process never calls a render it lacks.
    if ((effect_->flags & effFlagsCanDoubleReplacing) == 0)
        precision_ = Precision::Single;
    // Copying is deleted and no move is declared, so events_ keeps one address for the object's
    // life; the list's pointers are set once here, and sendEvents only sets the count.
    for (int i = 0; i < eventCapacity; ++i)
        eventList_.at(static_cast<std::size_t>(i)) = &events_[static_cast<std::size_t>(i)];
}

HostedPlugin::~HostedPlugin()
{
    // Mains off is sent before effClose so the plug-in is closed from the suspended state; effect_
    // is not touched after effClose.
    if (resumed_)
        suspend();
    effect_->dispatcher(effect_, effClose, 0, 0, nullptr, 0.0f);
}

intptr_t HostedPlugin::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

void HostedPlugin::setSampleRate(float rate)
{
    // The stored rate feeds both the time info and the audioMasterGetSampleRate answer, keeping
    // them in step with what the plug-in was told.
    sampleRate_ = rate;
    timeInfo_.sampleRate = rate;
    dispatch(effSetSampleRate, 0, 0, nullptr, rate);
}

void HostedPlugin::setBlockSize(int frames)
{
    if (frames <= 0)
        throw std::invalid_argument("block size must be above 0: " + std::to_string(frames));
    blockFrames_ = frames;
    // Each channel gets a contiguous slice of one double array and one float array. With 2 outputs
    // and 512 frames, doubleData_ holds 1024 values and channel 1 starts at index 512. Buffer
    // pointers read through output() before this call may no longer point at these buffers.
    const std::size_t n = static_cast<std::size_t>(frames);
    doubleData_.assign(outputs_.size() * n, 0.0);
    floatData_.assign(outputs_.size() * n, 0.0f);
    for (std::size_t c = 0; c < outputs_.size(); ++c) {
        outputs_[c] = doubleData_.data() + c * n;
        floatOutputs_[c] = floatData_.data() + c * n;
    }
    dispatch(effSetBlockSize, 0, frames);
}

void HostedPlugin::resume()
{
    // Mains on; resumed_ lets the destructor send the matching mains off.
    dispatch(effMainsChanged, 0, 1);
    resumed_ = true;
}

void HostedPlugin::suspend()
{
    dispatch(effMainsChanged, 0, 0);
    resumed_ = false;
}

void HostedPlugin::setParameter(int32_t index, float value)
{
    effect_->setParameter(effect_, index, value);
}

float HostedPlugin::getParameter(int32_t index)
{
    return effect_->getParameter(effect_, index);
}

std::string HostedPlugin::text(int32_t opcode, int32_t index)
{
    char buffer[textBufferBytes] = {};
    dispatch(opcode, index, 0, buffer);
    // Forces a terminator, so a plug-in that fills all 256 bytes without one still yields a
    // bounded string.
    buffer[textBufferBytes - 1] = '\0';
    return buffer;
}

int32_t HostedPlugin::canDo(const std::string& what)
{
    // A writable, null-terminated copy, because the dispatcher takes a non-const pointer.
    std::vector<char> text(what.begin(), what.end());
    text.push_back('\0');
    return static_cast<int32_t>(dispatch(effCanDo, 0, 0, text.data()));
}

bool HostedPlugin::outputProperties(int32_t index, VstPinProperties& properties)
{
    // A non-zero answer means the plug-in filled properties.
    return dispatch(effGetOutputProperties, index, 0, &properties) != 0;
}

void HostedPlugin::setPrecision(Precision precision)
{
    if (precision == Precision::Double && (effect_->flags & effFlagsCanDoubleReplacing) == 0)
        throw std::runtime_error("the plug-in cannot render in double precision");
    precision_ = precision;
}

bool HostedPlugin::queueEvent(const VstEvent& event)
{
    // byteSize must equal sizeof(VstEvent) minus 8, the value queueMidi writes. Once eventCapacity
    // events are waiting, further ones are refused with false rather than growing the list.
    if (queued_ >= eventCapacity || event.byteSize != static_cast<int32_t>(sizeof(VstEvent) - 8))
        return false;
    // Stored by value, so the caller's record may go away before the render.
    events_[static_cast<std::size_t>(queued_++)] = event;
    return true;
}

bool HostedPlugin::queueMidi(int32_t deltaFrames, uint8_t status, uint8_t data1, uint8_t data2)
{
    // Value-initialised, so every field not set below reaches the plug-in as 0.
    VstMidiEvent midi{};
    midi.type = kVstMidiType;
    midi.byteSize = static_cast<int32_t>(sizeof(VstMidiEvent) - 8);
    midi.deltaFrames = deltaFrames;
    midi.midiData[0] = status;
    midi.midiData[1] = data1;
    midi.midiData[2] = data2;
    VstEvent event;
    static_assert(sizeof event == sizeof midi, "both event records are 32 bytes");
    // The MIDI record is copied bytewise into a generic event of the same size, the form the event
    // list carries. queueMidi(100, ...) lands at frame 100 of the next block.
    std::memcpy(&event, &midi, sizeof event);
    return queueEvent(event);
}

void HostedPlugin::sendEvents()
{
    // Nothing is dispatched for a block without events, so the plug-in sees effProcessEvents only
    // when there is something to deliver.
    if (queued_ == 0)
        return;
    eventList_.header.numEvents = queued_;
    eventList_.header.reserved = 0;
    dispatch(effProcessEvents, 0, 0, &eventList_.header);
    // The queue empties after each hand-over, so events apply only to the block rendered right
    // after.
    queued_ = 0;
}

void HostedPlugin::process(int frames)
{
    process(frames, outputs_.data());
}

void HostedPlugin::process(int frames, double* const* outputs)
{
    // The buffers hold exactly blockFrames_ frames per channel. Before setBlockSize, blockFrames_
    // is 0, so every render throws.
    if (frames <= 0 || frames > blockFrames_)
        throw std::invalid_argument("render of " + std::to_string(frames) + " frames with a block size of "
                                    + std::to_string(blockFrames_));
    sendEvents();
    if (precision_ == Precision::Double) {
        // The interface's pointer arrays are not const; the plug-in only writes the buffers.
        effect_->processDoubleReplacing(effect_, nullptr, const_cast<double**>(outputs), frames);
    } else {
        // Renders into the float buffers, then widens each channel into outputs, so callers read
        // doubles in either precision.
        effect_->processReplacing(effect_, nullptr, floatOutputs_.data(), frames);
        for (std::size_t c = 0; c < outputs_.size(); ++c)
            std::copy(floatOutputs_[c], floatOutputs_[c] + frames, outputs[c]);
    }
    // The position advances only while the playing flag is set: 3 blocks of 512 frames while
    // playing move samplePosition by 1536.
    if ((timeInfo_.flags & kVstTransportPlaying) != 0)
        timeInfo_.samplePosition += frames;
}

int HostedPlugin::requestCount(int32_t opcode) const
{
    // Opcodes outside the 64 counters read as 0.
    if (opcode < 0 || opcode >= static_cast<int32_t>(requests_.size()))
        return 0;
    return requests_[static_cast<std::size_t>(opcode)].load(std::memory_order_relaxed);
}

intptr_t HostedPlugin::hostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                    float opt)
{
    // resvd1 is non-zero once the constructor has stored this; callbacks made during the entry use
    // constructingHost instead.
    HostedPlugin* host = (effect && effect->resvd1) ? reinterpret_cast<HostedPlugin*>(effect->resvd1) : constructingHost;
    if (!host)
        return opcode == audioMasterVersion ? hostVersion : 0;
    return host->answer(opcode, index, value, ptr, opt);
}

intptr_t HostedPlugin::answer(int32_t opcode, int32_t index, intptr_t value, void* /*ptr*/, float opt)
{
    // Counted before answering, with relaxed atomics because plug-in threads may call in too;
    // opcodes outside 0..63 go uncounted but are still answered.
    if (opcode >= 0 && opcode < static_cast<int32_t>(requests_.size()))
        requests_[static_cast<std::size_t>(opcode)].fetch_add(1, std::memory_order_relaxed);
    switch (opcode) {
    case audioMasterAutomate:
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
        // Only automate carries a value; the begin and end gestures are recorded with 0.
        if (recordEdits)
            edits_.push_back({opcode, index, opcode == audioMasterAutomate ? opt : 0.0f});
        return 0;
    case audioMasterVersion:
        return hostVersion;
    case audioMasterWantMidi:
        return 1;
    case audioMasterGetTime:
        // value carries the plug-in's request mask, which is kept for lastTimeRequest whatever the
        // answer.
        lastTimeRequest_.store(static_cast<int32_t>(value), std::memory_order_relaxed);
        // The answer is the address of timeInfo_, which the plug-in reads in place; 0 tells it
        // there is no time info.
        return answerTimeInfo ? reinterpret_cast<intptr_t>(&timeInfo_) : 0;
    case audioMasterGetSampleRate:
        // Truncated to whole hertz: 44100.0f gives 44100.
        return static_cast<intptr_t>(sampleRate_);
    case audioMasterGetBlockSize:
        return blockFrames_;
    case audioMasterGetCurrentProcessLevel:
        return processLevel.load(std::memory_order_relaxed);
    case audioMasterIdle:
        // Runs the caller's hook on the plug-in's calling thread.
        if (onIdleRequest)
            onIdleRequest();
        return 0;
    default:
        return 0;
    }
}

// Renders minBlocks blocks back to back, then keeps rendering with a pause after each block until
// minSeconds have passed since the start. With the defaults, if 400 blocks take 0.5 s, about 1.5 s
// of paced blocks follow; if they take longer than 2 s, it returns right after block 400.
int preRoll(HostedPlugin& plugin, const PreRoll& options)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto minTime = std::chrono::duration<double>(options.minSeconds);
    const auto pause = std::chrono::duration<double>(options.pauseSeconds);
    int blocks = 0;
    for (;;) {
        // Events queued before the call go out with the first block.
        plugin.process(plugin.blockSize());
        ++blocks;
        if (blocks < options.minBlocks)
            continue;
        if (Clock::now() - start >= minTime)
            return blocks;
        if (options.pauseSeconds > 0.0)
            std::this_thread::sleep_for(pause);
    }
}

RenderThread::RenderThread(HostedPlugin& plugin, bool paced, BeforeBlock beforeBlock)
    : thread_([this, &plugin, paced, beforeBlock = std::move(beforeBlock)] { run(plugin, paced, beforeBlock); })
{
}

RenderThread::~RenderThread()
{
    // run sees stop_ at its next loop check, so the join waits for at most the block in progress
    // plus one paced sleep.
    stop_.store(true, std::memory_order_release);
    thread_.join();
}

void RenderThread::run(HostedPlugin& plugin, bool paced, const BeforeBlock& beforeBlock)
{
    // Block size and rate are read once, so changes made while the thread runs are not picked up.
    const int frames = plugin.blockSize();
    // One block's length in seconds: 512 frames at 44100 Hz is about 11.6 ms.
    const auto period = std::chrono::duration<double>(frames / double(plugin.sampleRate()));
    auto next = std::chrono::steady_clock::now();
    for (long block = 0; !stop_.load(std::memory_order_acquire); ++block) {
        if (beforeBlock)
            beforeBlock(plugin, block);
        plugin.process(frames);
        blocks_.store(block + 1, std::memory_order_release);
        if (paced) {
            // next advances from a fixed start rather than from now, so time lost in a slow block
            // is made up by shorter sleeps or none and the average rate holds; sleep_until returns
            // at once for a time already past.
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
            std::this_thread::sleep_until(next);
        }
    }
}

}  // namespace rdx::vsthost
