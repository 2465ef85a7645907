// An offline render with the kit's parameters automated. The built bundle, told by its host that
// it renders offline, plays render_bench's dense rhythm from the installed data folder in blocks
// of 512 frames: range(0) 0, as it is; 1, with "Instrument" and then "Natural / Processed" sent
// again before every block at the values they hold, as a host with automation on them does.
// Offline the plug-in waits for a kit being loaded, so a re-sent kit that started the load again
// would cost a loader round trip per block: the two should render at about the same pace.
// Wall-clock time, as the round trip is waited for on another thread: realtime_factor is seconds
// of audio per second.
#include "DenseRhythm.h"
#include "FileHelpers.h"
#include "MainPath.h"
#include "VstHost.h"
#include "VstOpcodes.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int sampleRate = 44100;
constexpr int blockFrames = 512;

void BM_OfflineRenderWithTheKitReSent(benchmark::State& state)
{
    if (!bn::checkFileReadable(getMainPath() + "/data/SetupData.xml")) {
        state.SkipWithError("no data folder installed: the bundle has no kit");
        return;
    }
    const bool reSent = state.range(0) != 0;
    rdx::vsthost::PluginLibrary library(rdx::vsthost::builtPluginPath());
    rdx::vsthost::HostedPlugin plugin(library.entry());
    plugin.processLevel.store(kVstProcessLevelOffline);
    plugin.setSampleRate(static_cast<float>(sampleRate));
    plugin.setBlockSize(blockFrames);
    plugin.resume();
    for (const auto& [index, value] : densebench::denseRhythmSettings())
        plugin.setParameter(index, value);
    plugin.process(blockFrames);   // offline: waits for the kit
    plugin.setParameter(kParamPlay, 1.0f);
    const float instrument = plugin.getParameter(kParamInstrument);
    const float naturalProcessed = plugin.getParameter(kParamNaturalProcessed);
    for (auto _ : state) {
        if (reSent) {
            plugin.setParameter(kParamInstrument, instrument);
            plugin.setParameter(kParamNaturalProcessed, naturalProcessed);
        }
        plugin.process(blockFrames);
        benchmark::DoNotOptimize(plugin.output(0));
    }
    state.counters["realtime_factor"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * blockFrames / sampleRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OfflineRenderWithTheKitReSent)->Arg(0)->Arg(1)->UseRealTime()->MinTime(3.0);

} // namespace
