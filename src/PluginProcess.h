#pragma once
// The engine object: voices, mixer, limiters and MIDI input on the loaded kit.
//
// Threads: the host's audio thread calls process, dispatchMidiEvent and through them noteOn
// and noteOff; the main thread constructs, sets the sample rate and block size, and wires the
// loader and the editor's listener. The loader thread shares two things with the audio thread:
// the per-key lookup records (KeyLookupTable) and the atomic loading key. While the loader
// swaps key k it sets the loading key to k, noteOn refuses k, and the render removes k's
// voices before the loader frees their samples; so a voice's plain sample pointer stays
// valid for its whole life.

#include "AudioProcess.h"
#include "BNEventListener.h"
#include "EngineConfig.h"
#include "KeyLookup.h"
#include "MidiEvent.h"
#include "MidiFilter.h"
#include "OutputLimiters.h"
#include "PluginAudioData.h"
#include "VoicePool.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class PluginProcess : public bn::audio::AudioProcess {
public:
    using Listener = biz::brennic::util::BNEventListener;

    // Main thread. Builds the parameter table, the voice pool, the internal buffers and the
    // two MIDI filters (0 standard, empty; 1 V-Drums); starts at 44100 Hz.
    PluginProcess();
    ~PluginProcess() override;

    // Audio thread. Renders `frames` frames into outputs[0..15]; the inputs, the first output
    // and the output count are not used. A block longer than the internal buffers is rendered
    // in pieces, so the result does not depend on the host's block size.
    void process(double** inputs, double** outputs, int frames, int firstOutput, int outputCount) noexcept override;

    // Main thread. Release rates follow the rate; a rate of 0 or below is ignored.
    void setSampleRate(float rate) override;
    // Main thread. Grows the internal buffers to `frames` (they never shrink).
    void setBlockSize(int frames) override;

    // Audio thread, from the plug-in shell's event call, before the block's process.
    void dispatchMidiEvent(bn::MidiEvent event) noexcept;

    // Audio thread. Starts the voices of `note` at `velocity`, `offset` frames into the
    // current block. `channel` is not used.
    void noteOn(long channel, long note, long velocity, long offset) noexcept;
    // Audio thread. note -3: voices whose key went up under the sustain fade at the quick
    // rate; note -2: every voice stops at once; channel -1: every voice of `note` stops at
    // once (the kit swap); otherwise the voices of `note` fade (hi-hat rate for 46, normal
    // rate for others), or only lift their key while the sustain is held.
    void noteOff(long channel, long note) noexcept;

    // Main thread, at construction: fills `filter` with the V-Drums note and pedal rules.
    static void initVDrumsFilter(bn::audio::MidiFilter& filter);

    // Main thread, by whoever wires the loader, before its thread runs: the records noteOn
    // reads and the loader's loading key (-1 while no key is being swapped). Both stay owned
    // by the loader and must outlive their use here. Until set, notes start nothing.
    void setKeyLookup(const bn::KeyLookupTable* keys, const std::atomic<int>* loadingKey) noexcept;

    // Main thread (the editor opening or closing); null detaches.
    void setEventListener(Listener* listener) noexcept;

    // Audio thread. The mix of one piece of a block into 16 cleared buffers of at least
    // `frames` doubles: voices, then the limiters while "Limiter On/Off" is on, then the
    // level meters to the listener. The full render calls this after the sequencer.
    void mixBlock(double* const* buffers, int frames) noexcept;

    const std::shared_ptr<PluginAudioData>& getAudioData() const noexcept { return audioData_; }
    const VoicePool& getVoices() const noexcept { return voices_; }
    bool getSustain() const noexcept { return sustain_ != 0; }
    bool getPreviousSustain() const noexcept { return sustainPrevious_ != 0; }
    float getSampleRate() const noexcept { return sampleRate_; }
    const bn::audio::MidiFilter& getMidiFilter(int mapping) const noexcept { return filters_[mapping == 1 ? 1 : 0]; }

private:
    void allocateBuffers(int frames);

    std::shared_ptr<PluginAudioData> audioData_;
    std::uint8_t sustain_ = 0;         // controller 64 at 127 sets it; below 64 clears it
    std::uint8_t sustainPrevious_ = 0; // its value before the last change
    VoicePool voices_{voiceCapacity};
    // Release steps in level per frame: hi-hat 1/7.5 s, normal 2.5 s, quick 50 ms from full level.
    float hiHatRate_ = 0.0f;
    float normalRate_ = 0.0f;
    float quickRate_ = 0.0f;
    float sampleRate_ = 0.0f;
    bn::dsp::OutputLimiters limiters_;
    const bn::KeyLookupTable* keys_ = nullptr;
    const std::atomic<int>* loadingKey_ = nullptr;
    std::atomic<Listener*> listener_{nullptr};
    std::vector<double> bufferData_;             // 16 buffers, bufferStride_ apart
    std::array<double*, outputChannelCount> buffers_{};
    int bufferFrames_ = 0;
    std::array<bn::audio::MidiFilter, 2> filters_;
    std::vector<bn::audio::FilterMidiData> filterOutputs_; // reserved for the longest answer
};
