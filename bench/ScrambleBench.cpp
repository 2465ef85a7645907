// Unscrambling a sample file's worth of data: the serial key stream of the file format (the
// reference), the lane-parallel one, and the repeated period the loader uses, side by side, in
// bytes per second.
#include "Scramble.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr std::size_t dataBytes = 8 << 20;
const char* const path = "/samples/Kick Natural Soft.wav-L";

template <void (*Unscramble)(unsigned char*, std::size_t, const std::string&) noexcept>
void unscrambleBench(benchmark::State& state)
{
    std::vector<unsigned char> data(dataBytes, 0x5A);
    const std::string key(path);
    for (auto _ : state) {
        Unscramble(data.data(), data.size(), key);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(dataBytes));
}

void UnscramblePlain(benchmark::State& state) { unscrambleBench<bn::unscramblePlain>(state); }
void UnscrambleLanes(benchmark::State& state) { unscrambleBench<bn::unscrambleLanes>(state); }
void UnscramblePeriod(benchmark::State& state) { unscrambleBench<bn::unscramble>(state); }

} // namespace

BENCHMARK(UnscramblePlain)->Unit(benchmark::kMillisecond);
BENCHMARK(UnscrambleLanes)->Unit(benchmark::kMillisecond);
BENCHMARK(UnscramblePeriod)->Unit(benchmark::kMillisecond);
