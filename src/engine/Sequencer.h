#pragma once
// The rhythm sequencer: plays the current pattern of the current rhythm against the host's
// transport or the internal clock, switches variations and fills at bar ends, and starts the
// pattern's notes at their frames.
//
// The timeline. Frame f of the clock (the internal sample counter, or the host's sample
// position while the host plays) lies at beat f / samplesPerBeat. The current pattern repeats
// from beat 0 of the clock, so its note at beat U of repetition m sits at beat m x length + U
// and starts on frame floor((m x length + U) x samplesPerBeat). A block covers the frames
// [start, start + frames) and starts exactly the notes whose frame falls inside it, so every
// note starts once, whatever the block sizes. Bar lines are frames of the same kind; a pattern
// switched at a bar end supplies the notes from the bar line's frame on.
//
// Threads. autoPlay, changeRhythmOrAttack and getHumanizeSampleFrameCount run on the audio
// thread, which alone owns the current pattern, the fill state and the clock. The play-state
// flags are atomics that the audio thread, the parameter thread (setPadValue) and the editor
// may all update (updatePlayFlags). A rhythm or variation chosen while the sequencer is not
// running is handed to the audio thread (selectionChanged) and switched in before its next
// block plays anything.

#include "AudioData.h"
#include "BarLines.h"
#include "EventSearch.h"
#include "Rhythm.h"

#include <atomic>
#include <cstdint>
#include <random>
#include <vector>

// What the sequencer drives. Audio thread.
class SequencerOutput {
public:
    virtual ~SequencerOutput() = default;
    // A pattern note. frameOffset counts from the start of the current block, 0 or more; with
    // humanize it may pass the block's end, and the voice then waits into later blocks.
    virtual void sequencerNoteOn(int note, int velocity, long frameOffset) noexcept = 0;
    // A fill gave way to the variation.
    virtual void sequencerFillEnded() noexcept = 0;
    // The tempo moved by more than 1e-9 BPM; 0 is no tempo.
    virtual void sequencerTempo(double tempoBpm) noexcept = 0;
};

// The host's transport for one block, as the plug-in shell reported it.
struct HostTime {
    double tempoBpm = 0.0;        // not finite or not above 0: no tempo; else held to "Bpm"'s range
    bool playing = false;
    // Host timeline frame of the block's first frame. One that is not finite, or that has not
    // moved since the previous block, counts as unusable: the clock then runs on from where
    // the previous block ended, as the internal clock would.
    double samplePosition = 0.0;
};

class Sequencer {
public:
    // Main thread. `params` and `rhythms` must outlive the sequencer; `rhythms` is read-only
    // from now on (the audio thread reads it without a lock). Each pattern's events are in
    // time order. The current pattern starts as the first variation of the first rhythm.
    // `seed` seeds the humanize engine of this instance.
    Sequencer(bn::audio::AudioData& params, const std::vector<bn::Rhythm>& rhythms, SequencerOutput& output,
              std::uint32_t seed);

    // Any thread. The play-state update: "Play" at 1 latches and arms the sequencer once per
    // press, anything else clears every flag; the host starting its transport starts the
    // sequencer and the host stopping it stops it. True while the sequencer plays (running and
    // armed).
    bool updatePlayFlags(bool hostPlaying) noexcept;

    // Any thread (setPadValue), after "Rhythm" or "Sub Rhythm" changed. Updates the play state;
    // when the sequencer is not running, the selected variation is switched in before the next
    // block plays; while it runs, the switch waits for the next bar end.
    void selectionChanged(bool hostPlaying) noexcept;

    // Audio thread, at the start of every block of `frames` frames (0 or more), before the mix.
    void autoPlay(int frames, const HostTime& host, double sampleRate) noexcept;

    // Audio thread. Switches to the variation selected by "Sub Rhythm" (true) or to the fill
    // selected by "Sub Attack" (false) of the rhythm selected by "Rhythm". A fill giving way
    // reports sequencerFillEnded. A selection past what exists takes the last one of its list;
    // a kind with no pattern plays nothing (one bar of its metre long).
    void changeRhythmOrAttack(bool variation) noexcept;

    // Main thread, between blocks: on, autoPlay reads its parameters at every block (the
    // reference the render's plain path runs); off (at first), only after a parameter was set.
    void setParamsEveryBlock(bool everyBlock) noexcept;

    // Audio thread. A random timing offset in frames: the integer part (toward zero) of
    // sampleRate x "Humanize" (normalised) x r, r uniform in [-0.05, 0.05).
    int getHumanizeSampleFrameCount(double sampleRate) noexcept;

    // Any thread.
    bool isPlaying() const noexcept;
    // Audio thread (and tests between blocks).
    const bn::MidiTrack* getCurrentPattern() const noexcept { return pattern_; }
    const bn::MidiObject* getCurrentKind() const noexcept { return kind_; }
    bool isFillPlaying() const noexcept { return fillPlaying_; }
    bool isFillWaiting() const noexcept { return fillWaiting_; }
    std::int64_t getSampleCounter() const noexcept { return counter_; }

private:
    // Beats, frames and lengths of one block.
    struct Clock {
        double samplesPerBeat;  // frames per beat, finite and above 0
        double start;           // clock frame of the block's first frame, a whole number
        double end;             // start + frames
    };

    double barLength() const noexcept;
    double patternLength() const noexcept;
    // The frame of the first bar line at or after the block's start (the last one of the
    // repetition around it is where a pattern shorter than a whole number of bars restarts):
    // nextBarLineFrame, through barLines_.
    double nextBarFrame(const Clock& clock) noexcept;
    // Whether the block reaches the pattern's next whole beat (first block on the host clock).
    bool reachesBeat(const Clock& clock) const noexcept;
    // Starts the notes of `pattern` (length in beats) whose frames lie in [from, to).
    void playNotes(const bn::MidiTrack* pattern, double length, const Clock& clock, double from, double to) noexcept;
    void playNote(const bn::AutoMidiEvent& event, long offset) noexcept;
    // The play-state update on the atomics, with "Play" read now or as `play`; true while the
    // sequencer plays.
    bool updateFlags(bool hostPlaying) noexcept;
    bool updateFlags(bool hostPlaying, int play) noexcept;
    // The parameters autoPlay reads every block (audio thread): read again only once a parameter
    // was set since they were read (AudioParam::changeCount), or at every block while
    // setParamsEveryBlock is on.
    struct BlockParams {
        int play = 0;        // "Play"
        int internalBpm = 0; // "Internal Bpm"
        int bpm = 0;         // "Bpm"
        int rhythm = 0;      // "Rhythm"
        int variation = 0;   // "Sub Rhythm"
        int fill = 0;        // "Fill"
    };
    const BlockParams& blockParams() noexcept;

    bn::audio::AudioData& params_;
    const std::vector<bn::Rhythm>& rhythms_;
    SequencerOutput& output_;

    std::atomic<bool> hostStarted_{false};
    std::atomic<bool> running_{false};
    std::atomic<bool> playLatched_{false};
    std::atomic<bool> armed_{false};
    std::atomic<bool> switchRequested_{false};  // set by selectionChanged, taken by autoPlay

    // Audio thread from here on.
    const bn::MidiObject* kind_ = nullptr;      // variations or fills of the current rhythm
    const bn::MidiTrack* pattern_ = nullptr;    // null when the kind has no pattern
    std::int64_t counter_ = 0;                  // frames since the sequencer started; 0 while stopped
    bool fillPlaying_ = false;
    bool fillWaiting_ = false;                  // asked for late in a bar: starts at the bar end
    bool fillSkipsBarLine_ = false;             // asked for in a block ending on it: the next one
    bool fillHoldsBarLine_ = false;             // started early in a block ending on a bar line:
                                                // that bar line does not end it
    double lastHostPosition_ = 0.0;             // the host's position of the previous block
    double lastClockEnd_ = 0.0;                 // clock frame where the previous block ended
    bool changePending_ = false;                // a fill plays: the next bar end goes back
    int rememberedRhythm_ = -1;                 // selections last switched in at a bar end
    int rememberedVariation_ = -1;
    double lastTempo_ = -1.0;                   // last tempo reported, BPM
    double sampleRate_ = 44100.0;               // of the block being played, Hz
    BarLineCache barLines_;
    BlockParams blockParams_;
    std::uint32_t blockParamsCount_ = 0;        // the change count blockParams_ were read at
    bool blockParamsRead_ = false;
    bool paramsEveryBlock_ = false;
    static constexpr int noteSearchCount = 2;   // playNotes' first repetitions of a block
    EventSearch noteSearches_[noteSearchCount];
    std::mt19937 random_;
};
