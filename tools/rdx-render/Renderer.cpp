#include "Renderer.h"

#include "OutputFiles.h"
#include "PluginAudioData.h"
#include "RhythmInfo.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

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

}  // namespace

Renderer::Renderer(const RenderPlan& plan, RenderTarget& target) : plan_(plan), target_(target) {}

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
        target_.render(blockMidi, time, outputs.data(), frames);
        output.write(outputs.data(), frames);
        if (observe)
            observe(outputs.data(), frames);
        ++report.renderCalls;
        start = end;
        if (progress)
            progress(static_cast<std::uint64_t>(start), static_cast<std::uint64_t>(total));
    }
    report.renderSeconds = secondsSince(renderStart);
    report.frames = static_cast<std::uint64_t>(total);
    return report;
}

}  // namespace rdx::render
