// The plug-in rendering on the fixture kit: against the engine driven directly (bit for bit),
// single against double precision, MIDI frame offsets, the host's time info, and the scan
// cycles a host runs.
#include "PluginFixture.h"

#include "MainPath.h"
#include "MidiEvent.h"
#include "PluginAudioData.h"
#include "PluginProcess.h"
#include "TestFiles.h"
#include "VstEffect.h"
#include "VstOpcodes.h"
#include "VstPluginMain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using rdx::vsthost::HostedPlugin;
using rdx::vsthost::Precision;
using vsttest::engineOf;

constexpr int channels = 16;

// Renders blocks until the engine's kit is in place; fails rather than hang.
template <class RenderBlock>
void renderUntilLoaded(PluginProcess& engine, RenderBlock renderBlock)
{
    const auto start = std::chrono::steady_clock::now();
    while (engine.isKitLoading()) {
        renderBlock();
        ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(120)) << "the kit never loaded";
    }
}

void loadKit(HostedPlugin& plugin)
{
    renderUntilLoaded(engineOf(plugin), [&] { plugin.process(plugin.blockSize()); });
}

// 16 output buffers for the engine driven directly.
struct Buffers {
    explicit Buffers(int frames) : data(channels, std::vector<double>(static_cast<std::size_t>(frames)))
    {
        for (int c = 0; c < channels; ++c)
            pointers[c] = data[static_cast<std::size_t>(c)].data();
    }
    std::vector<std::vector<double>> data;
    double* pointers[channels];
};

void loadKit(PluginProcess& engine, Buffers& buffers, int frames)
{
    renderUntilLoaded(engine, [&] { engine.process(nullptr, buffers.pointers, frames, 0, channels); });
}

bn::MidiEvent midiEvent(int offset, uint8_t status, uint8_t note, uint8_t velocity)
{
    bn::MidiEvent e;
    e.frameOffset = offset;
    e.midiData[0] = status;
    e.midiData[1] = note;
    e.midiData[2] = velocity;
    return e;
}

// A plug-in on the fixture, resumed at `rate` with blocks of `block` frames.
std::unique_ptr<HostedPlugin> startedPlugin(float rate, int block)
{
    auto plugin = vsttest::makePlugin();
    plugin->setSampleRate(rate);
    plugin->setBlockSize(block);
    plugin->resume();
    return plugin;
}

// The plug-in's last render equals the engine's, bit for bit.
void expectSameOutputs(const HostedPlugin& plugin, const Buffers& buffers, int frames)
{
    for (int c = 0; c < channels; ++c)
        ASSERT_EQ(std::memcmp(plugin.output(c), buffers.pointers[c], sizeof(double) * static_cast<std::size_t>(frames)), 0)
            << "output " << c;
}

double peakOf(const double* const* outputs, int frames)
{
    double peak = 0.0;
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            peak = std::max(peak, std::fabs(outputs[c][i]));
    return peak;
}

struct Setting {
    int index;
    float value;
};

struct ClockCase {
    const char* what;
    bool hostClock;
    double tempoBpm;  // the host's
};

void PrintTo(const ClockCase& c, std::ostream* out)
{
    *out << c.what << " clock";
}

class PluginAgainstEngine : public testing::TestWithParam<ClockCase> {};

// The plug-in's double-precision render is the engine's render, sample for sample: same
// parameters, same MIDI, same host time, humanize 0.
TEST_P(PluginAgainstEngine, RendersTheEnginesOutputBitForBit)
{
    const ClockCase& clock = GetParam();
    constexpr int block = 512;
    auto plugin = startedPlugin(44100.0f, block);
    PluginProcess engine;
    engine.setSampleRate(44100.0f);
    Buffers buffers(block);

    const Setting settings[] = {
        {kParamHumanize, 0.0f},
        {kParamInternalBpm, clock.hostClock ? 0.0f : 1.0f},
        {kParamBpm, (132.0f - 20.0f) / 300.0f},
        {kParamSubRhythm, 1.0f / 23.0f},
        {kParamReverb, 0.6f},
    };
    for (const auto& s : settings) {
        plugin->setParameter(s.index, s.value);
        engine.setPadValue(s.index, s.value);
    }
    loadKit(*plugin);
    loadKit(engine, buffers, block);

    plugin->timeInfo().tempoBpm = clock.tempoBpm;
    plugin->timeInfo().samplePosition = 0.0;
    plugin->timeInfo().flags = clock.hostClock ? rdx::vsthost::playingFlags : 0;
    plugin->setParameter(kParamPlay, 1.0f);
    engine.setPadValue(kParamPlay, 1.0f);

    double loudest = 0.0;
    for (int b = 0; b < 300; ++b) {
        SCOPED_TRACE(testing::Message() << "block " << b);
        engine.setHostTempo(clock.tempoBpm);
        engine.setHostPlaying(clock.hostClock);
        engine.setHostSamplePosition(plugin->timeInfo().samplePosition);
        if (b % 7 == 3) {
            const int offset = (b * 37) % block;
            plugin->queueMidi(offset, 0x99, 42, 90);
            engine.dispatchMidiEvent(midiEvent(offset, 0x99, 42, 90));
        }
        if (b == 150) {
            plugin->setParameter(kParamSubRhythm, 0.0f);
            engine.setPadValue(kParamSubRhythm, 0.0f);
            plugin->setParameter(kParamFill, 1.0f);
            engine.setPadValue(kParamFill, 1.0f);
        }
        plugin->process(block);
        engine.process(nullptr, buffers.pointers, block, 0, channels);
        ASSERT_NO_FATAL_FAILURE(expectSameOutputs(*plugin, buffers, block));
        loudest = std::max(loudest, peakOf(buffers.pointers, block));
    }
    EXPECT_GT(loudest, 0.01) << "the rhythm played";
}

INSTANTIATE_TEST_SUITE_P(Clocks, PluginAgainstEngine,
                         testing::Values(ClockCase{"internal", false, 120.0}, ClockCase{"host", true, 104.0}),
                         [](const testing::TestParamInfo<ClockCase>& info) { return std::string(info.param.what); });

// Single precision is the double render rounded, also for blocks longer than the scratch
// buffers (rendered in pieces, the host clock moved on between them).
TEST(VstRender, SinglePrecisionIsTheDoubleRenderRounded)
{
    const int blocks[] = {512, 9000, 1, 8192, 8193, 300, 17000};
    constexpr int longest = 17000;
    std::unique_ptr<HostedPlugin> plugins[2] = {vsttest::makePlugin(), vsttest::makePlugin()};
    plugins[1]->setPrecision(Precision::Single);
    for (auto& p : plugins) {
        p->setSampleRate(48000.0f);
        p->setBlockSize(longest);
        p->resume();
        p->setParameter(kParamHumanize, 0.0f);
        loadKit(*p);
        p->timeInfo().tempoBpm = 141.0;
        p->timeInfo().samplePosition = 0.0;
        p->timeInfo().flags = rdx::vsthost::playingFlags;
        p->setParameter(kParamPlay, 1.0f);
    }
    double loudest = 0.0;
    for (int round = 0; round < 3; ++round) {
        for (int frames : blocks) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", block of " << frames);
            for (auto& p : plugins) {
                p->queueMidi(frames - 1, 0x99, 36, 127);
                p->process(frames);
            }
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < frames; ++i)
                    ASSERT_EQ(static_cast<float>(plugins[0]->output(c)[i]), plugins[1]->output(c)[i])
                        << "output " << c << " frame " << i;
            loudest = std::max(loudest, peakOf(plugins[0]->outputs(), frames));
        }
    }
    EXPECT_GT(loudest, 0.01);
    EXPECT_EQ(plugins[1]->timeInfo().samplePosition, plugins[0]->timeInfo().samplePosition);
}

TEST(VstRender, MidiNotesStartAtTheirFrameOffsets)
{
    constexpr int block = 512;
    auto plugin = startedPlugin(44100.0f, block);
    loadKit(*plugin);
    for (int offset : {0, 1, 100, 511}) {
        SCOPED_TRACE(testing::Message() << "offset " << offset);
        for (int note : {36, 38, 42}) {
            SCOPED_TRACE(testing::Message() << "note " << note);
            ASSERT_TRUE(plugin->queueMidi(offset, 0x90, static_cast<uint8_t>(note), 100));
            plugin->process(block);
            int first = -1;
            for (int i = 0; i < block && first < 0; ++i)
                if (plugin->output(0)[i] != 0.0 || plugin->output(1)[i] != 0.0)
                    first = i;
            EXPECT_EQ(first, offset);
            // Let the sample end before the next note.
            for (int b = 0; b < 14; ++b)
                plugin->process(block);
            EXPECT_EQ(peakOf(plugin->outputs(), block), 0.0);
        }
    }
}

// A host that renders offline (Ardour's export right after a session opens) starts rendering at
// once after resume: the plug-in waits for its kit there, so the notes of the first block play.
// At any other process level the render never waits: the kit the first block asks for is not
// in place yet, and its notes are lost, as a real-time host would lose them.
TEST(VstRender, AnOfflineRenderAtOnceAfterResumePlaysEveryInstrumentFromTheFirstBlock)
{
    constexpr int block = 512;
    struct Instrument {
        int index;     // of the mixer's strips: Kick 0, Snare 1, HiHat 3
        uint8_t note;
    };
    const Instrument instruments[] = {{0, 36}, {1, 38}, {3, 42}};
    struct Case {
        int32_t processLevel;
        bool playsFromTheStart;
    };
    const Case cases[] = {
        {kVstProcessLevelOffline, true},
        {kVstProcessLevelRealtime, false},
        {kVstProcessLevelUnknown, false},
        {kVstProcessLevelPrefetch, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "process level " << c.processLevel);
        auto plugin = vsttest::makePlugin();
        plugin->processLevel.store(c.processLevel);
        plugin->setSampleRate(44100.0f);
        plugin->setBlockSize(block);
        plugin->resume();
        // Each instrument on its own output pair.
        for (const Instrument& i : instruments)
            plugin->setParameter(g_mixerParams[i.index][kStripOut], static_cast<float>(i.index) / 7.0f);
        // All on the first frame: they take effect before the first render call serves the loader.
        for (const Instrument& i : instruments)
            plugin->queueMidi(0, 0x99, i.note, 100);
        std::vector<double> pairPeaks(channels / 2, 0.0);
        for (int b = 0; b * block < 44100; ++b) {
            plugin->process(block);
            for (int c = 0; c < channels; ++c)
                for (int n = 0; n < block; ++n)
                    pairPeaks[c / 2] = std::max(pairPeaks[c / 2], std::fabs(plugin->output(c)[n]));
        }
        for (const Instrument& i : instruments) {
            SCOPED_TRACE(testing::Message() << "note " << int(i.note));
            if (c.playsFromTheStart)
                EXPECT_GT(pairPeaks[static_cast<std::size_t>(i.index)], 0.001);
            else
                EXPECT_EQ(pairPeaks[static_cast<std::size_t>(i.index)], 0.0);
        }
    }
}

// An event list with a system-exclusive event and null entries among two MIDI events plays
// exactly what the engine plays for the two MIDI events.
TEST(VstRender, AnEventListHandsOnlyItsMidiEventsToTheEngine)
{
    constexpr int block = 512;
    auto plugin = startedPlugin(44100.0f, block);
    PluginProcess engine;
    engine.setSampleRate(44100.0f);
    Buffers buffers(block);
    loadKit(*plugin);
    loadKit(engine, buffers, block);

    VstEventsStorage<6> list{};
    VstEvent sysex{};
    sysex.type = 6;
    sysex.byteSize = 24;
    sysex.deltaFrames = 5;
    VstMidiEvent kick{};
    kick.type = kVstMidiType;
    kick.byteSize = 24;
    kick.deltaFrames = 50;
    kick.midiData[0] = 0x99;
    kick.midiData[1] = 36;
    kick.midiData[2] = 120;
    VstMidiEvent snare = kick;
    snare.deltaFrames = 200;
    snare.midiData[1] = 38;
    snare.midiData[2] = 64;
    list.header.numEvents = 5;
    list.at(0) = &sysex;
    list.at(1) = reinterpret_cast<VstEvent*>(&kick);
    list.at(2) = nullptr;
    list.at(3) = reinterpret_cast<VstEvent*>(&snare);
    list.at(4) = nullptr;
    EXPECT_EQ(plugin->dispatch(effProcessEvents, 0, 0, &list.header), 1);
    engine.dispatchMidiEvent(midiEvent(50, 0x99, 36, 120));
    engine.dispatchMidiEvent(midiEvent(200, 0x99, 38, 64));
    for (int b = 0; b < 4; ++b) {
        plugin->process(block);
        engine.process(nullptr, buffers.pointers, block, 0, channels);
        SCOPED_TRACE(testing::Message() << "block " << b);
        ASSERT_NO_FATAL_FAILURE(expectSameOutputs(*plugin, buffers, block));
    }
    EXPECT_GT(peakOf(buffers.pointers, block), 0.0);
}

// Hosts call in any order: renders before resume and before a rate, odd rates and block sizes,
// suspend and resume again. The plug-in keeps playing notes where they belong.
TEST(VstRender, CallsInAnyOrderLeaveAWorkingPlugin)
{
    auto plugin = vsttest::makePlugin();
    plugin->setBlockSize(256);
    plugin->process(256);
    plugin->dispatch(effSetSampleRate, 0, 0, nullptr, 0.0f);
    plugin->dispatch(effSetSampleRate, 0, 0, nullptr, -44100.0f);
    plugin->dispatch(effSetSampleRate, 0, 0, nullptr, std::nanf(""));
    plugin->dispatch(effSetBlockSize, 0, -1);
    plugin->dispatch(effMainsChanged, 0, 0);
    plugin->process(256);
    plugin->dispatch(effMainsChanged, 0, 1);
    plugin->dispatch(effMainsChanged, 0, 1);
    plugin->setSampleRate(44100.0f);
    plugin->process(256);
    loadKit(*plugin);
    plugin->queueMidi(77, 0x99, 36, 100);
    plugin->process(256);
    EXPECT_EQ(plugin->output(0)[76], 0.0);
    EXPECT_NE(plugin->output(0)[77], 0.0);
    EXPECT_EQ(engineOf(*plugin).getSampleRate(), 44100.0f);
}

TEST(VstRender, TimeInfoSetsTheEnginesTempoTransportAndPosition)
{
    auto plugin = startedPlugin(44100.0f, 64);
    PluginProcess& engine = engineOf(*plugin);
    struct Case {
        const char* what;
        bool answered;
        int32_t flags;
        double tempo;
        double position;
        double expectTempo;
        bool expectPlaying;
        double expectPosition;
    };
    const Case cases[] = {
        {"playing with a position", true, 0x2 | 0x200 | 0x400, 97.0, 1000.0, 97.0, true, 1000.0},
        {"no time info keeps it all", false, 0, 50.0, 7.0, 97.0, true, 1000.0},
        {"playing without a musical position is stopped", true, 0x2 | 0x400, 133.0, 64.0, 133.0, false, 64.0},
        {"a valid position alone is stopped", true, 0x200, 90.0, 128.0, 90.0, false, 128.0},
        {"the tempo counts without its valid flag", true, 0x2 | 0x200, 141.5, 0.0, 141.5, true, 0.0},
        {"stopped", true, 0, 120.0, 5.0, 120.0, false, 5.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        plugin->answerTimeInfo = c.answered;
        plugin->timeInfo().flags = c.flags;
        plugin->timeInfo().tempoBpm = c.tempo;
        plugin->timeInfo().samplePosition = c.position;
        // The single-precision call reads the time too; a render of 0 frames still does.
        const int before = plugin->requestCount(audioMasterGetTime);
        plugin->effect().processReplacing(&plugin->effect(), nullptr, nullptr, 0);
        EXPECT_EQ(plugin->requestCount(audioMasterGetTime), before + 1);
        plugin->process(64);
        EXPECT_EQ(plugin->lastTimeRequest(), 0x603);
        EXPECT_EQ(engine.getHostTempo(), c.expectTempo);
        EXPECT_EQ(engine.getHostPlaying(), c.expectPlaying);
        EXPECT_EQ(engine.getHostSamplePosition(), c.expectPosition);
    }
}

TEST(VstRender, BlockSizeStaysWithThePlugin)
{
    auto plugin = vsttest::makePlugin();
    const int before = engineOf(*plugin).getBlockSize();
    plugin->setBlockSize(333);
    auto* effect = static_cast<AudioEffect*>(plugin->effect().object);
    EXPECT_EQ(effect->getBlockSize(), 333);
    EXPECT_EQ(engineOf(*plugin).getBlockSize(), before);
}

// A host scan creates and closes the plug-in many times in a row; half of these also start a
// render, which sets the loader to work on the kit that the close then interrupts.
TEST(VstRender, TwoHundredCreateAndDestroyCycles)
{
    for (int i = 0; i < 200; ++i) {
        SCOPED_TRACE(testing::Message() << "cycle " << i);
        auto plugin = vsttest::makePlugin();
        ASSERT_EQ(plugin->text(effGetEffectName), "Brennic Ritmova Drum");
        if (i % 2 == 1) {
            plugin->setSampleRate(i % 4 == 1 ? 44100.0f : 48000.0f);
            plugin->setBlockSize(256);
            plugin->resume();
            plugin->queueMidi(3, 0x99, 38, 100);
            for (int b = 0; b < i % 5; ++b)
                plugin->process(256);
        }
    }
}

intptr_t quietHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

TEST(VstRender, AnEntryWhoseEngineCannotStartGivesNoPluginAndSaysWhy)
{
    testfiles::TempFolder empty;
    bn::overrideMainPath(empty.path());
    testing::internal::CaptureStderr();
    AEffect* effect = VSTPluginMain(&quietHost);
    const std::string said = testing::internal::GetCapturedStderr();
    vsttest::fixtureFolder();  // back to the fixture for the other tests
    EXPECT_EQ(effect, nullptr);
    EXPECT_NE(said.find("could not start"), std::string::npos) << said;
    EXPECT_NE(said.find(empty.path()), std::string::npos) << said;
}

}  // namespace
