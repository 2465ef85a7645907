// What the Audio Unit wrapper adds to the plug-in it wraps. The built bundle plays
// render_bench's dense rhythm (Libi, variation 20, 120 BPM, humanize 0.1, every instrument on
// its own output pair) twice: through its Audio Unit, as a Mac host pulls it (the 8 stereo
// buses once per 512-frame time stamp into the host's own buffers, the copy path, with the
// host's tempo and transport callbacks), and as the bare VST 2 plug-in (processReplacing into
// 16 float buffers, the host's time info). Each case prints its real-time factor; the program
// prints the wrapper's overhead per frame count at the end. Both read the installed data folder.
#include "AuTarget.h"
#include "DenseRhythm.h"
#include "FileHelpers.h"
#include "KitProbe.h"
#include "MainPath.h"
#include "VstHost.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

constexpr int sampleRate = 44100;
constexpr int maxFrames = 512;
constexpr int outputCount = 16;

bool installedContent()
{
    static const bool installed = bn::checkFileReadable(getMainPath() + "/data/SetupData.xml");
    return installed;
}

void countFrames(benchmark::State& state, int frames)
{
    const double rendered = static_cast<double>(state.iterations()) * frames;
    state.SetItemsProcessed(static_cast<int64_t>(rendered));
    state.counters["realtime_factor"] = benchmark::Counter(rendered / sampleRate, benchmark::Counter::kIsRate);
}

// The bundle's Audio Unit, bus by bus into the host's buffers.
void BM_ThroughTheWrapper(benchmark::State& state)
{
    if (!installedContent()) {
        state.SkipWithError("no data folder installed: the bundle has no kit");
        return;
    }
    const int frames = static_cast<int>(state.range(0));
    rdx::render::AuTarget unit(RDX_VST_BUNDLE_DIR, rdx::vsthost::PreRoll{0, 0.0, 0.0}, false);
    unit.setSampleRate(sampleRate);
    unit.setBlockSize(maxFrames);
    unit.resume();
    for (const auto& [index, value] : densebench::denseRhythmSettings())
        unit.setParameter(index, value);
    rdx::render::HostTime time;
    time.tempoBpm = densebench::tempoBpm;
    unit.preRoll(0, time);
    unit.setParameter(kParamPlay, 1.0f);
    time.playing = true;
    for (auto _ : state) {
        unit.renderFloat(time, frames);
        time.samplePosition += frames;
        benchmark::DoNotOptimize(unit.output(outputCount - 1));
    }
    countFrames(state, frames);
}

// The bundle's plug-in through the VST 2 interface, single precision, into the host's buffers.
void BM_BarePlugIn(benchmark::State& state)
{
    if (!installedContent()) {
        state.SkipWithError("no data folder installed: the bundle has no kit");
        return;
    }
    const int frames = static_cast<int>(state.range(0));
    rdx::vsthost::PluginLibrary library(rdx::vsthost::builtPluginPath());
    rdx::vsthost::HostedPlugin plugin(library.entry());
    plugin.setPrecision(rdx::vsthost::Precision::Single);
    plugin.setSampleRate(static_cast<float>(sampleRate));
    plugin.setBlockSize(maxFrames);
    plugin.resume();
    for (const auto& [index, value] : densebench::denseRhythmSettings())
        plugin.setParameter(index, value);
    rdx::render::awaitKit({[&](int status, int velocity) {
                               plugin.queueMidi(0, static_cast<uint8_t>(status), rdx::render::probeKey, static_cast<uint8_t>(velocity));
                           },
                           [&] {
                               plugin.process(maxFrames);
                               for (int c = 0; c < outputCount; ++c) {
                                   const double* out = plugin.output(c);
                                   if (std::any_of(out, out + maxFrames, [](double v) { return v != 0.0; }))
                                       return true;
                               }
                               return false;
                           },
                           maxFrames, sampleRate, "the plug-in", nullptr});
    plugin.setParameter(kParamPlay, 1.0f);

    std::vector<float> data(outputCount * maxFrames);
    std::array<float*, outputCount> outputs{};
    for (int c = 0; c < outputCount; ++c)
        outputs[static_cast<std::size_t>(c)] = data.data() + c * maxFrames;
    AEffect& effect = plugin.effect();
    VstTimeInfo& info = plugin.timeInfo();
    info.sampleRate = sampleRate;
    info.tempoBpm = densebench::tempoBpm;
    info.samplePosition = 0.0;
    info.flags = rdx::vsthost::playingFlags | kVstTempoValid;
    for (auto _ : state) {
        effect.processReplacing(&effect, nullptr, outputs.data(), frames);
        info.samplePosition += frames;
        benchmark::DoNotOptimize(data.data());
    }
    countFrames(state, frames);
}

BENCHMARK(BM_BarePlugIn)->Arg(512)->MinTime(3.0);
BENCHMARK(BM_ThroughTheWrapper)->Arg(512)->MinTime(3.0);

// The console's lines, then the wrapper's cost over the bare plug-in's per frame count.
class OverheadReporter : public benchmark::ConsoleReporter {
public:
    OverheadReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0)
                continue;
            const std::string name = run.benchmark_name();
            const double cpuPerIteration = run.GetAdjustedCPUTime();
            // Without repetitions, each run; with them, the median.
            if (run.run_type == Run::RT_Iteration && run.repetitions > 1)
                continue;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            const auto slash = name.find('/');
            const std::string frames = name.substr(slash + 1, name.find_first_not_of("0123456789", slash + 1) - slash - 1);
            if (name.rfind("BM_BarePlugIn", 0) == 0)
                bare_[frames] = cpuPerIteration;
            else if (name.rfind("BM_ThroughTheWrapper", 0) == 0)
                wrapped_[frames] = cpuPerIteration;
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& [frames, bare] : bare_) {
            const auto wrapped = wrapped_.find(frames);
            if (wrapped == wrapped_.end() || bare <= 0.0)
                continue;
            std::printf("wrapper overhead at %s frames: %+.2f %% (bare %.1f us, wrapped %.1f us per slice)\n", frames.c_str(),
                        100.0 * (wrapped->second - bare) / bare, bare * 1e-3, wrapped->second * 1e-3);
        }
    }

private:
    std::map<std::string, double> bare_;
    std::map<std::string, double> wrapped_;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    OverheadReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
