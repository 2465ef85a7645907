// The fast render gives what the plain reference render gives, bit for bit, at every block
// size and with every choice of inner loops, and the block size does not change what either
// gives: a long render with the rhythm, accents, MIDI input on the rhythm's own keys, the sustain
// pedal, fills, kit swaps, every output routing, mute and solo, volume and limiter changes is
// fingerprinted over all host outputs and compared. Built for both engine forms (double and
// single precision).
//
// The kit swaps happen at fixed frames: the render stops there, asks for the kit and renders
// empty blocks until the loader is done, so the swap falls between the same two frames in every
// run whatever the loader thread's pace (an empty block plays no note and advances no voice).

#include "PluginProcess.h"

#include "EngineData.h"
#include "LoopChoice.h"
#include "TempFolder.h"

#include "Alert.h"
#include "DataLoad.h"
#include "MainPath.h"
#include "RhythmInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

constexpr int sampleRate = 44100;
constexpr std::int64_t renderFrames = 30 * sampleRate;
constexpr std::int64_t fingerprintFrames = sampleRate; // one hash per output and second

// Kits 6, 7 and 8 (instruments 0, 1 and 2, processed): noise of different lengths, loud enough
// that several voices on one pair drive its limiter hard.
const std::vector<enginetest::KitSpec>& kits()
{
    static const std::vector<enginetest::KitSpec> k = {
        {6, 3000000, 30000, true}, {7, 5000000, 9000, true}, {8, 2000000, 70000, true}};
    return k;
}

class ExactnessData : public testing::Environment {
public:
    void SetUp() override
    {
        folder_ = std::make_unique<TempFolder>();
        enginetest::writeKits(folder_->path(), kits());
        const auto& keys = enginetest::kitKeys();
        enginetest::Pattern dense, sparse, fill;
        for (int i = 0; i < 32; ++i) // 32nds over every key, velocities all over the range
            dense.push_back({i * 60, keys[static_cast<std::size_t>(i * 5) % keys.size()], 1 + (i * 37) % 127});
        for (int i = 0; i < 8; ++i)
            sparse.push_back({i * 240 + 30 * (i % 3), keys[static_cast<std::size_t>(i) % keys.size()], 127 - i * 9});
        for (int i = 0; i < 12; ++i)
            fill.push_back({i * 160, i % 2 == 0 ? 47 : 49, 60 + i * 5});
        enginetest::writeRhythm(folder_->path(), "100", {dense, sparse}, {fill});
        bn::overrideMainPath(folder_->path());
        // The other rhythm files are missing on purpose: their message boxes say so.
        platform::setAlertHandler([](const std::string&, const std::string&) {});
    }
    void TearDown() override
    {
        platform::setAlertHandler({});
        bn::overrideMainPath("");
        folder_.reset();
    }

private:
    std::unique_ptr<TempFolder> folder_;
};

testing::Environment* const exactnessData = testing::AddGlobalTestEnvironment(new ExactnessData);

float normalisedInt(int value, int min, int max)
{
    return value == min ? 0.0f : (static_cast<float>(value - min) + 0.5f) / (static_cast<float>(max - min) + 0.99999f);
}

struct Cue {
    std::int64_t frame;
    int parameter; // set to `value` before the block that starts at `frame`
    float value;
    bool kit;      // a kit change: the render waits for it here
};

struct Midi {
    std::int64_t frame;
    std::uint8_t status, data1, data2;
};

// What happens when: drawn once from a fixed seed, the same for every run.
struct Script {
    std::vector<Cue> cues;
    std::vector<Midi> midi;
};

const Script& script()
{
    static const Script s = [] {
        Script script;
        std::mt19937 rng(40);
        auto frameIn = [&](std::int64_t from, std::int64_t to) {
            return std::uniform_int_distribution<std::int64_t>(from, to - 1)(rng);
        };
        auto cue = [&](std::int64_t frame, int parameter, float value, bool kit = false) {
            script.cues.push_back({frame, parameter, value, kit});
        };
        // Every instrument on every pair in turn (with the defaults all play on the first pair),
        // so each pair sounds, falls silent with its limiter still pulled down, and sounds again.
        for (int step = 1; step <= 16; ++step) {
            const std::int64_t at = step * renderFrames / 17 + frameIn(0, 3000);
            for (int i = 0; i < kInstrumentCount; ++i)
                cue(at, g_mixerParams[i][kStripOut], normalisedInt((i + step) % 8, 0, 7));
        }
        // Kit swaps (rows 7, 8, 6, 8) while voices of the old kit still sound.
        const int swapKits[] = {1, 2, 0, 2};
        for (int k = 0; k < 4; ++k)
            cue((2 * k + 1) * renderFrames / 9 + frameIn(0, 5000), kParamInstrument, normalisedInt(swapKits[k], 0, 5),
                true);
        // The second variation for a while, fills asked for early in a bar, the limiter off and
        // on with other settings, mute, solo, volumes and the master.
        cue(renderFrames / 5, kParamSubRhythm, normalisedInt(1, 0, 23));
        cue(renderFrames / 3, kParamSubRhythm, normalisedInt(0, 0, 23));
        for (std::int64_t bar = 2; bar * 88200 < renderFrames; bar += 3)
            cue(bar * 88200 + 22050 + frameIn(0, 1000), kParamFill, 1.0f);
        cue(renderFrames / 7, kParamLimiterOnOff, 0.0f);
        cue(renderFrames / 7 + 40000, kParamLimiterOnOff, 1.0f);
        cue(renderFrames / 4, kParamLimiter, 0.8f);
        cue(renderFrames / 2, kParamMakeUp, 0.9f);
        cue(renderFrames / 2 + 60000, kParamLimiter, 0.1f);
        // "Limiter" and "Make Up" near 0 in steps under the limiters' tolerance that add up past it.
        for (int step = 0; step < 4; ++step) {
            cue(renderFrames / 2 + 80000 + step * 3000, kParamLimiter, static_cast<float>(step) * 6e-9f);
            cue(renderFrames / 2 + 81500 + step * 3000, kParamMakeUp, static_cast<float>(step) * 6e-9f);
        }
        cue(renderFrames / 2 + 95000, kParamLimiter, 0.1f);
        cue(renderFrames / 6, g_mixerParams[1][kStripMute], 1.0f);
        cue(renderFrames / 6 + 30000, g_mixerParams[1][kStripMute], 0.0f);
        cue(2 * renderFrames / 5, g_mixerParams[3][kStripSolo], 1.0f);
        cue(2 * renderFrames / 5 + 50000, g_mixerParams[3][kStripSolo], 0.0f);
        cue(3 * renderFrames / 5, g_mixerParams[0][kStripVolume], 0.3f);
        cue(3 * renderFrames / 5 + 7000, g_mixerParams[2][kStripVelocity], 0.5f);
        cue(4 * renderFrames / 5, kParamMasterVolume, 0.6f);
        // Accents: kick and crash on the rhythm's own kick and crash.
        for (std::int64_t bar = 1; bar * 88200 < renderFrames; bar += 4)
            cue(bar * 88200 + frameIn(0, 30000), kParamAccent, 1.0f);
        std::stable_sort(script.cues.begin(), script.cues.end(),
                         [](const Cue& a, const Cue& b) { return a.frame < b.frame; });

        // MIDI input on top: notes on the kits' keys (a few on unmapped ones), the sustain pedal
        // down and up now and then, the closed and the open hi-hat against the rhythm's, and the
        // V-Drums hi-hat pads (22, 26) and pedal (controller 4), which only the V-Drums mapping
        // plays and reads.
        const auto& keys = enginetest::kitKeys();
        std::int64_t frame = 0;
        while (true) {
            frame += frameIn(1, 2500);
            if (frame >= renderFrames)
                break;
            const int pick = static_cast<int>(frameIn(0, 100));
            if (pick < 4) {
                script.midi.push_back({frame, 0xB0, 64, static_cast<std::uint8_t>(pick < 2 ? 127 : 0)});
                continue;
            }
            if (pick >= 90) {
                const std::uint8_t hiHats[] = {42, 46, 22, 26};
                script.midi.push_back({frame, 0x90, hiHats[pick % 4], static_cast<std::uint8_t>(30 + pick)});
                continue;
            }
            if (pick >= 86) {
                script.midi.push_back({frame, 0xB0, 4, static_cast<std::uint8_t>(pick % 2 == 0 ? 100 : 20)});
                continue;
            }
            const int key = pick < 8 ? 60 + pick : keys[static_cast<std::size_t>(pick) % keys.size()];
            script.midi.push_back({frame, 0x99, static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(1 + pick % 127)});
            if (pick % 3 == 0) // a second note on the same frame
                script.midi.push_back({frame, 0x99, static_cast<std::uint8_t>(keys[static_cast<std::size_t>(pick / 3) % keys.size()]),
                                       static_cast<std::uint8_t>(100)});
        }
        return script;
    }();
    return s;
}

// One FNV-1a hash per host output and second of the render, and how many samples were not 0.
struct Fingerprint {
    std::vector<std::vector<std::uint64_t>> hashes; // [output][second]
    std::vector<std::int64_t> sounding;             // [output]

    void add(const MixSample* const* outputs, std::int64_t start, int frames)
    {
        for (int c = 0; c < hostChannelCount; ++c) {
            auto& h = hashes[static_cast<std::size_t>(c)];
            for (int n = 0; n < frames; ++n) {
                const std::int64_t frame = start + n;
                if (frame % fingerprintFrames == 0)
                    h.push_back(14695981039346656037ull);
                unsigned char bytes[sizeof(MixSample)];
                std::memcpy(bytes, &outputs[c][n], sizeof bytes);
                for (unsigned char b : bytes)
                    h.back() = (h.back() ^ b) * 1099511628211ull;
                sounding[static_cast<std::size_t>(c)] += outputs[c][n] != 0;
            }
        }
    }
};

// Renders empty blocks until the loader is done with the kit the engine asked for.
void waitForKit(PluginProcess& engine)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (engine.isKitLoading() && std::chrono::steady_clock::now() < giveUp) {
        engine.process(nullptr, nullptr, 0, 0, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    ASSERT_FALSE(engine.isKitLoading()) << "the kit did not load";
}

int kitInPlace(PluginProcess& engine)
{
    const bn::SetupDataLocal& content = *engine.getDataLoad()->getSdlRef();
    for (const auto& kit : kits()) {
        bool all = true;
        for (int key : enginetest::kitKeys())
            all = all && content.getKey("active", key) == content.getKey(g_kitInfo[static_cast<std::size_t>(kit.row)], key);
        if (all)
            return kit.row;
    }
    return -1;
}

struct Run {
    PluginProcess::RenderPath path;
    int block;                  // 0: blocks of sizes drawn at random (from a fixed seed)
    bool handOutStage = false;  // the limiter stage handed out and run after each block
    int mapping = 0;            // "Mapping": 0 standard, 1 V-Drums
};

constexpr int randomBlock = 0;
constexpr int longestRandomBlock = 9000; // past the internal buffers now and then

// The whole script in blocks of `run.block` frames (cut where a cue falls), the host's output
// buffers filled with garbage before each block.
Fingerprint render(const Run& run)
{
    std::mt19937 blockSizes(61);
    auto nextBlock = [&]() -> int {
        if (run.block != randomBlock)
            return run.block;
        // Half of them short, down to single frames.
        if (blockSizes() % 2 == 0)
            return std::uniform_int_distribution<int>(1, 64)(blockSizes);
        return std::uniform_int_distribution<int>(65, longestRandomBlock)(blockSizes);
    };
    const int longestBlock = run.block == randomBlock ? longestRandomBlock : run.block;
    Fingerprint print;
    print.hashes.resize(hostChannelCount);
    print.sounding.assign(hostChannelCount, 0);
    PluginProcess engine;
    engine.setRenderPath(run.path);
    if (run.handOutStage) {
        EXPECT_TRUE(engine.handOutLimiterStage(true));
    }
    engine.setSampleRate(static_cast<float>(sampleRate));
    engine.setBlockSize(run.block);
    engine.setPadValue(kParamInstrument, 0.0f); // row 6 with "Natural / Processed" on
    waitForKit(engine);
    EXPECT_EQ(kitInPlace(engine), 6);
    engine.setPadValue(kParamInternalBpm, 1.0f);
    engine.setPadValue(kParamBpm, normalisedInt(120, kMinBpm, kMaxBpm));
    engine.setPadValue(kParamHumanize, 0.0f);
    engine.setPadValue(kParamReverb, 0.5f);
    engine.setPadValue(kParamMapping, static_cast<float>(run.mapping));
    engine.setPadValue(kParamPlay, 1.0f);

    std::vector<std::vector<MixSample>> buffers(hostChannelCount, std::vector<MixSample>(static_cast<std::size_t>(longestBlock)));
    std::vector<MixSample*> outputs;
    for (auto& b : buffers)
        outputs.push_back(b.data());
    const Script& s = script();
    std::size_t nextCue = 0;
    std::size_t nextMidi = 0;
    int swaps = 0;
    std::int64_t handedOut = 0;
    std::int64_t calls = 0;
    for (std::int64_t start = 0; start < renderFrames;) {
        for (; nextCue < s.cues.size() && s.cues[nextCue].frame <= start; ++nextCue) {
            const Cue& c = s.cues[nextCue];
            engine.setPadValue(c.parameter, c.value);
            if (c.kit) {
                waitForKit(engine);
                ++swaps;
            }
        }
        std::int64_t end = std::min<std::int64_t>(start + nextBlock(), renderFrames);
        if (nextCue < s.cues.size())
            end = std::min(end, s.cues[nextCue].frame);
        for (; nextMidi < s.midi.size() && s.midi[nextMidi].frame < end; ++nextMidi) {
            const Midi& m = s.midi[nextMidi];
            bn::MidiEvent e;
            e.frameOffset = static_cast<int>(m.frame - start);
            e.midiData[0] = m.status;
            e.midiData[1] = m.data1;
            e.midiData[2] = m.data2;
            engine.dispatchMidiEvent(e);
        }
        const int frames = static_cast<int>(end - start);
        for (auto& b : buffers)
            std::fill(b.begin(), b.end(), MixSample(0.25));
        engine.process(nullptr, outputs.data(), frames, 0, hostChannelCount);
        ++calls;
        if (const PluginProcess::LimiterStage* stage = engine.handedOutStage()) {
            EXPECT_TRUE(run.handOutStage);
            EXPECT_EQ(stage->frames, frames);
            handedOut += 1;
            engine.runLimiterStage(*stage, outputs.data());
        }
        print.add(outputs.data(), start, frames);

        start = end;
    }
    EXPECT_EQ(swaps, 4);
    EXPECT_EQ(kitInPlace(engine), 8);
    // Handed out for every call, also those rendered in several pieces: such a call running its
    // own stage would race the stages still being run.
    if (run.handOutStage) {
        EXPECT_EQ(handedOut, calls);
    }
    return print;
}

void expectSame(const Fingerprint& expected, const Fingerprint& actual)
{
    for (int c = 0; c < hostChannelCount; ++c) {
        const auto& e = expected.hashes[static_cast<std::size_t>(c)];
        const auto& a = actual.hashes[static_cast<std::size_t>(c)];
        ASSERT_EQ(e.size(), a.size());
        for (std::size_t second = 0; second < e.size(); ++second)
            ASSERT_EQ(e[second], a[second]) << "output " << c + 1 << " differs in second " << second;
    }
}

TEST(RenderExactness, ThePlainRenderSoundsOnEveryOutput)
{
    const Fingerprint print = render({PluginProcess::RenderPath::plain, 512});
    for (int c = 0; c < hostChannelCount; ++c)
        EXPECT_GT(print.sounding[static_cast<std::size_t>(c)], renderFrames / 50) << "output " << c + 1;
}

// With each choice of inner loops (the plain render shares the limiter's).
class FastRender : public testing::TestWithParam<std::tuple<int, Loops>> {
protected:
    void SetUp() override { useLoops(std::get<1>(GetParam())); }
    void TearDown() override { useLoops(Loops::widest); }
};

TEST_P(FastRender, GivesThePlainRenderBitForBit)
{
    const int block = std::get<0>(GetParam());
    expectSame(render({PluginProcess::RenderPath::plain, block}), render({PluginProcess::RenderPath::fast, block}));
}

// 1 and 32: small blocks; 333: blocks that never meet a beat; 1100: a long piece then a short one
// (the short one mixed in list order); 8192: the internal buffers' size; 10000: host blocks
// rendered in pieces.
INSTANTIATE_TEST_SUITE_P(Blocks, FastRender,
                         testing::Combine(testing::Values(1, 32, 333, 512, 1100, 8192, 10000), everyLoopChoice()),
                         [](const testing::TestParamInfo<std::tuple<int, Loops>>& info) {
                             return std::to_string(std::get<0>(info.param)) + "Frames" +
                                    loopsName(std::get<1>(info.param));
                         });

// The same session in blocks of any size: every output sample as in blocks of 512 frames, with
// each mapping. MIDI events and the rhythm's notes on one key within a block, the sustain pedal
// going up inside a block, and voices started in another order would all show.
class BlockSize : public testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(BlockSize, ChangesNoOutputSample)
{
    const auto [mapping, block] = GetParam();
    // One reference per mapping, made by the first case that needs it.
    static std::map<int, Fingerprint> references;
    if (!references.count(mapping))
        references[mapping] = render({PluginProcess::RenderPath::fast, 512, false, mapping});
    expectSame(references[mapping], render({PluginProcess::RenderPath::fast, block, false, mapping}));
}

INSTANTIATE_TEST_SUITE_P(Blocks, BlockSize,
                         testing::Combine(testing::Values(0, 1), testing::Values(1, 32, 333, 4096, randomBlock)),
                         [](const testing::TestParamInfo<std::tuple<int, int>>& info) {
                             const int block = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param) == 1 ? "VDrums" : "Standard") +
                                    (block == randomBlock ? std::string("RandomSizes") : std::to_string(block) + "Frames");
                         });

// The limiter stage handed out after each block and run by the caller (as rdx-render runs it on a
// thread of its own): the plain render again. In the RTAS form the engine refuses to hand it out
// (its main pair is a copy of the first, made before the stage) and renders as usual; 10000
// frames are rendered in pieces, whose stages it runs itself.
class HandedOutLimiterStage : public testing::TestWithParam<int> {};

TEST_P(HandedOutLimiterStage, GivesThePlainRenderBitForBit)
{
    PluginProcess probe;
    const bool handsOut = probe.handOutLimiterStage(true);
    EXPECT_EQ(handsOut, mainOutputChannels == 0);
    expectSame(render({PluginProcess::RenderPath::plain, GetParam()}),
               render({PluginProcess::RenderPath::fast, GetParam(), handsOut}));
}

INSTANTIATE_TEST_SUITE_P(Blocks, HandedOutLimiterStage, testing::Values(32, 512, 10000));

} // namespace
