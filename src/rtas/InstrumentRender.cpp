/*
 * Forwards the sample rate and each host block to the shared engine; render reads each field of
 * the HostBlock, passing MIDI only when a packet buffer exists and transport values only when a
 * reading exists and its query succeeded.
 */
#include "InstrumentRender.h"

namespace rtasshell {

void InstrumentRender::setSampleRate(float rate)
{
    // Comparing first spares the engine's rate change, and the loader lock it takes, when the host
    // repeats the same rate.
    if (rate != engine_->getSampleRate())
        engine_->setSampleRate(rate);
}

void InstrumentRender::render(const HostBlock& block) noexcept
{
    if (block.bypassed) {
        copyBypassed(block.inputs, block.inputCount, block.outputs, block.outputCount, block.frames);
    } else {
        PluginProcess& engine = *engine_;
        // The null test in the loop condition stops at once when midiCount is positive but no
        // packet buffer was handed over.
        for (int i = 0; i < block.midiCount && block.midiPackets; ++i)
            engine.dispatchMidiEvent(
                midiEventFromPacket(block.midiPackets + midiPacketBytes * static_cast<std::size_t>(i), block.frames));
        if (const TransportReading* t = block.transport) {
            if (t->tempoRead)
                engine.setHostTempo(t->tempoBpm);
            if (t->playingRead)
                engine.setHostPlaying(t->playing);
            if (t->positionRead)
                engine.setHostSamplePosition(t->samplePosition);
        }
        engine.process(block.inputs, block.outputs, block.frames, block.inputCount, block.outputCount);
    }
    // Raised after whichever path wrote the outputs, so a bypassed block meters its copied input.
    meters_.raise(block.outputs, block.outputCount, block.frames);
}

} // namespace rtasshell
