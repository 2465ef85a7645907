// A kit swap's cost per MB of sample data, against merely reading the same files.
//
// Two kits of 48 keys, one stereo sample of 2 s per key (scrambled 24-bit WAV pairs at
// 44100 Hz), no file shared. Each iteration swaps the loaded kit for the other one through the
// loader thread, with a stand-in audio thread serving the handshake as fast as it comes; bytes
// are those of the kit's files. PlainRead reads the same files into memory and does nothing else.
// Everything is in the page cache: the swap's own work (unscrambling, copying or resampling,
// the handshake, freeing the old kit) is what is measured.
//
// KitChangePaced is what a user feels in a host that renders in real time: the stand-in audio
// thread serves the handshake once per block period (512 or 2048 frames at 44100 Hz), and the
// time runs from the request to the moment the whole new kit is in place.
#include "DataLoad.h"
#include "MainPath.h"
#include "Thread.h"
#include "WavWriter.h"

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int keyCount = 48;
constexpr int firstKey = 36;
constexpr int fileFrames = 88200;   // 2 s at 44100 Hz
constexpr int fileRate = 44100;

// The data folder, written once per process; removed at exit.
class BenchKits {
public:
    BenchKits()
        : root_(std::filesystem::temp_directory_path() / ("rdx-kitswap-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(root_ / "data");
        std::filesystem::create_directories(root_ / "samples");
        std::string xml = "<SetupData>\n<VelocityGroup><Name>Full</Name><Velocity><start>1</start><end>127</end>"
                          "</Velocity></VelocityGroup>\n";
        std::string maps;
        for (const char* kit : {"A", "B"}) {
            std::string instrument = std::string("<Instrument><Name>I") + kit + "</Name><Showname>I</Showname><Type>1</Type>";
            maps += std::string("<Map><Name>") + kit + "</Name>";
            for (int key = firstKey; key < firstKey + keyCount; ++key) {
                const std::string name = kit + std::to_string(key);
                const std::string file = name + ".wav";
                writeSample(file, key);
                xml += "<Sample><Name>" + name + "</Name><Channel><Name>Dry</Name><Filename>" + file +
                       "</Filename></Channel></Sample>\n<Layer><Name>" + name + "</Name><Sample>" + name +
                       "</Sample></Layer>\n<Part><Name>" + name + "</Name><Showname>P</Showname><VelocityGroup>Full"
                       "</VelocityGroup><Layer>" + name + "</Layer></Part>\n";
                instrument += "<Part>" + name + "</Part>";
                maps += "<Key><Number>" + std::to_string(key) + "</Number><Part><Name>" + name +
                        "</Name><VelStart>1</VelStart><VelEnd>127</VelEnd></Part></Key>";
            }
            xml += instrument + "</Instrument>\n<Kit><Name>" + kit + "</Name><Instrument>I" + kit + "</Instrument></Kit>\n";
            maps += "</Map>\n";
        }
        std::ofstream(root_ / "data" / "SetupData.xml") << xml << maps << "</SetupData>\n";
        bn::overrideMainPath(root_.string());
    }
    ~BenchKits() { std::filesystem::remove_all(root_); }

    std::string xmlPath() const { return (root_ / "data" / "SetupData.xml").string(); }
    std::vector<std::string> files(const char* kit) const
    {
        std::vector<std::string> paths;
        for (int key = firstKey; key < firstKey + keyCount; ++key)
            for (const char* side : {"-L", "-R"})
                paths.push_back((root_ / "samples" / (kit + std::to_string(key) + ".wav" + side)).string());
        return paths;
    }
    // Sample data bytes of one kit: 2 files of 3 bytes per frame per key.
    static int64_t kitBytes() { return int64_t{keyCount} * 2 * 3 * fileFrames; }

private:
    void writeSample(const std::string& file, int seed) const
    {
        std::vector<int32_t> left(fileFrames);
        std::vector<int32_t> right(fileFrames);
        uint32_t x = static_cast<uint32_t>(seed) * 2654435761u + 1;
        for (int n = 0; n < fileFrames; ++n) {
            x = x * 1664525u + 1013904223u;
            left[n] = static_cast<int32_t>(x >> 8) - (1 << 23);
            right[n] = -left[n] / 2;
        }
        const std::string path = (root_ / "samples" / file).string();
        rdx::writers::writeWav24Mono(path + "-L", left, fileRate, true);
        rdx::writers::writeWav24Mono(path + "-R", right, fileRate, true);
    }

    std::filesystem::path root_;
};

const BenchKits& kits()
{
    static const BenchKits instance;
    return instance;
}

// The loader with its thread and a stand-in render that serves the handshake: as fast as it
// comes (blockFrames 0), or once per block period of blockFrames at 44100 Hz, as a host's
// real-time audio thread calls the render.
class SwapRig {
public:
    explicit SwapRig(double rate, int blockFrames = 0) : loader_(boost::make_shared<bn::DataLoad>(kits().xmlPath()))
    {
        loader_->setSampleRate(rate);
        thread_.createThread(&bn::DataLoad::run, loader_);
        audio_ = std::thread([this, blockFrames] {
            using Clock = std::chrono::steady_clock;
            const auto period = std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(blockFrames / double(fileRate)));
            auto next = Clock::now();
            while (running_.load(std::memory_order_acquire)) {
                const bool served = loader_->serveHandshake([](const auto&) {});
                if (blockFrames > 0) {
                    next += period;
                    std::this_thread::sleep_until(next);
                } else if (!served) {
                    std::this_thread::yield();
                }
            }
        });
    }
    ~SwapRig()
    {
        running_ = false;
        audio_.join();
        loader_->setStopRequested(true);
        thread_.join();
    }

    // Loads `kit` and returns once the loader is done with it.
    void load(const char* kit)
    {
        loader_->requestLoadKit(kit);
        while (loader_->isLoading())
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }

private:
    boost::shared_ptr<bn::DataLoad> loader_;
    bn::Thread thread_;
    std::thread audio_;
    std::atomic<bool> running_{true};
};

void swapKits(benchmark::State& state, double rate)
{
    SwapRig rig(rate);
    rig.load("A");
    bool toB = true;
    for (auto _ : state) {
        rig.load(toB ? "B" : "A");
        toB = !toB;
    }
    state.SetBytesProcessed(state.iterations() * BenchKits::kitBytes());
    state.counters["MB"] = static_cast<double>(BenchKits::kitBytes()) / 1048576.0;
}

void BM_KitSwapSameRate(benchmark::State& state)
{
    swapKits(state, 44100.0);
}

void BM_KitSwapResampled(benchmark::State& state)
{
    swapKits(state, 48000.0);
}

// Request to complete kit, the render paced as in a real-time host; state.range(0) frames per block.
void BM_KitChangePaced(benchmark::State& state)
{
    SwapRig rig(44100.0, static_cast<int>(state.range(0)));
    rig.load("A");
    bool toB = true;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        rig.load(toB ? "B" : "A");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        toB = !toB;
    }
    state.counters["block"] = static_cast<double>(state.range(0));
}

void BM_PlainRead(benchmark::State& state)
{
    const std::vector<std::string> files = kits().files("A");
    std::vector<char> buffer(static_cast<std::size_t>(3 * fileFrames + 1024));
    for (auto _ : state) {
        for (const auto& path : files) {
            std::FILE* file = std::fopen(path.c_str(), "rb");
            const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file);
            std::fclose(file);
            benchmark::DoNotOptimize(got);
        }
    }
    state.SetBytesProcessed(state.iterations() * BenchKits::kitBytes());
}

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KitSwapSameRate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KitSwapResampled)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KitChangePaced)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

} // namespace
