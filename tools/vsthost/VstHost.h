#pragma once
// A small VST 2 host for tools and tests: it opens a plug-in's shared object (or takes an entry
// function linked into the program), creates the plug-in through its entry with a host callback
// of its own, and drives it as a host does: rate, block size, resume, parameters, MIDI events
// through the event opcode before each render, a time info, the render calls, and a pre-roll
// paced like a host's.
//
//     rdx::vsthost::PluginLibrary library(rdx::vsthost::builtPluginPath());
//     rdx::vsthost::HostedPlugin plugin(library.entry());
//     plugin.setSampleRate(48000.0f);
//     plugin.setBlockSize(512);
//     plugin.resume();
//     plugin.setParameter(7, 1.0f);
//     plugin.queueMidi(100, 0x99, 36, 110);      // frame 100 of the next block
//     plugin.process(512);                       // outputs: plugin.output(0) .. output(15)
//
// Threads: one thread drives a HostedPlugin (the plug-in's own threads call back into the
// host only for the version, the time info and want-MIDI, all answered without locks).

#include "AEffect.h"
#include "VstEvents.h"
#include "VstPinProperties.h"
#include "VstTimeInfo.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace rdx::vsthost {

// The plug-in's entry: VSTPluginMain.
using EntryPoint = AEffect* (*)(audioMasterCallback);

// The host's answer to the version query (audioMasterVersion).
constexpr intptr_t hostVersion = 2400;
// Events the host hands over before one render call.
constexpr int eventCapacity = 512;
// Time-info flags of a host whose transport plays: playing and musical position valid.
constexpr int32_t playingFlags = kVstTransportPlaying | kVstQuarterNotePositionValid;

// The plug-in as built in this tree: BrennicRitmovaDrumVST.vst/Contents/<arch>/BrennicRitmovaDrumVST.so.
std::string builtPluginPath();

// One loaded shared object. Throws std::runtime_error naming the file when it cannot be loaded
// or has no VSTPluginMain. Must outlive every plug-in created through its entry.
class PluginLibrary {
public:
    explicit PluginLibrary(const std::string& path);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    EntryPoint entry() const noexcept { return entry_; }
    const std::string& path() const noexcept { return path_; }

private:
    std::string path_;
    void* handle_ = nullptr;
    EntryPoint entry_ = nullptr;
};

enum class Precision { Double, Single };

// One plug-in instance and the host state around it.
class HostedPlugin {
public:
    // Calls the entry with this host's callback. Throws std::runtime_error when the entry
    // returns no plug-in or a record without the interface's magic number.
    explicit HostedPlugin(EntryPoint entry);
    // Suspends the plug-in if it was resumed, then closes it (effClose deletes it).
    ~HostedPlugin();
    HostedPlugin(const HostedPlugin&) = delete;
    HostedPlugin& operator=(const HostedPlugin&) = delete;

    AEffect& effect() noexcept { return *effect_; }
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);

    // Main thread, before resume: the rate (Hz) and the longest block (frames, above 0); the
    // host's output buffers are sized here.
    void setSampleRate(float rate);
    void setBlockSize(int frames);
    void resume();
    void suspend();

    void setParameter(int32_t index, float value);
    float getParameter(int32_t index);

    // The plug-in's texts (effGetParamName, effGetParamLabel, effGetParamDisplay,
    // effGetProgramName, effGetEffectName, effGetVendorString, effGetProductString) read
    // through a zeroed buffer of 256 bytes.
    std::string text(int32_t opcode, int32_t index = 0);
    int32_t canDo(const std::string& what);
    bool outputProperties(int32_t index, VstPinProperties& properties);

    // Double needs a plug-in that can render double precision; throws std::runtime_error if not.
    void setPrecision(Precision precision);
    Precision precision() const noexcept { return precision_; }

    // An event for the next render: frame `deltaFrames` of that block. False when the list is
    // full (eventCapacity) or the record is not 32 bytes long.
    bool queueEvent(const VstEvent& event);
    bool queueMidi(int32_t deltaFrames, uint8_t status, uint8_t data1, uint8_t data2);

    // Renders `frames` (1 .. block size) into the host's buffers: first the queued events
    // through effProcessEvents, then the render call of the chosen precision. While the time
    // info reports playing, its sample position moves on by `frames` afterwards.
    void process(int frames);
    // The same into the caller's buffers: outputCount() channels of at least `frames` doubles.
    void process(int frames, double* const* outputs);
    // Output channel `channel` of the last render, as doubles (a single-precision render is
    // widened after the call).
    const double* output(int channel) const { return outputs_.at(static_cast<std::size_t>(channel)); }
    double* const* outputs() noexcept { return outputs_.data(); }
    int outputCount() const noexcept { return static_cast<int>(outputs_.size()); }
    int blockSize() const noexcept { return blockFrames_; }
    float sampleRate() const noexcept { return sampleRate_; }

    // The host's transport, answered to audioMasterGetTime while answerTimeInfo is true (else
    // the answer is 0, a host without time info). Set the fields between render calls.
    VstTimeInfo& timeInfo() noexcept { return timeInfo_; }
    bool answerTimeInfo = true;
    // The answer to audioMasterGetCurrentProcessLevel (kVstProcessLevel*): 0, the host does not
    // say, unless set; an offline render sets kVstProcessLevelOffline.
    std::atomic<int32_t> processLevel{0};

    // What the plug-in asked of the host: how often each opcode (0..63), and the request mask
    // of its last audioMasterGetTime.
    int requestCount(int32_t opcode) const;
    // Called on the plug-in's thread each time it asks for the host's idle (audioMasterIdle),
    // as a host runs its idle pass there; empty for none.
    std::function<void()> onIdleRequest;
    int32_t lastTimeRequest() const noexcept { return lastTimeRequest_.load(std::memory_order_relaxed); }

    // The plug-in's parameter writes and gestures (audioMasterAutomate with its value,
    // audioMasterBeginEdit, audioMasterEndEdit), in order, while recordEdits is true. They come
    // from the thread that works the editor; read them there.
    struct Edit {
        int32_t opcode;
        int32_t index;
        float value;   // automate only; 0 for the gestures
    };
    bool recordEdits = false;
    const std::vector<Edit>& edits() const noexcept { return edits_; }
    void clearEdits() { edits_.clear(); }

private:
    static intptr_t hostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
    intptr_t answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
    void sendEvents();

    AEffect* effect_ = nullptr;
    bool resumed_ = false;
    Precision precision_ = Precision::Double;
    float sampleRate_ = 44100.0f;
    int blockFrames_ = 0;
    std::vector<double> doubleData_;
    std::vector<float> floatData_;
    std::vector<double*> outputs_;
    std::vector<float*> floatOutputs_;
    std::array<VstEvent, eventCapacity> events_{};
    VstEventsStorage<eventCapacity> eventList_{};
    int queued_ = 0;
    VstTimeInfo timeInfo_{};
    std::array<std::atomic<int>, 64> requests_{};
    std::atomic<int32_t> lastTimeRequest_{0};
    std::vector<Edit> edits_;
};

// How long the pre-roll runs: at least minBlocks blocks and at least minSeconds of wall-clock
// time, with a pause of pauseSeconds after each block once minBlocks are done. The interface
// has no load-complete signal, so the plug-in's loader is given the time and the render calls
// (one key swap per call at most) a host would give it.
struct PreRoll {
    int minBlocks = 400;
    double minSeconds = 2.0;
    double pauseSeconds = 0.001;
};

// Renders silent blocks of the plug-in's block size, discarded; returns how many.
int preRoll(HostedPlugin& plugin, const PreRoll& options = PreRoll());

// A host's audio thread: renders blocks of the plug-in's block size on a thread of its own until
// destroyed. Paced, one block per block's length of wall-clock time; else back to back.
// beforeBlock, when given, runs on that thread before each block with the block's number
// (automation, say). The plug-in must be resumed and outlive the thread.
class RenderThread {
public:
    using BeforeBlock = std::function<void(HostedPlugin&, long block)>;
    explicit RenderThread(HostedPlugin& plugin, bool paced = true, BeforeBlock beforeBlock = {});
    ~RenderThread();
    RenderThread(const RenderThread&) = delete;
    RenderThread& operator=(const RenderThread&) = delete;

    // Blocks rendered so far; any thread.
    long blocks() const noexcept { return blocks_.load(std::memory_order_acquire); }

private:
    void run(HostedPlugin& plugin, bool paced, const BeforeBlock& beforeBlock);

    std::atomic<bool> stop_{false};
    std::atomic<long> blocks_{0};
    std::thread thread_;
};

}  // namespace rdx::vsthost
