// What the RTAS shell adds to the engine's render: one block through the bundle's render
// callback as the project's host calls it (18 channels, three MIDI packets in the node's event
// table, the transport, the peaks of every channel), and through the shell's render core alone,
// against the RTAS form's PluginProcess::process alone on the same 18 channels, at 32 and 512
// frames. The engine plays the dense rhythm of RenderBench (Libi, variation 20, 120 BPM, every
// instrument on its own pair). The bundle reads the installed data folder; the engine here reads
// the same folder when one is installed, else the generated kit (then the bundle case is skipped).
#include "ControlValues.h"
#include "DenseRhythm.h"
#include "FileHelpers.h"
#include "InstrumentRender.h"
#include "MainPath.h"
#include "ProToolsFake.h"
#include "RtasHost.h"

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

struct Channels {
    std::vector<float> data = std::vector<float>(hostChannelCount * maxFrames);
    std::array<float*, hostChannelCount> pointers{};
    Channels()
    {
        for (int c = 0; c < hostChannelCount; ++c)
            pointers[static_cast<std::size_t>(c)] = data.data() + c * maxFrames;
    }
};

bool installedContent()
{
    static const bool installed = bn::checkFileReadable(getMainPath() + "/data/SetupData.xml");
    return installed;
}

std::unique_ptr<rtasshell::InstrumentRender> playingInstrument(Channels& outputs)
{
    if (!installedContent())
        bn::overrideMainPath(RDX_RENDER_BENCH_CONTENT);
    auto instrument = std::make_unique<rtasshell::InstrumentRender>(std::make_shared<PluginProcess>());
    PluginProcess& engine = instrument->engine();
    instrument->setSampleRate(sampleRate);
    for (const auto& [index, value] : densebench::denseRhythmSettings())
        engine.setPadValue(index, value);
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

// The bundle in the project's host, one instance at 44100 Hz playing the same rhythm.
void BM_RtasBundleCallback(benchmark::State& state)
{
    if (!installedContent()) {
        state.SkipWithError("no data folder installed: the bundle has no kit");
        return;
    }
    const int frames = static_cast<int>(state.range(0));
    constexpr std::uint32_t typeId = 0x53496E73u; // 'SIns'
    ProToolsFakeReset();
    ProToolsFakeSetGestalt(0x73647368u, 0, -5551); // 'sdsh': no message service
    ProToolsFakeSetGestalt(0x76717461u, 1, 0);     // 'vqta': blocks of the host's frame count
    ProToolsFakeSetTransport(120.0, 0, 0);
    rdx::rtashost::Host host;
    host.open(RDX_RTAS_BUNDLE_DIR);
    host.newPlugIn();
    host.giveCallback();
    host.call<rtas::Routine7>(7, 44100);
    std::int32_t index = 0;
    host.call<rtas::Routine19>(19, typeId, &index);
    rdx::rtashost::PublishedPlugIn plugIn;
    if (!host.lastPublished(&plugIn)) {
        state.SkipWithError("the bundle published no render callback");
        return;
    }
    auto set = [&](int control, float value) { host.call<rtas::Routine46>(46, typeId, index, control, floatToControlLong(value)); };
    for (const auto& [control, value] : densebench::denseRhythmSettings())
        set(control, value);
    rdx::rtashost::RenderBlock block(plugIn.inputs, plugIn.outputs, maxFrames);
    // The interface tells nothing of the loader: silent blocks for as long as a host waits.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
        block.run(plugIn);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    set(kParamPlay, 1.0f);
    block.setFrames(frames);
    std::uint8_t packets[3 * rtasshell::midiPacketBytes] = {};
    const std::uint32_t offsets[3] = {0, 7, static_cast<std::uint32_t>(frames - 1)};
    const std::uint8_t bytes[3][3] = {{0xB0, 1, 64}, {0x99, 56, 0}, {0xE0, 0, 64}};
    for (int i = 0; i < 3; ++i) {
        std::memcpy(packets + i * rtasshell::midiPacketBytes, &offsets[i], 4);
        std::memcpy(packets + i * rtasshell::midiPacketBytes + 8, bytes[i], 3);
    }
    std::int64_t position = 0;
    for (auto _ : state) {
        ProToolsFakeSetTransport(120.0, 1, position);
        ProToolsFakeSetMIDIEvents(1, 3, packets);
        block.run(plugIn);
        position += frames;
        benchmark::DoNotOptimize(block.output(17));
    }
    ProToolsFakeSetMIDIEvents(1, 0, nullptr);
    host.call<rtas::Routine20>(20, typeId, index);
    host.close();
    state.SetItemsProcessed(state.iterations() * frames);
}

BENCHMARK(BM_RtasEngineProcess)->Arg(32)->Arg(512)->MinTime(2.0);
BENCHMARK(BM_RtasShellRender)->Arg(32)->Arg(512)->MinTime(2.0);
BENCHMARK(BM_RtasBundleCallback)->Arg(32)->Arg(512)->MinTime(2.0);

} // namespace
