// Cost of the sequencer per render block: the play state, the clock, bar ends and the notes of
// a dense pattern (sixteenths on eight keys), with the notes themselves only counted.
#include "PluginAudioData.h"
#include "Sequencer.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

class CountingOutput : public SequencerOutput {
public:
    void sequencerNoteOn(int, int, long) noexcept override { ++notes; }
    void sequencerFillEnded() noexcept override {}
    void sequencerTempo(double) noexcept override {}
    long notes = 0;
};

std::vector<bn::Rhythm> denseRhythm()
{
    bn::Rhythm r;
    bn::MidiTrack track;
    for (int bar = 0; bar < 4; ++bar)
        for (int step = 0; step < 16; ++step)
            for (int key = 0; key < 8; ++key)
                track.events.push_back({bar * 4.0 + step * 0.25, 36 + key, 100});
    track.length = 16.0;
    r.variations.tracks.push_back(track);
    return {r};
}

// range(0): frames per block.
void BM_AutoPlay(benchmark::State& state)
{
    const int frames = static_cast<int>(state.range(0));
    PluginAudioData params;
    const std::vector<bn::Rhythm> rhythms = denseRhythm();
    CountingOutput out;
    Sequencer sequencer(params, rhythms, out, 1);
    params.getParam(kParamInternalBpm)->set(1.0f);
    params.getParam(kParamBpm)->set(0.5f); // 170 BPM
    params.getParam(kParamPlay)->set(1.0f);
    const HostTime host;
    for (auto _ : state)
        sequencer.autoPlay(frames, host, 44100.0);
    state.SetItemsProcessed(state.iterations());
    state.counters["notes/block"] = benchmark::Counter(static_cast<double>(out.notes) / state.iterations());
}
BENCHMARK(BM_AutoPlay)->Arg(64)->Arg(512)->Arg(8192);

} // namespace
