// The instrument's RTAS block on the engine's RTAS form with the fixture kit: MIDI packets,
// transport, bypass, the 18 channels and their peaks.

#include "InstrumentRender.h"

#include "CountingNew.h"
#include "FloatChannels.h"
#include "RtasFormFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Registered during static initialisation, so gtest sets this environment up before the first test
// in the program runs; the pointer is kept only so that the call happens.
testing::Environment* const planData = testing::AddGlobalTestEnvironment(new engineform::PlanDataEnvironment);

using Channels = FloatChannels;

// Each {offset, status, data1, data2} becomes one packet: the offset in the first four bytes in
// native order, the MIDI bytes at 8, 9 and 10, and zeros elsewhere. The packets are laid end to
// end, so {100, 0x90, 36, 127} puts 100 in bytes 0..3.
std::vector<std::uint8_t> packets(std::initializer_list<std::array<std::uint32_t, 4>> events)
{
    std::vector<std::uint8_t> bytes;
    for (const auto& e : events) {
        std::uint8_t p[rtasshell::midiPacketBytes] = {};
        std::memcpy(p, &e[0], 4);
        p[8] = static_cast<std::uint8_t>(e[1]);
        p[9] = static_cast<std::uint8_t>(e[2]);
        p[10] = static_cast<std::uint8_t>(e[3]);
        bytes.insert(bytes.end(), p, p + sizeof p);
    }
    return bytes;
}

// Setting the rate asks the engine for the kit, and waitForKit then waits for it to load.
// EXPECT_TRUE does not stop the test, so the instrument is returned even when loading timed out.
std::unique_ptr<rtasshell::InstrumentRender> loadedInstrument()
{
    auto render = std::make_unique<rtasshell::InstrumentRender>(std::make_shared<PluginProcess>());
    render->setSampleRate(44100.0f);
    EXPECT_TRUE(engineform::waitForKit(render->engine()));
    return render;
}

// The block only points into the FloatChannels' pointer arrays, so both channel sets must outlive
// it; MIDI, transport and bypass keep HostBlock's defaults.
rtasshell::HostBlock blockOf(Channels& in, Channels& out, int frames)
{
    rtasshell::HostBlock b;
    b.inputs = in.pointers.data();
    b.inputCount = static_cast<int>(in.pointers.size());
    b.outputs = out.pointers.data();
    b.outputCount = static_cast<int>(out.pointers.size());
    b.frames = frames;
    return b;
}

} // namespace

TEST(RtasShellInstrument, PacketAtOffsetHundredStartsTheKickAtFrameHundred)
{
    auto instrument = loadedInstrument();
    // Outputs start at 7.0 so that any sample the render skipped would stand out from the zeros
    // expected before the note.
    Channels in(2, 512, 0.0f), out(18, 512, 7.0f);
    const auto midi = packets({{100, 0x90, 36, 127}});
    rtasshell::HostBlock b = blockOf(in, out, 512);
    b.midiPackets = midi.data();
    b.midiCount = 1;
    instrument->render(b);
    for (int c : {0, 2}) {
        const auto& channel = out.data[static_cast<std::size_t>(c)];
        EXPECT_TRUE(std::all_of(channel.begin(), channel.begin() + 100, [](float x) { return x == 0.0f; })) << c;
        EXPECT_NE(channel[100], 0.0f) << c;
    }
    EXPECT_GT(instrument->meters().peak(0), 0.0f);
    // The note sounds in pair 0, so meter 0 rises and meter 5 stays at zero.
    EXPECT_EQ(instrument->meters().peak(5), 0.0f); // pair 1 is silent
}

TEST(RtasShellInstrument, BypassedEveryOutputCarriesItsInputAndTheSequencerStandsStill)
{
    auto instrument = loadedInstrument();
    PluginProcess& engine = instrument->engine();
    // Internal BPM and play are on so that the sequencer would advance if the block were rendered
    // normally.
    engine.setPadValue(kParamInternalBpm, 1.0f);
    engine.setPadValue(kParamPlay, 1.0f);
    Channels in(18, 256, 0.0f), out(18, 256, 7.0f);
    // Input channel c holds 0.01 * (c + 1), for example 0.18 on channel 17, so every output can be
    // matched to its own input.
    for (int c = 0; c < 18; ++c)
        std::fill(in.data[static_cast<std::size_t>(c)].begin(), in.data[static_cast<std::size_t>(c)].end(), 0.01f * (c + 1));
    rtasshell::HostBlock b = blockOf(in, out, 256);
    const auto midi = packets({{0, 0x90, 38, 100}});
    b.midiPackets = midi.data();
    b.midiCount = 1;
    b.bypassed = true;
    const std::int64_t counter = engine.getSequencer().getSampleCounter();
    for (int i = 0; i < 4; ++i)
        instrument->render(b);
    EXPECT_EQ(engine.getSequencer().getSampleCounter(), counter);
    EXPECT_EQ(engine.getVoices().activeCount(), 0); // the packet was not read
    for (int c = 0; c < 18; ++c)
        EXPECT_EQ(out.data[static_cast<std::size_t>(c)], in.data[static_cast<std::size_t>(c)]) << c;
    EXPECT_EQ(instrument->meters().peak(17), in.data[17][0]); // the meters show the bypassed signal

    // The same block with bypass off moves the counter, which shows that bypass alone held it
    // still.
    b.bypassed = false;
    instrument->render(b);
    EXPECT_GT(engine.getSequencer().getSampleCounter(), counter);
}

TEST(RtasShellInstrument, TransportReachesTheEngineAndAFailedQueryKeepsThePreviousValue)
{
    auto instrument = loadedInstrument();
    PluginProcess& engine = instrument->engine();
    Channels in(2, 64, 0.0f), out(18, 64, 0.0f);
    rtasshell::HostBlock b = blockOf(in, out, 64);
    rtasshell::TransportReading t;
    t.tempoRead = t.playingRead = t.positionRead = true;
    t.tempoBpm = 97.0;
    t.playing = true;
    t.samplePosition = 44100.0;
    b.transport = &t;
    instrument->render(b);
    EXPECT_EQ(engine.getHostTempo(), 97.0);
    EXPECT_TRUE(engine.getHostPlaying());
    EXPECT_EQ(engine.getHostSamplePosition(), 44100.0);

    // Every read flag is left false, so the 1.0 and 5.0 placed here must not reach the engine.
    rtasshell::TransportReading failed; // every query failed
    failed.tempoBpm = 1.0;
    failed.samplePosition = 5.0;
    b.transport = &failed;
    instrument->render(b);
    EXPECT_EQ(engine.getHostTempo(), 97.0);
    EXPECT_TRUE(engine.getHostPlaying());
    EXPECT_EQ(engine.getHostSamplePosition(), 44100.0);
}

TEST(RtasShellInstrument, AnEqualRateRequestsNoKitAndANewOneReloads)
{
    auto instrument = loadedInstrument();
    // The same rate asks for no reload; a different rate is set at once and starts a load, which
    // waitForKit then waits out.
    instrument->setSampleRate(44100.0f);
    EXPECT_FALSE(instrument->engine().isKitLoading());
    instrument->setSampleRate(48000.0f);
    EXPECT_EQ(instrument->engine().getSampleRate(), 48000.0f);
    EXPECT_TRUE(engineform::waitForKit(instrument->engine()));
}

TEST(RtasShellInstrument, RenderWithMidiTransportAndMetersAllocatesNothing)
{
    auto instrument = loadedInstrument();
    instrument->engine().setPadValue(kParamPlay, 1.0f);
    Channels in(2, 9000, 0.0f), out(18, 9000, 0.0f);
    // The packet at offset 9999 lies past the end of both block lengths used below, so it takes
    // the conversion's clamp every time.
    const auto midi = packets({{0, 0x90, 36, 127}, {300, 0x90, 38, 90}, {9999, 0xB0, 64, 127}});
    rtasshell::TransportReading t;
    t.tempoRead = t.playingRead = t.positionRead = true;
    t.tempoBpm = 120.0;
    std::int32_t values[18];
    std::uint8_t clips[18];
    // Counted after all setup, so only render and readMeters are measured. Blocks alternate
    // between 512 and 9000 frames, and i = 4, 9 and 14 are bypassed.
    const long before = allocationCount();
    for (int i = 0; i < 16; ++i) {
        rtasshell::HostBlock b = blockOf(in, out, i % 2 ? 9000 : 512);
        b.midiPackets = midi.data();
        b.midiCount = 3;
        b.transport = &t;
        b.bypassed = i % 5 == 4;
        instrument->render(b);
        instrument->readMeters(values, clips, 18);
    }
    EXPECT_EQ(allocationCount() - before, 0);
}
