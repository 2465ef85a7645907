// Unscrambling a sample file's worth of data: the serial key stream of the file format (the
// reference), the lane-parallel one, and the repeated period the loader uses, side by side, in
// bytes per second.
#include "Scramble.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr std::size_t dataBytes = 8 << 20;
const char* const path = "/samples/Kick Natural Soft.wav-L";

// A sample file's scrambled bytes: a sixth of 2 s of 24-bit audio at 44100 Hz.
constexpr std::size_t fileBytes = 3 * 88200 / 6;

// Unscrambles `bytes` at a time, over dataBytes in all.
template <void (*Unscramble)(unsigned char*, std::size_t, const std::string&) noexcept>
void unscrambleBench(benchmark::State& state, std::size_t bytes)
{
    std::vector<unsigned char> data(dataBytes, 0x5A);
    const std::string key(path);
    for (auto _ : state) {
        for (std::size_t start = 0; start + bytes <= data.size(); start += bytes)
            Unscramble(data.data() + start, bytes, key);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(dataBytes / bytes * bytes));
}

void UnscramblePlain(benchmark::State& state) { unscrambleBench<bn::unscramblePlain>(state, dataBytes); }
void UnscrambleLanes(benchmark::State& state) { unscrambleBench<bn::unscrambleLanes>(state, dataBytes); }
void UnscramblePeriod(benchmark::State& state) { unscrambleBench<bn::unscramble>(state, dataBytes); }
// File by file, as the loader calls it: the key period is computed once per file.
void UnscramblePeriodPerFile(benchmark::State& state) { unscrambleBench<bn::unscramble>(state, fileBytes); }

} // namespace

BENCHMARK(UnscramblePlain)->Unit(benchmark::kMillisecond);
BENCHMARK(UnscrambleLanes)->Unit(benchmark::kMillisecond);
BENCHMARK(UnscramblePeriod)->Unit(benchmark::kMillisecond);
BENCHMARK(UnscramblePeriodPerFile)->Unit(benchmark::kMillisecond);
