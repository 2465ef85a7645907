// The engine's render cost as a real-time factor: seconds of audio rendered per second of CPU
// time on the benchmark's one thread (the loader thread sleeps once the kit is in). A dense
// rhythm (Libi, variation 20: the most notes in any stretch of the generated rhythms) plays at
// 120 BPM with each instrument on its own output pair, so that all 16 outputs and all eight
// limiters work, in blocks of 512 frames at 44.1 kHz (and of 32 frames, for what a small block
// costs per frame: ns_per_frame).
#include "DenseRhythm.h"
#include "MainPath.h"
#include "PluginProcess.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

constexpr float sampleRate = 44100.0f;

std::unique_ptr<PluginProcess> playingEngine(std::array<double*, 16>& outputs, int blockFrames)
{
    bn::overrideMainPath(RDX_RENDER_BENCH_CONTENT);
    auto engine = std::make_unique<PluginProcess>();
    engine->setSampleRate(sampleRate);
    engine->setBlockSize(blockFrames);
    for (const auto& [index, value] : densebench::denseRhythmSettings())
        engine->setPadValue(index, value);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    do {
        engine->process(nullptr, outputs.data(), blockFrames, 0, 16);
        if (std::chrono::steady_clock::now() > giveUp)
            throw std::runtime_error("the kit did not load within 60 s");
    } while (engine->isKitLoading());
    engine->setPadValue(kParamPlay, 1.0f);
    return engine;
}

// range(0): frames per block; range(1): 1 renders through the plain reference path.
void BM_RenderDenseRhythm(benchmark::State& state)
{
    const int blockFrames = static_cast<int>(state.range(0));
    const bool plain = state.range(1) != 0;
    std::vector<double> data(16 * blockFrames);
    std::array<double*, 16> outputs{};
    for (int c = 0; c < 16; ++c)
        outputs[c] = data.data() + c * blockFrames;
    const std::unique_ptr<PluginProcess> engine = playingEngine(outputs, blockFrames);
    engine->setRenderPath(plain ? PluginProcess::RenderPath::plain : PluginProcess::RenderPath::fast);
    std::int64_t frames = 0;
    for (auto _ : state) {
        engine->process(nullptr, outputs.data(), blockFrames, 0, 16);
        benchmark::DoNotOptimize(data.data());
        frames += blockFrames;
    }
    state.counters["voices"] = static_cast<double>(engine->getVoices().activeCount());
    state.counters["realtime_factor"] =
        benchmark::Counter(static_cast<double>(frames) / sampleRate, benchmark::Counter::kIsRate);
    state.counters["ns_per_frame"] = benchmark::Counter(static_cast<double>(frames) * 1e-9,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RenderDenseRhythm)->Args({512, 0})->Args({32, 0})->Args({512, 1})->Args({32, 1})->MinTime(3.0);

}  // namespace
