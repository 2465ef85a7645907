/*
 * Runs the engine in-process as a render target. The constructor can point the main path at a data
 * folder, then creates the engine and turns its start-up failures into std::runtime_error. render
 * feeds MIDI, host time and one process call. After splitRenders, each block's handed-out limiter
 * stage is kept in a ring of `depth` slots, filled through rendered_ and applied later by
 * finishRender through finished_ in the same order. preRoll renders silent blocks until loading
 * stops, then checks that every active key slot matches the kit.
 */
#include "EngineTarget.h"

#include "KitProbe.h"

#include "DataLoad.h"
#include "MainPath.h"
#include "PluginProcess.h"
#include "RhythmInfo.h"

#include <array>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace rdx::render {

EngineTarget::EngineTarget(const std::string& dataFolder, double loadTimeoutSeconds)
    : loadTimeoutSeconds_(loadTimeoutSeconds)
{
    // An empty folder keeps the default path; the override comes before the engine is created.
    if (!dataFolder.empty())
        bn::overrideMainPath(dataFolder);
    try {
        engine_ = std::make_shared<PluginProcess>();
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("the engine cannot start: ") + e.what());
    } catch (int code) {
        throw std::runtime_error("the engine cannot start: a rhythm file is malformed (reader code " +
                                 std::to_string(code) + ")");
    }
}

EngineTarget::~EngineTarget() = default;

void EngineTarget::setSampleRate(int rate)
{
    engine_->setSampleRate(static_cast<float>(rate));
}

void EngineTarget::setBlockSize(int frames)
{
    blockFrames_ = frames;
    engine_->setBlockSize(frames);
}

void EngineTarget::setParameter(int index, float normalised)
{
    engine_->setPadValue(index, normalised);
}

void EngineTarget::render(const std::vector<BlockMidi>& midi, const HostTime& time, double* const* outputs, int frames)
{
    for (const BlockMidi& m : midi) {
        bn::MidiEvent event;
        event.frameOffset = m.frameOffset;
        event.midiData[0] = m.status;
        event.midiData[1] = m.data1;
        event.midiData[2] = m.data2;
        engine_->dispatchMidiEvent(event);
    }
    engine_->setHostTime(time.tempoBpm, time.playing, time.samplePosition);
    engine_->process(nullptr, const_cast<double**>(outputs), frames, 0, engineOutputCount);
    if (!stages_.empty()) {
        // The slot is cleared first, so a block with no handed-out stage leaves an empty slot
        // rather than an older stage.
        std::optional<PluginProcess::LimiterStage>& stage = stages_[rendered_++ % stages_.size()];
        stage.reset();
        if (const PluginProcess::LimiterStage* handedOut = engine_->handedOutStage())
            stage = *handedOut;
    }
}

// Without a depth of at least 1 and the engine's consent, no ring is made and render runs whole.
// With depth 2, renders 0 and 1 fill slots 0 and 1; render 2 overwrites slot 0, so finishRender
// must have taken block 0 first.
bool EngineTarget::splitRenders(int depth)
{
    if (depth < 1 || !engine_->handOutLimiterStage(true))
        return false;
    stages_.assign(static_cast<std::size_t>(depth), std::nullopt);
    rendered_ = 0;
    finished_ = 0;
    return true;
}

unsigned EngineTarget::unfinishedPairs() const
{
    // With no split, no render yet, or an empty slot, every pair counts as unfinished; otherwise
    // the latest slot is read: after 5 renders with depth 2, slot 0.
    if (stages_.empty() || rendered_ == 0)
        return allOutputPairs;
    const std::optional<PluginProcess::LimiterStage>& stage = stages_[(rendered_ - 1) % stages_.size()];
    // The fast render writes +0 into the pairs no voice reached, and their limiters leave them.
    return stage ? stage->soundingPairs : allOutputPairs;
}

void EngineTarget::finishRender(double* const* outputs)
{
    // Does nothing without a split; otherwise it takes the slots in the order render filled them.
    if (stages_.empty())
        return;
    const std::optional<PluginProcess::LimiterStage>& stage = stages_[finished_++ % stages_.size()];
    if (stage)
        engine_->runLimiterStage(*stage, outputs);
}

bool EngineTarget::kitInPlace(const std::string& kitName) const
{
    bn::DataLoad& loader = *engine_->getDataLoad();
    // Between render calls with no key named, the loader touches no slot of "active": the next
    // key it swaps waits for this thread's next render call.
    if (loader.loadingKey().load(std::memory_order_acquire) != -1)
        return false;
    const bn::SetupDataLocal& content = *loader.getSdlRef();
    // Every key slot of "active" must equal the kit's own.
    for (int key = 0; key < bn::keySlotCount; ++key)
        if (content.getKey("active", key) != content.getKey(kitName, key))
            return false;
    return true;
}

int EngineTarget::preRoll(int kitRow, const HostTime& stopped)
{
    using Clock = std::chrono::steady_clock;
    const std::string& kitName = g_kitInfo[static_cast<std::size_t>(kitRow)];
    std::array<std::vector<double>, engineOutputCount> buffers;
    std::array<double*, engineOutputCount> outputs{};
    for (int c = 0; c < engineOutputCount; ++c) {
        buffers[c].assign(static_cast<std::size_t>(blockFrames_), 0.0);
        outputs[c] = buffers[c].data();
    }
    const auto start = Clock::now();
    const std::vector<BlockMidi> none;
    int blocks = 0;
    // At least one block: the engine asks for its first kit in its first render call at the latest.
    do {
        render(none, stopped, outputs.data(), blockFrames_);
        ++blocks;
        // The timeout is checked after each block, so even a zero timeout renders one block; the
        // message truncates the seconds to a whole number.
        if (std::chrono::duration<double>(Clock::now() - start).count() > loadTimeoutSeconds_)
            throw std::runtime_error("the kit \"" + kitName + "\" did not load within " +
                                     std::to_string(static_cast<int>(loadTimeoutSeconds_)) + " s");
        // Sleeps between blocks only while loading continues, giving the loader's thread time to
        // work.
        if (engine_->isKitLoading())
            std::this_thread::sleep_for(loaderTurn);
    } while (engine_->isKitLoading());
    if (!kitInPlace(kitName))
        throw std::runtime_error(kitNotLoaded(kitName));
    return blocks;
}

}  // namespace rdx::render
