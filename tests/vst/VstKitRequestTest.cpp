// The kit under a host's automation and the offline render's wait for it. A host that automates
// "Instrument" or "Natural / Processed" sends their unchanged values before every block: the kit
// must arrive all the same, in real time as soon as a plain load, offline without a second load.
// An offline render waits for a load until it has succeeded or failed, never for the message
// boxes of a failed one, at most its limit and once per load. The fixture folder holds only the
// first processed kit, so every other kit fails to load, with the loader's two boxes.
#include "PluginFixture.h"

#include "HeldAlerts.h"
#include "PluginAudioData.h"
#include "PluginProcess.h"
#include "VstEffect.h"
#include "VstOpcodes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using rdx::vsthost::HostedPlugin;
using vsttest::effectOf;
using vsttest::engineOf;

constexpr int block = 512;
constexpr float rate = 44100.0f;

// "Instrument" (0..5) and "Natural / Processed" (0, 1) as a host sends them.
float instrumentValue(int instrument)
{
    return (static_cast<float>(instrument) + 0.5f) / 6.0f;
}

// The first processed kit, the one the fixture holds: drum set 0, processed.
void sendFixtureKit(HostedPlugin& plugin)
{
    plugin.setParameter(kParamInstrument, instrumentValue(0));
    plugin.setParameter(kParamNaturalProcessed, 1.0f);
}

bool anySound(const HostedPlugin& plugin)
{
    for (int c = 0; c < plugin.outputCount(); ++c)
        for (int i = 0; i < block; ++i)
            if (plugin.output(c)[i] != 0.0)
                return true;
    return false;
}

std::unique_ptr<HostedPlugin> startedPlugin(int32_t processLevel)
{
    auto plugin = vsttest::makePlugin();
    plugin->processLevel.store(processLevel);
    plugin->setSampleRate(rate);
    plugin->setBlockSize(block);
    plugin->resume();
    return plugin;
}

// A host's audio thread at real-time pace, a kick before every block; the kit is heard once a
// block sounds. With automation the host sends "Instrument" and then "Natural / Processed"
// unchanged, on its audio thread before every block or on its main thread at the same pace.
TEST(VstKitRequests, AKitAutomatedInRealTimeIsHeardAsAPlainLoadIs)
{
    enum class Automation { none, audioThread, mainThread };
    struct Case {
        const char* what;
        Automation automation;
    };
    const Case cases[] = {
        {"no automation", Automation::none},
        {"re-sent on the audio thread before every block", Automation::audioThread},
        {"re-sent on the main thread at the blocks' pace", Automation::mainThread},
    };
    // Generous: the fixture's kit loads in a few blocks.
    const auto deadline = std::chrono::seconds(20);
    const auto period = std::chrono::microseconds(1000000 * block / static_cast<int>(rate));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto plugin = startedPlugin(kVstProcessLevelRealtime);
        std::atomic<bool> heard{false};
        const auto start = std::chrono::steady_clock::now();
        {
            rdx::vsthost::RenderThread audio(*plugin, true, [&](HostedPlugin& p, long b) {
                if (b > 0 && anySound(p))
                    heard.store(true);
                if (c.automation == Automation::audioThread)
                    sendFixtureKit(p);
                p.queueMidi(0, 0x99, 36, 100);
            });
            while (!heard.load() && std::chrono::steady_clock::now() - start < deadline) {
                if (c.automation == Automation::mainThread)
                    sendFixtureKit(*plugin);
                std::this_thread::sleep_for(period);
            }
        }
        EXPECT_TRUE(heard.load()) << "silent for " << deadline.count() << " s";
        EXPECT_EQ(engineOf(*plugin).getDataLoad()->loadsBegun(), 1u) << "the kit loaded once";
    }
}

// Offline, the render waits for the kit being loaded: a re-sent kit that started the load again
// would cost a loader round trip before every block. The first block plays the kit, and the
// loader takes up one request in all.
TEST(VstKitRequests, AnOfflineRenderWithTheKitReSentBeforeEveryBlockLoadsItOnce)
{
    auto plugin = startedPlugin(kVstProcessLevelOffline);
    PluginProcess& engine = engineOf(*plugin);
    for (int b = 0; b < 400; ++b) {
        SCOPED_TRACE(testing::Message() << "block " << b);
        sendFixtureKit(*plugin);
        ASSERT_FALSE(b > 0 && engine.isKitLoading()) << "the re-sent kit is loading again";
        if (b % 8 == 0)
            plugin->queueMidi(0, 0x99, 36, 100);
        plugin->process(block);
        if (b == 0) {
            EXPECT_TRUE(anySound(*plugin)) << "the first block plays the kit";
        }
    }
    EXPECT_EQ(engine.getDataLoad()->loadsBegun(), 1u);
}

// A kit that fails to load shows two boxes, which stay up until the user answers them. An
// offline render goes on once the load has failed: at its first call, when the first kit is the
// damaged one, and at every later change to a damaged kit. The wait's limit is an hour here, so
// a render that waited for the box would hang (the test then lets the box go and fails).
TEST(VstOfflineKitWait, EndsWhenTheLoadFailsWhileItsBoxesAreUp)
{
    auto plugin = vsttest::makePlugin();
    testfixtures::HeldAlerts boxes;   // released before the plug-in closes
    plugin->processLevel.store(kVstProcessLevelOffline);
    effectOf(*plugin).setOfflineKitWait(3600.0);
    PluginProcess& engine = engineOf(*plugin);
    // One parameter each: a change of both would pass through a kit whose boxes would hold the
    // next one's load behind them.
    struct Change {
        const char* what;
        int index;
        float value;
    };
    const Change changes[] = {
        {"the first kit, before the first call", kParamNaturalProcessed, 0.0f},   // drum set 0, natural
        {"a later change", kParamInstrument, instrumentValue(1)},
        {"another later change", kParamInstrument, instrumentValue(2)},
    };
    bool started = false;
    std::size_t shownBefore = 0;
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        boxes.hold();
        plugin->setParameter(c.index, c.value);
        if (!started) {
            plugin->setSampleRate(rate);
            plugin->setBlockSize(block);
            plugin->resume();
            started = true;
        }
        EXPECT_TRUE(boxes.returnsWhileHeld([&] { plugin->process(block); })) << "the render waited for the box";
        EXPECT_FALSE(engine.isKitLoading());
        // The loader shows its first box just after the load is over, so the render may return
        // a moment before it is up; the second waits behind the first.
        ASSERT_TRUE(boxes.waitUntilShown(shownBefore + 1)) << "the first box is up";
        EXPECT_EQ(boxes.shown(), shownBefore + 1);
        // The user answers both boxes.
        boxes.release();
        ASSERT_TRUE(boxes.waitUntilShown(shownBefore + 2));
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (engine.getDataLoad()->isReporting() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        shownBefore += 2;
    }
}

// A load that outlasts the limit (here: queued behind the boxes of a failed one) is waited for
// until the limit, and only once: the render's later calls play on while it goes on.
TEST(VstOfflineKitWait, RunsOutAtItsLimitOncePerLoad)
{
    auto plugin = startedPlugin(kVstProcessLevelOffline);
    testfixtures::HeldAlerts boxes;   // released before the plug-in closes
    VstEffect& effect = effectOf(*plugin);
    PluginProcess& engine = engineOf(*plugin);
    plugin->process(block);
    ASSERT_FALSE(engine.isKitLoading());

    boxes.hold();
    plugin->setParameter(kParamNaturalProcessed, 0.0f);   // a kit the folder lacks: its boxes
    ASSERT_TRUE(boxes.waitUntilShown(1));
    plugin->setParameter(kParamNaturalProcessed, 1.0f);   // back to the first: behind the boxes
    ASSERT_TRUE(engine.isKitLoading());

    effect.setOfflineKitWait(0.05);
    EXPECT_TRUE(boxes.returnsWhileHeld([&] { plugin->process(block); })) << "the wait did not run out";
    EXPECT_TRUE(engine.isKitLoading()) << "the wait ran out, not the load";
    effect.setOfflineKitWait(3600.0);
    EXPECT_TRUE(boxes.returnsWhileHeld([&] {
        for (int b = 0; b < 20; ++b)
            plugin->process(block);
    })) << "a later call waited for the same load again";
    EXPECT_TRUE(engine.isKitLoading());
}

} // namespace
