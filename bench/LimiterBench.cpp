// Cost of the output limiters per limited pair-frame (one left and one right sample).
#include "OutputLimiters.h"

#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <vector>

namespace {

// Sixteen channels in one block, a cache line apart beyond a power of two, as the engine
// lays out its internal buffers.
void fillNoise(std::vector<double>& data, std::array<double*, 16>& pointers, int frames)
{
    const int stride = frames + 8;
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
// decaying toward denormals.
void BM_OutputLimiters(benchmark::State& state)
{
    const int frames = static_cast<int>(state.range(0));
    std::vector<double> data;
    std::array<double*, 16> pointers{};
    fillNoise(data, pointers, frames);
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
BENCHMARK(BM_OutputLimiters)->Arg(64)->Arg(512)->Arg(1024)->Arg(2048)->Arg(4096);

} // namespace
