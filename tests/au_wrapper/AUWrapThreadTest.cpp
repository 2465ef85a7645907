// The wrapper with a host's threads at once: the audio thread renders while the main thread pumps
// the run loop (the unit's idle timer) and queues MIDI. Built with ThreadSanitizer, the program
// reports any access of the two threads that nothing orders.

#include "AUWrapComponent.h"
#include "AuHost.h"
#include "AuTarget.h"
#include "ComponentManager.h"
#include "FixtureBundle.h"
#include "RunLoop.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

using autest::FixtureBundle;
using namespace platform::component;
namespace runloop = platform::runloop;

namespace {

const aupreset::ComponentIdentity kIdentity{0x61756D75, 0x66697874, 0x54657374};
constexpr uint32_t kSlice = 256;

// Pumps the main thread's run loop for a while: the idle timer fires here.
void pumpFor(std::chrono::milliseconds span)
{
    runloop::RunLoop::current().runUntil(runloop::clock().now() + std::chrono::nanoseconds(span).count());
}

uint64_t fold(uint64_t hash, uint32_t offset, uint32_t status, uint32_t data1, uint32_t data2)
{
    return hash * 31 + (uint64_t(offset) << 24 | uint64_t(status) << 16 | uint64_t(data1) << 8 | uint64_t(data2));
}

// A host's audio thread: renders slice after slice, back to back, until finished.
class AudioThread {
public:
    explicit AudioThread(std::function<void()> slice)
        : thread_([this, slice] {
              while (!stop_.load(std::memory_order_acquire)) {
                  slice();
                  slices_.fetch_add(1, std::memory_order_release);
              }
          })
    {
    }
    ~AudioThread() { finish(); }
    AudioThread(const AudioThread&) = delete;
    AudioThread& operator=(const AudioThread&) = delete;

    long slices() const { return slices_.load(std::memory_order_acquire); }
    // Main thread: waits until `count` more slices are done.
    void awaitSlices(long count) const
    {
        const long target = slices() + count;
        while (slices() < target)
            std::this_thread::yield();
    }
    // Two more slices (what is queued now is taken), then the thread ends.
    void finish()
    {
        if (!thread_.joinable())
            return;
        awaitSlices(2);
        stop_.store(true, std::memory_order_release);
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<long> slices_{0};
    std::thread thread_;
};

struct HostTransport {
    static int32_t beatAndTempo(void*, double* beat, double* tempo)
    {
        *beat = 0.0;
        *tempo = 120.0;
        return kNoErr;
    }
    static int32_t state(void*, uint8_t* playing, uint8_t* changed, double*, uint8_t* cycling, double*, double*)
    {
        *playing = 1;
        *changed = 0;
        *cycling = 0;
        return kNoErr;
    }
};

} // namespace

// The fixture plug-in behind the wrapper: every event the main thread got into the queue reaches
// the plug-in once, in the order sent, while the idle timer keeps firing.
TEST(AUWrapThreads, RenderWhileTheMainThreadPumpsIdleAndSendsMidi)
{
    FixtureBundle fixture;
    fixture.control()->outputs = 4;
    const std::string resources = fixture.folder() + "/Contents/Resources";
    std::filesystem::create_directories(resources);
    testfiles::writeText(resources + "/AWParameters.txt", "Index\tName\tMinimum\tMaximum\tDisplay\tUnit\tDefault\n");
    testfiles::writeText(resources + "/AWFactoryPresets.txt", "");
    AUWrapComponent unit(&fixture, fixture.bundle(), AWConfig{}, kIdentity, "Test: Fixture", 0);
    HostCallbacks callbacks{nullptr, reinterpret_cast<void*>(&HostTransport::beatAndTempo), nullptr,
                            reinterpret_cast<void*>(&HostTransport::state)};
    unit.setProperty(kPropertyHostCallbacks, kScopeGlobal, 0, &callbacks, sizeof callbacks);
    unit.initialize();
    fixture.control()->quietRender = true;  // the plug-in's journal belongs to the main thread
    fixture.journal().clear();

    std::atomic<int32_t> renderStatus{kNoErr};
    std::vector<float> left(kSlice), right(kSlice);
    struct {
        BufferList header;
        Buffer second;
    } copied{}, pointed{};
    double sampleTime = 0.0;
    AudioThread audio([&] {
        TimeStamp stamp{};
        stamp.sampleTime = sampleTime;
        stamp.flags = 1;
        copied.header.numberBuffers = 2;
        Buffer* buffers = copied.header.buffers;
        buffers[0] = Buffer{1, kSlice * 4, left.data()};
        buffers[1] = Buffer{1, kSlice * 4, right.data()};
        pointed.header.numberBuffers = 2;
        buffers = pointed.header.buffers;
        buffers[0] = Buffer{1, 0, nullptr};
        buffers[1] = Buffer{1, 0, nullptr};
        uint32_t flags = 0;
        int32_t status = unit.render(&flags, &stamp, 0, kSlice, &copied.header);
        flags = 0;
        status |= unit.render(&flags, &stamp, 1, kSlice, &pointed.header);
        if (status != kNoErr)
            renderStatus.store(status);
        sampleTime += kSlice;
    });

    // Bursts of events, more than the queue holds at times: a refused event (-108) is sent
    // again once the audio thread has taken the queue.
    uint64_t sentHash = 0;
    long sent = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
    for (uint32_t burst = 0; std::chrono::steady_clock::now() < until || sent < 3000; ++burst) {
        const uint32_t size = burst % 8 == 7 ? 1500 : 40;
        for (uint32_t i = 0; i < size; ++i) {
            const uint32_t status = 0x90 | (i & 0x0F), data1 = (burst + i) & 0x7F, data2 = (sent >> 7) & 0x7F, offset = i % kSlice;
            int32_t answer = unit.midiInput(status, data1, data2, offset);
            while (answer == kMemFullErr) {
                audio.awaitSlices(1);
                answer = unit.midiInput(status, data1, data2, offset);
            }
            ASSERT_EQ(answer, kNoErr);
            sentHash = fold(sentHash, offset, status, data1, data2);
            ++sent;
        }
        pumpFor(std::chrono::milliseconds(3));
    }
    audio.finish();  // the last events reach the plug-in with the next time stamp

    EXPECT_EQ(renderStatus.load(), kNoErr);
    EXPECT_EQ(fixture.control()->quietEvents, sent);
    EXPECT_EQ(fixture.control()->quietEventHash, sentHash) << "every event once, in the order sent";
    EXPECT_GE(std::count(fixture.journal().begin(), fixture.journal().end(), "idle()"), 10) << "the idle timer fired meanwhile";
}

// The built bundle (the instrument and its loader, the installed data folder), opened through the
// Component Manager as a host opens it: the audio thread pulls the 8 buses per time stamp while
// the main thread pumps the idle timer and plays kicks through MusicDeviceMIDIEvent.
TEST(AUWrapThreads, TheBuiltBundleRendersWhileTheMainThreadPumpsIdleAndSendsNotes)
{
    rdx::render::AuTarget target(RDX_VST_BUNDLE, rdx::vsthost::PreRoll{0, 0.0, 0.0});
    target.setSampleRate(44100);
    target.setBlockSize(int(kSlice));
    target.resume();
    rdx::render::HostTime stopped;
    stopped.tempoBpm = 120.0;
    target.preRoll(0, stopped);
    const ComponentInstance instance = target.unit().instance();

    std::atomic<bool> sounded{false};
    rdx::render::HostTime time = stopped;
    AudioThread audio([&] {
        target.renderFloat(time, int(kSlice));
        time.samplePosition += kSlice;
        for (int c = 0; c < rdx::render::engineOutputCount; ++c) {
            const float* out = target.output(c);
            if (std::any_of(out, out + kSlice, [](float v) { return v != 0.0f; }))
                sounded.store(true, std::memory_order_relaxed);
        }
    });

    int32_t statuses = kNoErr;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    for (uint32_t k = 0; std::chrono::steady_clock::now() < until; ++k) {
        statuses |= callComponent(instance, kMusicDeviceMIDIEventSelect, {0x90, 36, 100, intptr_t(k % kSlice)});
        statuses |= callComponent(instance, kMusicDeviceMIDIEventSelect, {0x80, 36, 0, intptr_t((k + 64) % kSlice)});
        pumpFor(std::chrono::milliseconds(20));
    }
    audio.finish();

    EXPECT_EQ(statuses, kNoErr);
    EXPECT_GT(audio.slices(), 10);
    EXPECT_TRUE(sounded.load()) << "the kicks sent from the main thread played";
}
