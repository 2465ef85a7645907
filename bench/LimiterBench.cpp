// Cost of the output limiters per limited pair-frame (one left and one right sample).
#include "OutputLimiters.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

namespace {

// Sixteen channels in one block, a cache line apart beyond a power of two as the engine lays
// out its internal buffers, or (pageApart) exactly `frames` apart, as a host may pass them.
void fillNoise(std::vector<double>& data, std::array<double*, 16>& pointers, int frames, bool pageApart)
{
    const int stride = pageApart ? frames : frames + 8;
    data.resize(static_cast<std::size_t>(stride) * 16);
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    for (auto& x : data)
        x = dist(rng);
    for (int c = 0; c < 16; ++c)
        pointers[c] = data.data() + static_cast<std::size_t>(c) * stride;
}

// All eight pairs as the render runs them, at the parameters' defaults. The buffers are
// limited again on every iteration; with make-up above 1 their level settles instead of
// decaying toward denormals. range(0): frames; range(1): 1 for buffers `frames` apart.
void BM_OutputLimiters(benchmark::State& state)
{
    const int frames = static_cast<int>(state.range(0));
    std::vector<double> data;
    std::array<double*, 16> pointers{};
    fillNoise(data, pointers, frames, state.range(1) != 0);
    bn::dsp::OutputLimiters limiters;
    for (auto _ : state) {
        limiters.run(pointers.data(), frames, true, 0.3, 0.4);
        benchmark::DoNotOptimize(pointers[0][frames - 1]);
        benchmark::ClobberMemory();
    }
    const double pairFrames = static_cast<double>(frames) * bn::dsp::OutputLimiters::pairCount;
    state.counters["per_pair_frame"] =
        benchmark::Counter(pairFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OutputLimiters)
    ->Args({64, 0})
    ->Args({512, 0})
    ->Args({512, 1})
    ->Args({1024, 0})
    ->Args({2048, 0})
    ->Args({4096, 0});

// The render's usual case: only some pairs sound (the others hold 0 and only move their gains),
// with buffers laid out as the engine's. range(0): frames; range(1): sounding pairs (the first
// ones). Counted per sounding pair-frame.
void BM_OutputLimitersSounding(benchmark::State& state)
{
    const int frames = static_cast<int>(state.range(0));
    const int sounding = static_cast<int>(state.range(1));
    std::vector<double> data;
    std::array<double*, 16> pointers{};
    fillNoise(data, pointers, frames, false);
    for (int c = 2 * sounding; c < 16; ++c)
        std::fill(pointers[c], pointers[c] + frames, 0.0);
    const unsigned pairs = (1u << sounding) - 1;
    bn::dsp::OutputLimiters limiters;
    for (auto _ : state) {
        limiters.run(pointers.data(), frames, true, 0.3, 0.4, pairs);
        benchmark::DoNotOptimize(pointers[0][frames - 1]);
        benchmark::ClobberMemory();
    }
    const double pairFrames = static_cast<double>(frames) * sounding;
    state.counters["per_pair_frame"] =
        benchmark::Counter(pairFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OutputLimitersSounding)->Args({512, 1})->Args({512, 2})->Args({512, 3});

} // namespace
