// Cost of mixing voices into the output buffers, per stereo voice-frame.
#include "VoicePool.h"

#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <vector>

namespace {

constexpr int blockFrames = 512;
constexpr std::int64_t sampleFrames = 441000; // 10 s at 44.1 kHz: no voice ends while measured

std::vector<bn::Int24> noiseSample()
{
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> dist(-8388608, 8388607);
    std::vector<bn::Int24> data(2 * sampleFrames);
    for (auto& s : data)
        s = bn::Int24::fromInt(dist(rng));
    return data;
}

// range(0): voices; range(1): 1 when they are fading (the per-frame level path).
void BM_MixVoices(benchmark::State& state)
{
    const int voices = static_cast<int>(state.range(0));
    const bool fading = state.range(1) != 0;
    static const std::vector<bn::Int24> sample = noiseSample();
    std::vector<double> buffers(16 * blockFrames);
    std::array<double*, 16> pointers{};
    for (int c = 0; c < 16; ++c)
        pointers[c] = buffers.data() + c * blockFrames;

    MixerSettings mixer;
    for (int i = 0; i < 8; ++i) {
        mixer.strips[i].volume = 0.75f;
        mixer.strips[i].outPair = i;
    }
    const float normalRate = 1.0f / (2.5f * 44100.0f);
    VoicePool pool(voices);
    auto startAll = [&] {
        for (int v = 0; v < voices; ++v) {
            VoiceStart s;
            s.note = 36 + v;
            s.velocity = 100;
            s.instrument = 1 + v % 8;
            s.level = 0.75f;
            s.data = sample.data();
            s.frameCount = sampleFrames;
            pool.start(s);
            if (fading)
                pool.releaseNote(36 + v, false, 1e-9f); // fades, but never ends while measured
        }
    };
    startAll();
    std::int64_t played = 0;
    for (auto _ : state) {
        pool.mix(pointers.data(), blockFrames, mixer, normalRate);
        benchmark::ClobberMemory();
        played += blockFrames;
        if (played + blockFrames > sampleFrames) {
            state.PauseTiming();
            pool.removeAll();
            startAll();
            played = 0;
            state.ResumeTiming();
        }
    }
    state.counters["per_voice_frame"] = benchmark::Counter(
        static_cast<double>(voices) * blockFrames,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MixVoices)->Args({1, 0})->Args({64, 0})->Args({64, 1});

// Voices that each stream their own sample from memory, as a dense render of long samples
// does: range(0) voices, each with a different 1 s sample (700 of them are 185 MB, far past
// the caches), holding, on the eight pairs.
constexpr int streamVoicesMost = 700;
constexpr std::int64_t streamFrames = 44100;

const std::vector<std::vector<bn::Int24>>& streamSamples()
{
    static const std::vector<std::vector<bn::Int24>> samples = [] {
        std::vector<std::vector<bn::Int24>> all(streamVoicesMost);
        std::uint32_t x = 12345;
        for (auto& sample : all) {
            sample.resize(2 * streamFrames);
            for (auto& s : sample) {
                x = x * 1664525u + 1013904223u;
                s = bn::Int24::fromInt(static_cast<std::int32_t>(x) >> 8);
            }
        }
        return all;
    }();
    return samples;
}

// The voices start at the same frame of their samples, so all of them read at the same place
// within their pages; `staggered` starts voice v (v x 1237) % 4096 frames into its data (the
// frames left are as many for every voice), as voices started at different times read.
void mixStreamingVoices(benchmark::State& state, bool staggered)
{
    constexpr std::int64_t staggerFrames = 4096;
    const int voices = static_cast<int>(state.range(0));
    const auto& samples = streamSamples();
    const std::int64_t frameCount = staggered ? streamFrames - staggerFrames : streamFrames;
    std::vector<double> buffers(16 * blockFrames);
    std::array<double*, 16> pointers{};
    for (int c = 0; c < 16; ++c)
        pointers[c] = buffers.data() + c * blockFrames;
    MixerSettings mixer;
    for (int i = 0; i < 8; ++i) {
        mixer.strips[i].volume = 0.75f;
        mixer.strips[i].outPair = i;
    }
    const float normalRate = 1.0f / (2.5f * 44100.0f);
    VoicePool pool(voices);
    auto startAll = [&] {
        for (int v = 0; v < voices; ++v) {
            VoiceStart s;
            s.note = 36 + v % 64;
            s.velocity = 100;
            s.instrument = 1 + v % 8;
            s.level = 0.75f;
            s.data = samples[static_cast<std::size_t>(v)].data() + (staggered ? v * 1237 % staggerFrames : 0);
            s.frameCount = frameCount;
            pool.start(s);
        }
    };
    startAll();
    std::int64_t played = 0;
    for (auto _ : state) {
        pool.mix(pointers.data(), blockFrames, mixer, normalRate);
        benchmark::ClobberMemory();
        played += blockFrames;
        if (played + blockFrames > frameCount) {
            state.PauseTiming();
            pool.removeAll();
            startAll();
            played = 0;
            state.ResumeTiming();
        }
    }
    state.counters["per_voice_frame"] = benchmark::Counter(
        static_cast<double>(voices) * blockFrames,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_MixStreamingVoices(benchmark::State& state)
{
    mixStreamingVoices(state, false);
}

void BM_MixStreamingVoicesStaggered(benchmark::State& state)
{
    mixStreamingVoices(state, true);
}
BENCHMARK(BM_MixStreamingVoices)->Arg(100)->Arg(300)->Arg(700);
BENCHMARK(BM_MixStreamingVoicesStaggered)->Arg(100)->Arg(300)->Arg(700);

} // namespace
