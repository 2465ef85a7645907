// What the RTAS shell adds to the engine's render: one block through the shell's render (18
// channels, three MIDI packets, the transport, the peaks of every channel) against the RTAS
// form's PluginProcess::process alone on the same 18 channels, at 32 and 512 frames. The
// engine plays the dense rhythm of RenderBench (Libi, variation 20, 120 BPM, every instrument on
// its own pair) with the generated kit.
#include "InstrumentRender.h"
#include "MainPath.h"
#include "RhythmInfo.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

constexpr float sampleRate = 44100.0f;
constexpr int maxFrames = 512;
constexpr int libi = 13;
constexpr int denseVariation = 20;

float normalised(double x, double low, double high)
{
    return static_cast<float>((x - low) / (high - low));
}

struct Channels {
    std::vector<float> data = std::vector<float>(hostChannelCount * maxFrames);
    std::array<float*, hostChannelCount> pointers{};
    Channels()
    {
        for (int c = 0; c < hostChannelCount; ++c)
            pointers[static_cast<std::size_t>(c)] = data.data() + c * maxFrames;
    }
};

std::unique_ptr<rtasshell::InstrumentRender> playingInstrument(Channels& outputs)
{
    bn::overrideMainPath(RDX_RENDER_BENCH_CONTENT);
    auto instrument = std::make_unique<rtasshell::InstrumentRender>(std::make_shared<PluginProcess>());
    PluginProcess& engine = instrument->engine();
    instrument->setSampleRate(sampleRate);
    engine.setPadValue(kParamInstrument, 0.0f);
    engine.setPadValue(kParamRhythm, normalised(libi, 0, kRhythmCount - 1));
    engine.setPadValue(kParamSubRhythm, normalised(denseVariation, 0, 23));
    engine.setPadValue(kParamHumanize, 0.1f);
    engine.setPadValue(kParamInternalBpm, 1.0f);
    engine.setPadValue(kParamBpm, normalised(120, 20, 320));
    for (int instrumentIndex = 0; instrumentIndex < kInstrumentCount; ++instrumentIndex)
        engine.setPadValue(g_mixerParams[instrumentIndex][kStripOut], static_cast<float>(instrumentIndex) / 7.0f);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    do {
        engine.process(nullptr, outputs.pointers.data(), maxFrames, 0, hostChannelCount);
        if (std::chrono::steady_clock::now() > giveUp)
            throw std::runtime_error("the kit did not load within 60 s");
    } while (engine.isKitLoading());
    engine.setPadValue(kParamPlay, 1.0f);
    return instrument;
}

void BM_RtasEngineProcess(benchmark::State& state)
{
    const int frames = static_cast<int>(state.range(0));
    Channels outputs;
    const auto instrument = playingInstrument(outputs);
    PluginProcess& engine = instrument->engine();
    double position = 0.0;
    for (auto _ : state) {
        engine.setHostTime(120.0, true, position); // as the shell hands the transport over
        position += frames;
        engine.process(nullptr, outputs.pointers.data(), frames, 0, hostChannelCount);
        benchmark::DoNotOptimize(outputs.data.data());
    }
    state.SetItemsProcessed(state.iterations() * frames);
}

void BM_RtasShellRender(benchmark::State& state)
{
    const int frames = static_cast<int>(state.range(0));
    Channels inputs, outputs;
    const auto instrument = playingInstrument(outputs);
    // Three packets a block that go through the engine's MIDI input but start no voice (a
    // controller, a note-on at velocity 0, a pitch bend), so both sides mix the same voices.
    std::uint8_t packets[3 * rtasshell::midiPacketBytes] = {};
    const std::uint32_t offsets[3] = {0, 7, static_cast<std::uint32_t>(frames - 1)};
    const std::uint8_t bytes[3][3] = {{0xB0, 1, 64}, {0x99, 56, 0}, {0xE0, 0, 64}};
    for (int i = 0; i < 3; ++i) {
        std::memcpy(packets + i * rtasshell::midiPacketBytes, &offsets[i], 4);
        std::memcpy(packets + i * rtasshell::midiPacketBytes + 8, bytes[i], 3);
    }
    rtasshell::TransportReading transport;
    transport.tempoRead = transport.playingRead = transport.positionRead = true;
    transport.tempoBpm = 120.0;
    rtasshell::HostBlock block;
    block.inputs = inputs.pointers.data();
    block.inputCount = 2;
    block.outputs = outputs.pointers.data();
    block.outputCount = hostChannelCount;
    block.frames = frames;
    block.midiPackets = packets;
    block.midiCount = 3;
    block.transport = &transport;
    for (auto _ : state) {
        instrument->render(block);
        transport.samplePosition += frames;
        benchmark::DoNotOptimize(outputs.data.data());
    }
    state.SetItemsProcessed(state.iterations() * frames);
}

BENCHMARK(BM_RtasEngineProcess)->Arg(32)->Arg(512)->MinTime(2.0);
BENCHMARK(BM_RtasShellRender)->Arg(32)->Arg(512)->MinTime(2.0);

} // namespace
