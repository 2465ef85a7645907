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

// 16 output channels of `blockFrames` samples, one after the other.
struct Outputs {
    explicit Outputs(int blockFrames) : data(static_cast<std::size_t>(16 * blockFrames))
    {
        for (int c = 0; c < 16; ++c)
            pointers[static_cast<std::size_t>(c)] = data.data() + c * blockFrames;
    }
    std::vector<double> data;
    std::array<double*, 16> pointers{};
};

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
    Outputs out(blockFrames);
    const std::unique_ptr<PluginProcess> engine = playingEngine(out.pointers, blockFrames);
    engine->setRenderPath(plain ? PluginProcess::RenderPath::plain : PluginProcess::RenderPath::fast);
    std::int64_t frames = 0;
    for (auto _ : state) {
        engine->process(nullptr, out.pointers.data(), blockFrames, 0, 16);
        benchmark::DoNotOptimize(out.data.data());
        frames += blockFrames;
    }
    state.counters["voices"] = static_cast<double>(engine->getVoices().activeCount());
    state.counters["realtime_factor"] =
        benchmark::Counter(static_cast<double>(frames) / sampleRate, benchmark::Counter::kIsRate);
    state.counters["ns_per_frame"] = benchmark::Counter(static_cast<double>(frames) * 1e-9,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RenderDenseRhythm)->Args({512, 0})->Args({32, 0})->Args({512, 1})->Args({32, 1})->MinTime(3.0);

// The same render in blocks of 512 frames with a stream of MIDI input the engine does nothing
// with, handed over before each block as a host does: a pitch bend and a controller every 9
// frames, 114 messages a block. range(0): 0, no stream; 1, the controller is one no rule
// follows (modulation); 2, the V-Drums hi-hat pedal (controller 4), which the standard mapping
// played here does not follow. Such a stream should cost little beside the render.
void BM_RenderDenseRhythmWithIgnoredMidi(benchmark::State& state)
{
    constexpr int blockFrames = 512;
    constexpr int everyFrames = 9;
    const bool stream = state.range(0) != 0;
    const std::uint8_t controllerNumber = state.range(0) == 2 ? 4 : 1;
    Outputs out(blockFrames);
    const std::unique_ptr<PluginProcess> engine = playingEngine(out.pointers, blockFrames);
    std::int64_t frames = 0;
    std::int64_t messages = 0;
    for (auto _ : state) {
        if (stream) {
            // The stream's frames run on across blocks: frame frames + offset of the whole render.
            for (int offset = static_cast<int>((everyFrames - frames % everyFrames) % everyFrames); offset < blockFrames;
                 offset += everyFrames) {
                bn::MidiEvent bend;
                bend.frameOffset = offset;
                bend.midiData[0] = 0xE9;
                bend.midiData[1] = static_cast<std::uint8_t>(offset & 0x7F);
                bend.midiData[2] = 64;
                engine->dispatchMidiEvent(bend);
                bn::MidiEvent controller = bend;
                controller.midiData[0] = 0xB9;
                controller.midiData[1] = controllerNumber;
                engine->dispatchMidiEvent(controller);
                messages += 2;
            }
        }
        engine->process(nullptr, out.pointers.data(), blockFrames, 0, 16);
        benchmark::DoNotOptimize(out.data.data());
        frames += blockFrames;
    }
    state.counters["messages_per_block"] = static_cast<double>(messages) / static_cast<double>(state.iterations());
    state.counters["realtime_factor"] =
        benchmark::Counter(static_cast<double>(frames) / sampleRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderDenseRhythmWithIgnoredMidi)->Arg(0)->Arg(1)->Arg(2)->MinTime(3.0);

}  // namespace
