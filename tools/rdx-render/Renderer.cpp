#include "Renderer.h"

#include "OutputFiles.h"
#include "PluginAudioData.h"
#include "RhythmInfo.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>
#include <thread>

#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace rdx::render {

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// How far before a bar end a fill is asked for: inside the sequencer's last quarter second of
// the bar, so that the fill waits for the bar end rather than starting at once.
constexpr double fillLeadSeconds = 0.125;

// Blocks rendered ahead of the one being written: enough to ride over a block that takes the
// renderer longer than most, and for the finisher (the faster of the two) to sleep until half of
// them wait, few enough that the slots stay in the processors' shared cache (a slot holds at most
// 64 KB).
constexpr int splitDepth = 32;

// Whether this process may run on two processors or more at once.
bool twoProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return ::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) >= 2;
}

// A count that one thread moves on and one other thread waits on. The waiter looks again and
// again for a while (the other thread moves it every few microseconds), then sleeps until the
// count reaches what it asked for. The looks take no pause instruction: in a virtual machine a
// loop of pauses may hand the processor back to the host, which then runs something else for a
// while. The sleep is a futex on a word of its own, with no lock: the mover makes a system call
// only to wake a waiter that sleeps and whose mark it has reached, and the waiter only to sleep.
class Count {
public:
    static constexpr std::uint64_t closed = std::uint64_t(1) << 63;  // no more moves to come

    std::uint64_t load() const { return value_.load(std::memory_order_acquire); }

    void store(std::uint64_t value)
    {
        // Sequentially consistent with the waiter's mark and look below: either it sees the value
        // or this sees it asleep (and the mark it set before) and wakes it.
        value_.store(value);
        if (asleep_.load() != 0 && value >= wakeAt_.load()) {
            asleep_.store(0);
            futex(FUTEX_WAKE_PRIVATE);
        }
    }

    // Returns once the count reaches `at` (or is closed) after the looks, or once it reaches
    // `sleepUntil` (at least `at`) asleep.
    void waitFor(std::uint64_t at, std::uint64_t sleepUntil)
    {
        constexpr int looks = 20000;
        for (int n = 0; n < looks; ++n)
            if (load() >= at)
                return;
        wakeAt_.store(sleepUntil);
        while (value_.load() < sleepUntil) {
            asleep_.store(1);
            if (value_.load() >= sleepUntil)
                break;
            // Returns at once when the mover has cleared the word since; an interruption or a
            // spurious return goes round the loop.
            futex(FUTEX_WAIT_PRIVATE);
        }
        asleep_.store(0);
    }

private:
    // The futex calls work on the atomic's own storage, a plain int on this platform.
    static_assert(sizeof(std::atomic<int>) == sizeof(int), "the futex needs a plain int");

    void futex(int operation)
    {
        // Waits while the word still reads 1; wakes the one waiter.
        ::syscall(SYS_futex, reinterpret_cast<int*>(&asleep_), operation, 1, nullptr, nullptr, 0);
    }

    std::atomic<std::uint64_t> value_{0};
    std::atomic<std::uint64_t> wakeAt_{0};
    std::atomic<int> asleep_{0};   // 1 while the waiter sleeps or is about to
};

// The second thread of a split render: finishes each block and writes it, in order, while the
// rendering thread renders the next ones. The rendering thread renders into its own buffers,
// which stay in its caches, and copies only the pairs that may hold signal into a free slot;
// the other pairs of a free slot hold +0 (this thread clears what it was handed once written).
class Finisher {
public:
    Finisher(RenderTarget& target, OutputFiles& output, int blockFrames, std::int64_t total, const ProgressFn& progress,
             const BlockFn& observe)
        : target_(target), output_(output), total_(total), progress_(progress), observe_(observe)
    {
        for (Slot& slot : slots_)
            for (int c = 0; c < engineOutputCount; ++c) {
                slot.buffers[c].assign(static_cast<std::size_t>(blockFrames), 0.0);
                slot.outputs[c] = slot.buffers[c].data();
            }
        thread_ = std::thread(&Finisher::run, this);
    }

    ~Finisher()
    {
        if (thread_.joinable()) {
            handedOver_.store(handedOver_.load() | Count::closed);
            thread_.join();
        }
    }

    Finisher(const Finisher&) = delete;
    Finisher& operator=(const Finisher&) = delete;

    // Rendering thread: hands over the block of `frames` just rendered into `outputs`, of which
    // only `pairs` may hold signal, once a slot is free. False once writing failed (finish tells
    // why).
    bool handOver(const double* const* outputs, int frames, unsigned pairs)
    {
        const std::uint64_t next = handedOver_.load();
        if (next >= splitDepth)
            written_.waitFor(next - splitDepth + 1, next - splitDepth + 1);
        if (failed_.load(std::memory_order_acquire))
            return false;
        Slot& slot = slots_[next % splitDepth];
        for (int c = 0; c < engineOutputCount; ++c)
            if (pairs & (1u << (c / 2)))
                std::copy(outputs[c], outputs[c] + frames, slot.outputs[c]);
        slot.frames = frames;
        slot.pairs = pairs;
        handedOver_.store(next + 1);
        return true;
    }

    // Rendering thread: waits until every block handed over is written; rethrows the error that
    // stopped the writing.
    void finish()
    {
        handedOver_.store(handedOver_.load() | Count::closed);
        thread_.join();
        if (error_)
            std::rethrow_exception(error_);
    }

private:
    struct Slot {
        std::array<std::vector<double>, engineOutputCount> buffers;
        std::array<double*, engineOutputCount> outputs{};
        int frames = 0;
        unsigned pairs = 0;
    };

    void run()
    {
        std::int64_t done = 0;
        for (std::uint64_t block = 0;; ++block) {
            // Asleep, it waits for half the slots at once: each wake-up costs the rendering thread
            // a system call, and an interrupt to this thread's processor.
            handedOver_.waitFor(block + 1, block + splitDepth / 2);
            if ((handedOver_.load() & ~Count::closed) <= block)
                return;
            Slot& slot = slots_[block % splitDepth];
            // After a failure the blocks are only counted, so that the rendering thread never waits
            // for a slot.
            if (!error_) {
                try {
                    claim(slot);
                    target_.finishRender(slot.outputs.data());
                    output_.write(slot.outputs.data(), slot.frames, slot.pairs);
                    if (observe_)
                        observe_(slot.outputs.data(), slot.frames);
                    done += slot.frames;
                    if (progress_)
                        progress_(static_cast<std::uint64_t>(done), static_cast<std::uint64_t>(total_));
                } catch (...) {
                    error_ = std::current_exception();
                    failed_.store(true, std::memory_order_release);
                }
            }
            for (int c = 0; c < engineOutputCount; ++c)
                if (slot.pairs & (1u << (c / 2)))
                    std::fill(slot.outputs[c], slot.outputs[c] + slot.frames, 0.0);
            written_.store(block + 1);
        }
    }

    // Asks for every cache line of the slot's pairs at once (they come from the rendering
    // thread's processor): the limiters' gain chain would otherwise wait for them one by one.
    static void claim(const Slot& slot)
    {
        constexpr int lineSamples = 64 / sizeof(double);
        for (int c = 0; c < engineOutputCount; ++c)
            if (slot.pairs & (1u << (c / 2)))
                for (int n = 0; n < slot.frames; n += lineSamples)
                    __builtin_prefetch(slot.outputs[c] + n, 1);
    }

    RenderTarget& target_;
    OutputFiles& output_;
    std::int64_t total_;
    const ProgressFn& progress_;
    const BlockFn& observe_;
    std::array<Slot, splitDepth> slots_;
    Count handedOver_;                 // blocks rendered; moved by the rendering thread
    Count written_;                    // blocks written; moved by this thread
    std::atomic<bool> failed_{false};
    std::exception_ptr error_;         // this thread's until joined
    std::thread thread_;
};

}  // namespace

Renderer::Renderer(const RenderPlan& plan, RenderTarget& target, Pipeline pipeline)
    : plan_(plan), target_(target), pipeline_(pipeline)
{
}

void Renderer::sendSettings()
{
    constexpr int drumSets = kKitCount / 2;
    target_.setSampleRate(plan_.sampleRate);
    target_.setBlockSize(plan_.blockFrames);
    target_.resume();
    target_.setParameter(kParamInstrument, normalised(plan_.kitRow % drumSets, 0, drumSets - 1));
    target_.setParameter(kParamNaturalProcessed, plan_.kitRow >= drumSets ? 1.0f : 0.0f);
    if (plan_.rhythmRow >= 0) {
        target_.setParameter(kParamRhythm, normalised(plan_.rhythmRow, 0, kRhythmCount - 1));
        target_.setParameter(kParamSubRhythm, normalised(plan_.variation, 0, 23));
        target_.setParameter(kParamSubAttack, normalised(plan_.fill, 0, 23));
    }
    target_.setParameter(kParamHumanize, normalised(plan_.humanize, 0, 100));
    target_.setParameter(kParamInternalBpm, plan_.hostClock ? 0.0f : 1.0f);
    target_.setParameter(kParamBpm, normalised(plan_.bpm, 20, 320));
    target_.setParameter(kParamMapping, normalised(plan_.mapping, 0, 1));
}

std::vector<Renderer::Cue> Renderer::makeCues() const
{
    std::vector<Cue> cues;
    for (int bar : plan_.accentBars)
        cues.push_back({plan_.barStartFrame(bar), kParamAccent});
    const auto lead = static_cast<std::int64_t>(std::llround(fillLeadSeconds * plan_.sampleRate));
    for (int bar : plan_.fillBars) {
        if (bar == 0) {
            cues.push_back({0, kParamFill});  // with "Play": the fill starts at beat 0
            continue;
        }
        // Asked for in a block that starts in the bar's last quarter second and ends a frame
        // before the bar end: the sequencer lets the fill wait, and the block that reaches the
        // bar end starts it on the bar line. (Asked for in the block that reaches the bar end, it
        // would wait a whole bar.)
        const std::int64_t barEnd = plan_.barStartFrame(bar);
        cues.push_back({std::max<std::int64_t>(0, barEnd - lead), kParamFill});
        cues.push_back({std::max<std::int64_t>(0, barEnd - 1), -1});
    }
    std::stable_sort(cues.begin(), cues.end(), [](const Cue& a, const Cue& b) { return a.frame < b.frame; });
    return cues;
}

RenderReport Renderer::run(OutputFiles& output, const ProgressFn& progress, const BlockFn& observe)
{
    RenderReport report;
    sendSettings();

    HostTime time;
    time.tempoBpm = plan_.bpm;
    const Clock::time_point preRollStart = Clock::now();
    report.preRollBlocks = target_.preRoll(plan_.kitRow, time);
    report.preRollSeconds = secondsSince(preRollStart);

    std::array<std::vector<double>, engineOutputCount> buffers;
    std::array<double*, engineOutputCount> outputs{};
    for (int c = 0; c < engineOutputCount; ++c) {
        buffers[c].assign(static_cast<std::size_t>(plan_.blockFrames), 0.0);
        outputs[c] = buffers[c].data();
    }
    const std::vector<Cue> cues = makeCues();
    std::size_t nextCue = 0;
    std::size_t nextMidi = 0;
    std::vector<BlockMidi> blockMidi;
    blockMidi.reserve(midiPerBlock);

    if (plan_.rhythmRow >= 0)
        target_.setParameter(kParamPlay, 1.0f);
    time.playing = plan_.hostClock;

    const Clock::time_point renderStart = Clock::now();
    const std::int64_t total = plan_.totalFrames;
    std::unique_ptr<Finisher> finisher;
    // The target keeps one call more than the slots: the next block renders before it waits for one.
    if (pipeline_ == Pipeline::twoThreads && twoProcessors() && target_.splitRenders(splitDepth + 1))
        finisher = std::make_unique<Finisher>(target_, output, plan_.blockFrames, total, progress, observe);
    report.twoThreads = finisher != nullptr;
    std::int64_t start = 0;
    while (start < total) {
        for (; nextCue < cues.size() && cues[nextCue].frame <= start; ++nextCue)
            if (cues[nextCue].parameter >= 0)
                target_.setParameter(cues[nextCue].parameter, 1.0f);
        std::int64_t end = std::min<std::int64_t>(start + plan_.blockFrames, total);
        if (nextCue < cues.size())
            end = std::min(end, cues[nextCue].frame);

        blockMidi.clear();
        std::size_t m = nextMidi;
        for (; m < plan_.midi.size() && plan_.midi[m].frame < end; ++m) {
            if (static_cast<int>(blockMidi.size()) == midiPerBlock) {
                if (plan_.midi[m].frame > start) {
                    end = plan_.midi[m].frame;  // the rest go with the next block
                    break;
                }
                ++report.droppedMidi;  // more on one frame than a host hands over
                continue;
            }
            const TimedMidi& e = plan_.midi[m];
            blockMidi.push_back({static_cast<int>(e.frame - start), e.status, e.data1, e.data2});
        }
        nextMidi = m;

        const int frames = static_cast<int>(end - start);
        time.samplePosition = static_cast<double>(start);
        ++report.renderCalls;
        target_.render(blockMidi, time, outputs.data(), frames);
        if (finisher) {
            if (!finisher->handOver(outputs.data(), frames, target_.unfinishedPairs()))
                break;  // writing failed: finish says why
            start = end;
            continue;
        }
        output.write(outputs.data(), frames);
        if (observe)
            observe(outputs.data(), frames);
        start = end;
        if (progress)
            progress(static_cast<std::uint64_t>(start), static_cast<std::uint64_t>(total));
    }
    if (finisher)
        finisher->finish();
    report.renderSeconds = secondsSince(renderStart);
    report.frames = static_cast<std::uint64_t>(total);
    return report;
}

}  // namespace rdx::render
