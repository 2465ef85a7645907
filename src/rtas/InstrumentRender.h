#pragma once
// The instrument's side of one RTAS audio block, between the library's process (which reads the
// host's bypass state, MIDI node and transport) and the engine: bypass copy or MIDI, transport
// and the engine's render, then the output peaks for the meters.
//
// Threads. render runs on the host's audio thread; readMeters where the library polls the
// meters; setSampleRate on the main thread (the host's rate selector, the effect's
// initialisation). The engine's rate change takes its loader's lock, so the render never
// changes the rate: it plays at the rate the main thread handed over.

#include "PluginProcess.h"
#include "RenderSteps.h"

#include <cstdint>
#include <memory>

namespace rtasshell {

// What the host's transport answered for this block. A query that failed keeps the engine's
// previous value.
struct TransportReading {
    bool tempoRead = false;
    double tempoBpm = 0.0;
    bool playingRead = false;
    bool playing = false;
    bool positionRead = false;
    double samplePosition = 0.0; // frames on the host's timeline at the block's first frame
};

// One block as the library hands it over.
struct HostBlock {
    float** inputs = nullptr;
    int inputCount = 0;
    float** outputs = nullptr;
    int outputCount = 0;
    int frames = 0;
    bool bypassed = false;
    const std::uint8_t* midiPackets = nullptr;   // midiPacketBytes each, in the host's order
    int midiCount = 0;
    const TransportReading* transport = nullptr; // null: no transport object
};

class InstrumentRender {
public:
    explicit InstrumentRender(std::shared_ptr<PluginProcess> engine) : engine_(std::move(engine)) {}

    // Main thread. Hands a new rate (Hz) to the engine; an equal rate changes nothing.
    void setSampleRate(float rate);

    // Audio thread. Bypassed: every output carries its input (copyBypassed) and the
    // engine does not run, so its sequencer stands still. Otherwise the packets reach the
    // engine's dispatchMidiEvent in order, the transport its host time, and the engine renders
    // all 18 host channels. Both ways the outputs raise the meters' peaks.
    void render(const HostBlock& block) noexcept;

    // The meter poll (OutputMeters::read); returns whether a channel clipped.
    bool readMeters(std::int32_t* values, std::uint8_t* clips, int count) noexcept { return meters_.read(values, clips, count); }

    PluginProcess& engine() const noexcept { return *engine_; }
    const OutputMeters& meters() const noexcept { return meters_; }

private:
    std::shared_ptr<PluginProcess> engine_;
    OutputMeters meters_;
};

} // namespace rtasshell
