// The built plug-in under a hostile host: random parameter values far outside 0..1 (NaN, the
// infinities, -1, 2, 1e30), host tempos from 0 to 1e9, host positions that stand still or are no
// number, MIDI notes and rate changes while it plays, for RDX_STRESS_CALLS calls. No output sample
// may be non-finite or above +24 dBFS, and once the defaults are back it plays its default kit at
// its normal level. The shared object reads the installed data folder.
#include "VstHost.h"

#include "MainPath.h"
#include "PinnedLibraries.h"
#include "VstOpcodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using rdx::vsthost::HostedPlugin;
using rdx::vsthost::PluginLibrary;

constexpr int blockFrames = 512;
constexpr int parameterCount = 77;
constexpr double loudestAllowed = 15.848931924611133; // +24 dBFS

bool installedContent()
{
    const std::string folder = getMainPath();
    return std::filesystem::exists(folder + "/data/SetupData.xml") && std::filesystem::exists(folder + "/data/100.mid");
}

// Outside CI a test without the installed data folder is skipped; under CI it fails.
#define REQUIRE_CONTENT()                                                                                          \
    if (!installedContent()) {                                                                                     \
        if (std::getenv("CI") != nullptr)                                                                          \
            FAIL() << "no content in the data folder " << getMainPath();                                          \
        GTEST_SKIP() << "no content in the data folder " << getMainPath() << ": run scripts/setup to install it"; \
    }

// The loudest sample of a render of `blocks` blocks, or infinity when one is not finite.
double loudest(HostedPlugin& plugin, int blocks)
{
    double peak = 0.0;
    for (int b = 0; b < blocks; ++b) {
        plugin.process(blockFrames);
        for (int c = 0; c < plugin.outputCount(); ++c)
            for (int i = 0; i < blockFrames; ++i) {
                const double x = std::fabs(plugin.output(c)[i]);
                peak = std::isfinite(x) ? std::max(peak, x) : HUGE_VAL;
            }
    }
    return peak;
}

// The peak of a kick struck on a plug-in that has settled at its defaults.
double kickPeak(HostedPlugin& plugin)
{
    loudest(plugin, 200); // what still rings dies away
    plugin.queueMidi(0, 0x99, 36, 100);
    return loudest(plugin, 40);
}

void start(HostedPlugin& plugin)
{
    plugin.setSampleRate(44100.0f);
    plugin.setBlockSize(blockFrames);
    plugin.resume();
    rdx::vsthost::preRoll(plugin);
}

TEST(VstStress, HostileHostNeverGetsANonFiniteOrHugeSample)
{
    REQUIRE_CONTENT();
    PluginLibrary library(rdx::vsthost::builtPluginPath());
    HostedPlugin plugin(library.entry());
    std::vector<float> defaults(parameterCount);
    for (int i = 0; i < parameterCount; ++i)
        defaults[i] = plugin.getParameter(i);
    start(plugin);

    std::mt19937 random(20261210);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const float wildValues[] = {std::nanf(""), HUGE_VALF, -HUGE_VALF, -1.0f, 2.0f, 1e30f, -1e30f, 0.0f, 1.0f};
    const double wildTempos[] = {0.0, 1e-9, 1.0, 10000.0, 1e6, 1e9, std::nan(""), -120.0};
    // Rates no host runs at are ignored: the plug-in keeps its rate and its kit.
    const float rates[] = {22050.0f, 44100.0f, 48000.0f, 96000.0f, 8000.0f, 1e-30f, 1e-5f, 1.0f, 1e9f};

    int rendered = 0;
    int badBlocks = 0;
    double peak = 0.0;
    for (int call = 0; call < RDX_STRESS_CALLS; ++call) {
        const int what = pick(100);
        if (what < 30) {
            const int index = pick(parameterCount);
            const float value = pick(2) == 0 ? wildValues[pick(9)] : std::uniform_real_distribution<float>(0, 1)(random);
            plugin.setParameter(index, value);
        } else if (what < 34) {
            VstTimeInfo& time = plugin.timeInfo();
            time.tempoBpm = pick(2) == 0 ? wildTempos[pick(8)] : std::exp(std::uniform_real_distribution<double>(0, 21)(random));
            time.flags = pick(3) == 0 ? 0 : rdx::vsthost::playingFlags | kVstTempoValid;
            const int position = pick(4);
            if (position == 0)
                time.samplePosition = std::nan("");
            else if (position == 1)
                time.samplePosition = 1e300;
        } else if (what < 35 && pick(10) == 0) {
            // A host changes the rate between a suspend and a resume.
            plugin.suspend();
            plugin.setSampleRate(rates[pick(9)]);
            plugin.resume();
        } else if (what < 45) {
            plugin.queueMidi(pick(blockFrames), static_cast<uint8_t>(0x90 | pick(16)), static_cast<uint8_t>(pick(128)),
                             static_cast<uint8_t>(pick(128)));
        } else {
            const double blockPeak = loudest(plugin, 1);
            badBlocks += !(blockPeak <= loudestAllowed);
            peak = std::max(peak, blockPeak);
            ++rendered;
        }
    }
    EXPECT_EQ(badBlocks, 0) << "blocks with a sample not finite or above +24 dBFS; the loudest was " << peak;
    EXPECT_GT(rendered, RDX_STRESS_CALLS / 2);
    RecordProperty("LoudestSample", std::to_string(peak));

    // The defaults again, at the first rate, with the host's transport stopped.
    plugin.timeInfo().flags = 0;
    plugin.timeInfo().tempoBpm = 120.0;
    plugin.suspend();
    plugin.setSampleRate(44100.0f);
    plugin.resume();
    for (int i = 0; i < parameterCount; ++i)
        plugin.setParameter(i, defaults[i]);
    rdx::vsthost::preRoll(plugin);
    const double afterwards = kickPeak(plugin);

    HostedPlugin fresh(library.entry());
    start(fresh);
    const double normal = kickPeak(fresh);
    ASSERT_GT(normal, 0.01) << "the default kit's kick sounds";
    EXPECT_NEAR(20.0 * std::log10(afterwards / normal), 0.0, 0.5) << afterwards << " against " << normal;
}

// A host that sets a rate no interface runs at, then a sane one. Far below 8 kHz the release
// rates and a kit resampled for that rate burst to hundreds of dB and the kit came back only
// seconds after the sane rate; far above, the loader gave up on the kit. Such rates are ignored:
// the kick sounds as it did all along, and at once once the host is back.
TEST(VstStress, RatesNoHostRunsAtAreIgnored)
{
    REQUIRE_CONTENT();
    PluginLibrary library(rdx::vsthost::builtPluginPath());
    HostedPlugin plugin(library.entry());
    start(plugin);
    const double normal = kickPeak(plugin);
    ASSERT_GT(normal, 0.01) << "the default kit's kick sounds";
    const int secondOfBlocks = 44100 / blockFrames + 1;
    for (const float rate : {1e-30f, 1e-5f, 1.0f, 7999.0f, 768001.0f, 1e9f}) {
        SCOPED_TRACE(rate);
        plugin.suspend();
        plugin.setSampleRate(rate);
        plugin.resume();
        const double atThatRate = kickPeak(plugin);
        EXPECT_LE(atThatRate, loudestAllowed);
        EXPECT_NEAR(20.0 * std::log10(atThatRate / normal), 0.0, 0.5) << atThatRate << " against " << normal;

        plugin.suspend();
        plugin.setSampleRate(44100.0f);
        plugin.resume();
        plugin.queueMidi(0, 0x99, 36, 100);
        const double back = loudest(plugin, secondOfBlocks);
        EXPECT_NEAR(20.0 * std::log10(back / normal), 0.0, 0.5) << "within a second of 44.1 kHz: " << back << " against " << normal;
    }
}

} // namespace
