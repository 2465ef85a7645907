#pragma once
// The engine object: the parameter table, the rhythms and their sequencer, the loader and its
// thread, the voices, the mixer with its limiters, and MIDI input.
//
// Threads. The host's audio thread calls process, dispatchMidiEvent and through them noteOn
// and noteOff. The main thread constructs and destroys, sets the sample rate and wires the
// editor's listener. setPadValue, updatePlayFlags and the host-time setters may come from any
// thread (hosts deliver parameters on their main or their audio thread); they only store
// atomics and, for a kit change, reach the loader through a try-lock that the next render
// retries, so they never make the audio thread wait.
//
// The kit swap. The loader thread shares two things with the audio thread: the per-key lookup
// records and the per-key refusal flags. When the loader names the keys a kit change swaps,
// noteOn refuses them, and the render removes their voices (the handshake, served once per
// render piece, all named keys at once) before the loader frees their samples; so a voice's
// plain sample pointer stays valid for its whole life.

#include "AudioProcess.h"
#include "BNEventListener.h"
#include "DataLoad.h"
#include "EngineConfig.h"
#include "KeyLookup.h"
#include "LevelMeter.h"
#include "MidiEvent.h"
#include "MidiEventQueue.h"
#include "MidiFilter.h"
#include "OutputLimiters.h"
#include "PluginAudioData.h"
#include "Rhythm.h"
#include "Sequencer.h"
#include "Thread.h"
#include "VoicePool.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class PluginProcess : public bn::audio::BasicAudioProcess<MixSample>, private SequencerOutput {
public:
    using Listener = biz::brennic::util::BNEventListener;

    // Main thread. Builds the parameter table, reads the rhythm files (getMainPath() +
    // "/data/" + identifier + ".mid"), creates the loader on getMainPath() +
    // "/data/SetupData.xml", sets 44100 Hz, starts the loader thread and builds the V-Drums
    // filter. No kit is requested yet (see isKitLoading). A rhythm file that is missing,
    // unreadable or malformed becomes an empty rhythm, named with what is wrong with it in one
    // message box titled "Error" for all of them. Throws std::out_of_range when the first rhythm
    // has no variation (naming its file and why), and the loader's errors (after a message box
    // titled "Error" with their text).
    PluginProcess();
    // Main thread, once the audio thread has stopped calling: stops and joins the loader thread.
    ~PluginProcess() override;

    // Audio thread. Renders `frames` frames (0 or more) into the host channels outputs[0 .. n - 1]
    // with n = min(outputCount, hostChannelCount): in the VST 2 form the 16 mix buffers; in the
    // RTAS form the first pair twice (channels 0 and 1, the main output), then the 16 buffers
    // (channels 2 .. 17). The inputs and the first output are not used, and null output
    // pointers are skipped. The block is rendered in pieces: one ends at each queued MIDI event's
    // frame but a note-on's, where the event then takes effect, and none is longer than
    // maxBlockFrames; each piece moves the clock on. A note-on takes effect on its own frame
    // inside a piece; every event, before the rhythm's notes on its frame. So the output does not
    // depend on how the host cuts its time into blocks. The level meters go to the listener once
    // per call, over all its frames. A render of 0 frames applies the events at frame 0, runs the
    // sequencer, the pads and the handshake and writes nothing. Never allocates, waits or throws.
    void process(MixSample** inputs, MixSample** outputs, int frames, int firstOutput, int outputCount) noexcept override;

    // Main thread. Release rates follow the rate, and the loader converts samples to it (a new
    // rate reloads a kit already requested). The first call requests the first processed kit
    // when no kit was requested yet. A rate that is no number or outside minSampleRateHz ..
    // maxSampleRateHz changes nothing.
    void setSampleRate(float rate) override;
    // setBlockSize: the base's plain store; the internal buffers are fixed (maxBlockFrames).

    // Any thread. Sets parameter `index` of the current preset to the normalised `value`.
    // "Rhythm" and "Sub Rhythm" update the play state and, while the sequencer is stopped,
    // switch the pattern before the next block plays; "Instrument" and "Natural / Processed"
    // request the kit they name. An index that holds no parameter (outside 0..76 in the VST 2
    // form, outside 2..78 in the RTAS form) is ignored.
    void setPadValue(int index, float value) noexcept;

    // Audio thread (the plug-in shell, before each render); any thread may read them. A tempo
    // that is not finite or not above 0 is no tempo; the sample position counts frames on the
    // host's timeline at the block's first frame.
    void setHostTime(double tempoBpm, bool playing, double samplePosition) noexcept
    {
        setHostTempo(tempoBpm);
        setHostPlaying(playing);
        setHostSamplePosition(samplePosition);
    }
    void setHostTempo(double tempoBpm) noexcept { hostTempo_.store(tempoBpm, std::memory_order_release); }
    void setHostPlaying(bool playing) noexcept { hostPlaying_.store(playing, std::memory_order_release); }
    void setHostSamplePosition(double frames) noexcept { hostPosition_.store(frames, std::memory_order_release); }
    double getHostTempo() const noexcept { return hostTempo_.load(std::memory_order_acquire); }
    bool getHostPlaying() const noexcept { return hostPlaying_.load(std::memory_order_acquire); }
    double getHostSamplePosition() const noexcept { return hostPosition_.load(std::memory_order_acquire); }

    // Any thread (the editor's Fill button). The play-state update; true while the rhythm plays.
    bool updatePlayFlags() noexcept;

    // Any thread. True while a kit is wanted and not yet dealt with: before the first request,
    // while a request waits for the loader and while it loads (the swap needs a render call, so
    // the caller keeps rendering, 0-frame renders will do). False once the loader has loaded the
    // kit or given up on it (its message boxes tell why, and may still be up). A request for the
    // kit that is loading or in place changes nothing, so a host's re-sent "Instrument" leaves
    // it false; whichever thread wished last, its kit is the one loaded.
    bool isKitLoading() const noexcept;

    // Audio thread of an offline render only (the shell asks the host), before process: while
    // the kit is loading (isKitLoading), hands the wanted kit to the loader and serves its
    // handshake, as render calls would, and sleeps between looks, for at most `timeoutSeconds`.
    // True once no kit is loading; false when the time ran out (the render then plays what is
    // in place). A real-time render never calls it: it waits.
    bool awaitKit(double timeoutSeconds) noexcept;

    // Audio thread, from the plug-in shell's event call, before the render call of the block
    // that holds the event. Queues an event the engine acts on (see actsOn): that render call
    // applies it at its frame (frameOffset from the call's first frame; an event past the call's
    // frames waits for the calls after it). A full queue (midiEventCapacity events) drops it.
    // The others (note-offs, pitch bends, aftertouch, controllers neither the pedal nor a rule of
    // the mapping in use follows) are dropped here: they take no slot and cut no render piece.
    void dispatchMidiEvent(bn::MidiEvent event) noexcept;

    // Audio thread. Starts the voices of `note` at `velocity`, `offset` frames into the
    // current block. `channel` is not used.
    void noteOn(long channel, long note, long velocity, long offset) noexcept;
    // Audio thread. note -3: voices whose key went up under the sustain fade at the quick
    // rate; note -2: every voice stops at once; channel -1: every voice of `note` stops at
    // once (the kit swap); otherwise the voices of `note` that have started by frame `offset`
    // of the current block fade from that frame (hi-hat rate for 46, normal rate for others),
    // or only lift their key while the sustain is held.
    void noteOff(long channel, long note, long offset = 0) noexcept;

    // Main thread, at construction: fills `filter` with the V-Drums note and pedal rules.
    static void initVDrumsFilter(bn::audio::MidiFilter& filter);

    // How a block is rendered. Both give the same output bit for bit (the tests compare them over
    // long renders). `plain` is the reference: every internal buffer cleared, every limiter run,
    // the voices mixed frame by frame, the sequencer's parameters read at every block, the block
    // rendered into the internal buffers and copied out. It is not plain throughout: it runs the
    // same limiter kernels as `fast` (their vector loops where the CPU has them), the same
    // bar-line cache and the same search for a block's first pattern note; each of those has
    // tests of its own against its plain form. `fast` is what the plug-in runs.
    enum class RenderPath { fast, plain };
    // Main thread, between renders (tests and benchmarks).
    void setRenderPath(RenderPath path) noexcept;
    RenderPath renderPath() const noexcept { return renderPath_; }

    // Main thread, before rendering: the records noteOn reads and the keys it refuses.
    // The constructor wires the loader's; tests wire their own. Both must outlive their use.
    void setKeyLookup(const bn::KeyLookupTable* keys, const bn::KeyRefusals* refusals) noexcept;

    // Main thread (the editor opening or closing); null detaches. Once it returns, no event
    // reaches the previous listener any more (it waits for a send under way on the audio
    // thread), so the editor may go right after setEventListener(nullptr). Not from sendEvent.
    void setEventListener(Listener* listener) noexcept;
    // Any thread: the tempo in BPM the sequencer last reported (kEventTempo, sent only when it
    // changes, so an editor opened on a steady rhythm reads it here): 0 when it reported no tempo
    // (the host gives none), noTempoReported before it reported any. Sequentially consistent, as
    // the sequencer's store and its read of the listener: an editor that registers itself and
    // then reads the tempo either gets the event of a change or reads the changed tempo.
    static constexpr double noTempoReported = -1.0;
    double reportedTempo() const noexcept { return reportedTempo_.load(); }

    // The limiter stage of one block: the limiters over the voices' mix, then the level meters.
    // For an offline render that wants to run it on a thread of its own while the next block
    // mixes (rdx-render's direct path); the plug-in never hands it out.
    struct LimiterStage {
        int frames = 0;
        bool limiterOn = false;
        double limit = 0.0;
        double makeUp = 0.0;
        unsigned soundingPairs = 0; // bit k: pair k may hold signal; the others hold 0
    };
    // Main thread, between renders. While on, a fast-path process call of any length that renders
    // straight into 16 distinct host channels (the VST 2 form; none null, none sharing a sample)
    // with no listener attached leaves its limiter stage out: the channels hold the voices' mix,
    // and handedOutStage() tells what is left to do. Other calls run the stage as usual, on the
    // audio thread: the caller runs every stage handed out before such a call. Refused (false)
    // in the RTAS form and while a listener is attached; attaching one turns it off. The caller
    // runs every stage handed out, in order, with runLimiterStage.
    bool handOutLimiterStage(bool on) noexcept;
    // Audio thread, after process: the stage that call left out, or null when it ran it itself.
    const LimiterStage* handedOutStage() const noexcept { return stageHandedOut_ ? &handedOut_ : nullptr; }
    // Any one thread at a time, the stages in the order process handed them out (the next
    // process call may run meanwhile: while the stage is handed out, process leaves the limiters
    // alone): limits the 16 channels of that call as process would have.
    void runLimiterStage(const LimiterStage& stage, MixSample* const* channels) noexcept;

    const std::shared_ptr<PluginAudioData>& getAudioData() const noexcept { return audioData_; }
    const std::shared_ptr<bn::DataLoad>& getDataLoad() const noexcept { return loader_; }
    const std::vector<bn::Rhythm>& getRhythms() const noexcept { return rhythms_; }
    const Sequencer& getSequencer() const noexcept { return sequencer_; }
    const VoicePool& getVoices() const noexcept { return voices_; }
    bool getSustain() const noexcept { return sustain_ != 0; }
    bool getPreviousSustain() const noexcept { return sustainPrevious_ != 0; }
    float getSampleRate() const noexcept { return sampleRate_.load(std::memory_order_relaxed); }
    const bn::audio::MidiFilter& getMidiFilter(int mapping) const noexcept { return filters_[mapping == 1 ? 1 : 0]; }

protected:
    // Whichever thread hands a kit wish over, with the loader's request lock held: the wish (a
    // g_kitInfo row) is read and about to go to the loader. Does nothing; tests hold a hand-over
    // here.
    virtual void handingOverKit(int /*kit*/) noexcept {}

private:
    static std::vector<bn::Rhythm> readRhythms();
    void setRates(float rate) noexcept;
    // Any thread: the kit that "Instrument" and "Natural / Processed" name is wanted.
    bool loadInstrumentInternal() noexcept;
    // Any thread: hands the wanted kit to the loader through its try-lock.
    void requestWantedKit() noexcept;
    // Audio thread: the events, the sequencer and the pads of the next piece, `done` frames into
    // the call with `frames` frames left (0 or more); returns the piece's length, at most
    // maxBlockFrames. hostPosition: the host's position at the call's first frame.
    int advancePiece(int done, int frames, double hostTempo, bool hostPlaying, double hostPosition) noexcept;
    // Audio thread: the sequencer over `frames` frames of the piece being rendered, from frame
    // `offset` of it on (its notes start at their frames in the piece), then the pads, which
    // start on that frame. hostPosition: the host's position at that frame.
    void advanceStep(int frames, int offset, double hostTempo, bool hostPlaying, double hostPosition) noexcept;
    // Audio thread: whether a queued event may take effect inside a piece (a note-on, which starts
    // its voices on its frame) rather than at its start (the pedal going up fades voices at once).
    static bool stepsThrough(const bn::MidiEvent& event) noexcept;
    // Audio thread: per mix buffer, the one of the `count` host channels the fast path renders it
    // into, null for the internal buffer; all null when two of the channels (null ones aside)
    // share a sample within `frames`. Remembered for the same channels, as hosts pass the same
    // ones each block.
    const std::array<MixSample*, outputChannelCount>& directOutputs(MixSample* const* outputs, int count,
                                                                    int frames) noexcept;
    // Audio thread: the pads pressed since the last look start `offset` frames into the piece.
    void playPadTriggers(int offset) noexcept;
    // Audio thread: the loader's handshake; the voices of the keys it swaps end at once.
    void serveLoader() noexcept;
    // Audio thread: whether applyMidiEvent would play a note or move a state for `event` (a
    // note-on with a velocity, the sustain pedal going down or up, a controller the filter of the
    // mapping in use follows).
    bool actsOn(const bn::MidiEvent& event) const noexcept;
    // Audio thread: the mapping in use, the index of its filter: 0 standard, 1 V-Drums.
    int mappingInUse() const noexcept;
    // Audio thread: one queued MIDI event, at frame `offset` of the piece about to render (0 for
    // any event but a note-on). Notes start there; the sustain pedal going up starts the held
    // voices' release at the piece's first frame.
    void applyMidiEvent(const bn::MidiEvent& event, int offset) noexcept;
    // Audio thread. The mix of one piece of a block into 16 buffers of at least `frames`
    // samples, cleared ones (on the fast path they need not be): voices, then the limiters
    // while "Limiter On/Off" is on; with a listener attached, the piece's peaks join the block's.
    void mixBlock(MixSample* const* buffers, int frames) noexcept;
    // The parameters a block reads: the mixer, the limiter's switch and settings.
    struct BlockSettings {
        MixerSettings mixer;
        bool limiterOn = false;
        double limit = 0.0;
        double makeUp = 0.0;
    };
    // Audio thread. On the fast path read again only once a parameter was set since the last
    // read (AudioParam::changeCount); on the plain path at every call.
    const BlockSettings& blockSettings() noexcept;
    // Audio thread: send(listener) when a listener is attached, counted in sendsInFlight_.
    template <class Send>
    void toListener(Send send) noexcept;
    void stopLoader() noexcept;

    // The sequencer's notes and events (audio thread).
    void sequencerNoteOn(int note, int velocity, long frameOffset) noexcept override;
    void sequencerFillEnded() noexcept override;
    void sequencerTempo(double tempoBpm) noexcept override;

    std::shared_ptr<PluginAudioData> audioData_;
    std::uint8_t sustain_ = 0;         // controller 64 at 127 sets it; below 64 clears it
    std::uint8_t sustainPrevious_ = 0; // its value before the last change
    VoicePool voices_{voiceCapacity};
    // Release steps in level per frame: hi-hat 1/7.5 s, normal 2.5 s, quick 50 ms from full level.
    // Written by setSampleRate (main thread), read by the audio thread; each value stands alone.
    std::atomic<float> hiHatRate_{0.0f};
    std::atomic<float> normalRate_{0.0f};
    std::atomic<float> quickRate_{0.0f};
    std::atomic<float> sampleRate_{0.0f};
    std::vector<bn::Rhythm> rhythms_;  // one per row of g_rhythmInfo; read-only after construction
    Sequencer sequencer_;
    bn::dsp::BasicOutputLimiters<MixSample> limiters_;
    std::shared_ptr<bn::DataLoad> loader_;
    bn::Thread loaderThread_;
    const bn::KeyLookupTable* keys_ = nullptr;
    const bn::KeyRefusals* refusals_ = nullptr;
    // The g_kitInfo row to hand to the loader, -1 when none waits. Starts at the first processed
    // kit, which the first render or setSampleRate asks for unless a kit change came first.
    std::atomic<int> wantedKit_;
    std::atomic<Listener*> listener_{nullptr};
    std::atomic<int> sendsInFlight_{0}; // audio-thread sends that may still use a listener
    std::atomic<double> hostTempo_{0.0};
    std::atomic<double> reportedTempo_{noTempoReported};  // audio thread writes, before it sends the event
    std::atomic<bool> hostPlaying_{false};
    std::atomic<double> hostPosition_{0.0};
    RenderPath renderPath_ = RenderPath::fast;
    BlockSettings settings_;           // audio thread
    std::uint32_t settingsCount_ = 0;  // the change count settings_ were read at
    bool settingsRead_ = false;
    std::uint32_t padsCount_ = 0;      // the change count the pads were last looked at
    bool padsRead_ = false;
    std::vector<MixSample> bufferData_; // 16 buffers of maxBlockFrames, bufferStride apart
    std::array<MixSample*, outputChannelCount> buffers_{};
    std::array<MixSample*, hostChannelCount> checkedOutputs_{}; // what directOutputs last checked
    int checkedCount_ = -1;
    int checkedFrames_ = 0;
    std::array<MixSample*, outputChannelCount> direct_{}; // its answer
    std::atomic<bool> handOutStage_{false}; // main thread; a listener attached during renders clears it
    bool stageHandedOut_ = false;      // the last process call left its stage in handedOut_
    LimiterStage handedOut_;
    std::array<bn::audio::MidiFilter, 2> filters_;
    MidiEventQueue midiEvents_;        // audio thread
    int stepOffset_ = 0;               // audio thread: where in the piece the sequencer's step starts
    bn::dsp::MeterPeaks blockPeaks_;   // the block's pieces so far, for the level meters
    std::vector<bn::audio::FilterMidiData> filterOutputs_; // reserved for the longest answer
};
