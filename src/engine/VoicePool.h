#pragma once
// The sounding voices of the engine: one sample channel each, mixed into the output pair of
// its instrument. Audio thread only, except the constructor.

#include "Int24.h"
#include "MixerSettings.h"
#include "VoiceMix.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// One sample channel playing from its start. The data pointer is plain, not a share of the
// channel: the loader frees a key's samples only after the render has removed that key's
// voices, and no voice starts on the key being swapped (the kit-swap handshake).
struct Voice {
    std::int64_t note = 0;         // the key that started it
    bool unreleased = true;        // false once a release has begun
    bool keyDown = true;           // false after a release request, also one the sustain held back
    std::int64_t velocity = 0;     // rescaled to the velocity layer, 0..127
    std::int64_t delay = 0;        // frames to wait before the first sample
    std::int64_t remaining = 0;    // frames still to play
    std::int64_t position = 0;     // sample frame at which the current block starts
    std::int64_t frameCount = 0;   // the sample's length in frames
    int instrument = 1;            // mixer strip 1..8
    float level = 0.0f;            // current gain; 0 or below ends the voice
    float releaseStep = 0.0f;      // subtracted from level every frame; 0 while holding
    const bn::Int24* data = nullptr; // planar: frameCount left samples, then frameCount right
    bool reverb = false;           // the note's "Reverb" channel send
    // A release asked for at a later frame than the current block's start (the frame of the
    // note that fades this one): frames from the block's start, -1 when none waits.
    std::int64_t releaseDelay = -1;
    float pendingStep = 0.0f;      // the release step that begins there
};

struct VoiceStart {
    int note = 0;
    int velocity = 0;
    int delayFrames = 0;
    int instrument = 1;
    float level = 0.0f;
    bool reverb = false;
    const bn::Int24* data = nullptr;
    std::int64_t frameCount = 0;
};

// A fixed pool of voices kept in order of creation. A full pool steals its oldest voice (and
// counts it); it never grows.
//
// A block is mixed in two passes. The first walks the voices in order and does their
// bookkeeping (delay, frames left, level, a release that begins inside the block), noting the
// stretches of frames each voice sounds: one at its level, one fading, or a holding one then
// a fading one. The second adds the stretches into the buffers in the same order, so every
// buffer frame sums its voices in list order; the fading stretches get their levels from ramps
// worked out eight voices at a time (VoiceMix.h). A short block (fewer than pairOrderFrames
// frames) costs far more per frame in bookkeeping than in mixing: there the plan writes each
// stretch straight into the list of its output pair, the ramps of all fading stretches follow,
// and each pair's list is summed in registers (voicemix::mixShortPairs).
//
// Short blocks keep their plan: while every voice plays on as in the last block (no voice
// starts, ends or begins a release in the block, the mixer, the rate and the block length stay
// the same), the next block only moves each stretch on by the block's frames and takes the
// fading voices' levels. The voices' frame counts (delay, remaining, position, releaseDelay) then
// lag behind by the frames moved on (lagFrames_); settle() brings them up to date before anything
// reads or changes the voices, and any change to them drops the kept plan.
class VoicePool {
    static constexpr int bufferCount = 16; // 8 output pairs

public:
    // How the stretches are mixed: `fast` as above, `plain` frame by frame with the level
    // check and the division as written, the reference the fast way is tested against.
    enum class MixPath { fast, plain };

    explicit VoicePool(int capacity, MixPath path = MixPath::fast); // main thread: the only allocation
    // Main thread, between renders (tests and benchmarks).
    void setMixPath(MixPath path) noexcept
    {
        settle();
        planKept_ = false;
        path_ = path;
    }
    MixPath mixPath() const noexcept { return path_; }

    // Audio thread. A start without data or frames is dropped: it could never sound.
    void start(const VoiceStart& s) noexcept;

    // Audio thread. Every voice of `note` is removed at once.
    void removeNote(int note) noexcept;
    void removeAll() noexcept;
    // Audio thread. Every unreleased voice of `note` that has started by frame `atFrame` of
    // the current block (0 or more): with `sustain` only its key goes up and it keeps
    // sounding; otherwise it fades by `releaseStep` per frame from that frame on. A voice
    // that starts after `atFrame` is left alone: the note that asks predates it.
    void releaseNote(int note, bool sustain, float releaseStep, std::int64_t atFrame = 0) noexcept;
    // Audio thread. Every unreleased voice whose key went up (under the sustain) fades.
    void releaseKeysUp(float releaseStep) noexcept;
    bool hasNote(int note) const noexcept;

    // Audio thread. Adds every voice's next `frames` frames into buffers[2p] and [2p + 1]
    // of its instrument's output pair p (16 buffers of at least `frames` samples) and drops
    // the voices that have ended. Voices that are not releasing (step below normalRate) take
    // their level from `mixer` again, so mixer changes reach them at the next block.
    // With `fillsBuffers` the buffers need not be cleared before: every frame of all 16 is
    // written, as 0 plus its voices (the same numbers as into cleared buffers): the first stretch
    // into a pair stores rather than adds and clears the pair's other frames. Only the fast way
    // does that.
    void mix(MixSample* const* buffers, int frames, const MixerSettings& mixer, float normalRate,
             bool fillsBuffers = false) noexcept;

    // Output pairs (bit p: pair p) that a stretch of the last mix added into; the others got
    // nothing from it.
    unsigned soundingPairs() const noexcept { return soundingPairs_; }

    int capacity() const noexcept { return static_cast<int>(slots_.size()); }
    int activeCount() const noexcept { return static_cast<int>(order_.size()); }
    // Voices stolen because the pool was full, since construction.
    long stolenCount() const noexcept { return stolen_; }
    // The i-th sounding voice in order of creation, 0 .. activeCount() - 1.
    const Voice& voice(int i) const noexcept
    {
        settle();
        return slots_[order_[i]];
    }

private:
    // Frames of one voice in this block that sound at one level or fade by one step, with where
    // they read: the mix pass need not look at the voice again.
    struct Span {
        const bn::Int24* left = nullptr; // the left sample of the first frame
        std::int64_t readable = 0;       // left samples from there inside the data (as many right)
        std::int64_t frameCount = 0;     // the voice's: from a left sample to its frame's right one
        std::int64_t blockFrame = 0;     // first frame in the block
        std::int64_t frames = 0;         // cut short when the level reaches 0
        int slot = 0;
        int pair = 0;                    // output pair; outside 0..7 the voice advances silently
        float level = 0.0f;              // before the first frame still to mix
        float step = 0.0f;               // 0: holding
        float velocity = 0.0f;
    };
    // Longest stretch of frames whose ramps are worked out at once; longer blocks are mixed in
    // pieces of this size, every piece summing its voices in list order.
    static constexpr std::int64_t rampFrames = 1024;
    // Ramp lanes lie this far apart: room for rampFrames rounded up to a multiple of 8 (the
    // ramps are worked out eight frames at a time), and a little past a power of two, so that
    // the lanes do not share cache sets.
    static constexpr std::size_t rampStride = rampFrames + 16;

    // First pass: the bookkeeping of one voice and its stretches, appended to spans_ (with
    // Short, to shortStretches_ instead: see mixShortBlock).
    template <bool Short>
    void planVoice(int slot, int frames, float normalRate) noexcept;
    template <bool Short>
    void addSpan(int slot, int pair, std::int64_t blockFrame, std::int64_t frames, std::int64_t from) noexcept;
    // Second pass, over block frames [begin, end). The fast way mixes the stretches output pair
    // by output pair (each pair's in list order, so every frame sums its voices as before),
    // which keeps one pair's buffers in the cache at a time.
    // mixOrder_, and fading_ in that order, for a piece of `frames` frames; pieces shorter than
    // pairOrderFrames are mixed in list order (their buffers stay in the cache anyway).
    static constexpr std::int64_t pairOrderFrames = 128;
    void orderByPair(std::int64_t frames) noexcept;
    void orderPairs() noexcept; // mixOrder_ alone, pair by pair
    // With ListOrder (a block shorter than pairOrderFrames, one piece) the stretches are mixed
    // in list order without building mixOrder_.
    template <bool ListOrder>
    void mixSpansFast(MixSample* const* buffers, std::int64_t begin, std::int64_t end) noexcept;
    void mixSpansPlain(MixSample* const* buffers) noexcept;
    // A block shorter than pairOrderFrames where voicemix::shortPairMixes(), after the plan
    // put its stretches straight into shortStretches_, pair by pair: the ramps of all fading
    // stretches, then each output pair's stretches, in list order, in one call.
    void mixShortBlock(MixSample* const* buffers, std::int64_t frames) noexcept;
    // Frames [begin, end) of both buffers of `pair` become 0.
    static void clearPair(MixSample* const* buffers, int pair, std::int64_t begin, std::int64_t end) noexcept;
    // The sample data that frames [begin, end) of a stretch read: none where it has no output.
    struct SpanData {
        const bn::Int24* left = nullptr;
        const bn::Int24* right = nullptr;
        std::int64_t frames = 0;
    };
    SpanData spanData(const Span& s, std::int64_t begin, std::int64_t end) const noexcept;
    // Asks the cache for that data, but for its first `skip` frames.
    void prefetchSpan(const Span& s, std::int64_t begin, std::int64_t end, std::int64_t skip) const noexcept;
    // Asks the cache for the data the stretch's voice reads in the `frames` frames after it.
    void prefetchNextBlock(const Span& s, std::int64_t frames) const noexcept;
    // Asks for the first and the last line only of the data that frames [begin, end) of a stretch read.
    void prefetchSpanEnds(const Span& s, std::int64_t begin, std::int64_t end) const noexcept;
    // Ramps of the fading stretches fading_[first] .. fading_[first + rampBatchLanes - 1] over
    // their frames in [begin, end).
    void computeRamps(std::size_t first, std::int64_t begin, std::int64_t end) noexcept;
    // Where frames [offset, ...) of a stretch read and write.
    voicemix::SpanIo spanIo(const Span& s, MixSample* const* buffers, std::int64_t offset) const noexcept;
    void endVoice(Voice& v) noexcept;
    // Whether the next short block of `frames` frames may move the kept plan on (see the class
    // comment), and that move (mixShortBlock left the fading voices' next levels; the stretches
    // stay as they are, planShift_ moves them).
    bool keepsPlan(int frames, float normalRate) const noexcept;
    void moveShortPlan(int frames) noexcept;
    // Applies the frames the kept plan moved on to the voices' frame counts. (Const for voice():
    // what the voices show does not change, only when the frames are counted.)
    void settle() const noexcept;
    template <typename Drop>
    void removeIf(Drop drop) noexcept;

    mutable std::vector<Voice> slots_; // frame counts brought up to date by settle()
    std::vector<int> order_; // slot indices, oldest first
    std::vector<int> free_;  // unused slot indices
    long stolen_ = 0;
    MixPath path_;
    // Per block, reserved at construction: at most two stretches per voice, one of them fading.
    std::vector<Span> spans_;
    // Indices into spans_ of the fading stretches, in the order mixed: the first fadingCount_
    // (sized at construction, so that adding one is a plain store). A short block counts its
    // fading stretches in fadingCount_ as well, in the fade records below.
    std::vector<int> fading_;
    std::size_t fadingCount_ = 0;
    std::vector<int> mixOrder_; // indices into spans_ in the order the fast way mixes them
    // Fading stretches whose ramps are worked out in one go: two registers of lanes, whose
    // chains of subtractions then overlap.
    static constexpr std::size_t rampBatchLanes = 2 * voicemix::rampLanes;
    std::vector<float> ramps_; // rampBatchLanes lanes of rampStride levels
    std::size_t rampFirst_ = 0; // fading_ index of the stretch in lane 0
    // Short blocks: lane k (shortRampStride floats from the previous, after shortRampLead) holds
    // the ramp of the k-th fading stretch, with room on both sides for mixShortPairs' masked reads.
    static constexpr std::size_t shortRampLead = 16;
    static constexpr std::size_t shortRampStride = pairOrderFrames + 2 * shortRampLead;
    std::vector<float> shortRamps_;
    // Bucket p (shortBucket_ apart) holds the stretches of a short block into pair p in list
    // order, shortCounts_[p] of them; the last bucket those without output.
    static constexpr int shortBuckets = bufferCount / 2 + 1;
    std::vector<voicemix::ShortStretch> shortStretches_;
    std::size_t shortBucket_ = 0;
    std::size_t shortCounts_[shortBuckets] = {};
    std::int64_t shortFrames_ = 0; // the short block's
    // Frames the kept plan has moved on since it was made: its stretches read that far past
    // where they point (voicemix::ShortPairs::shift).
    std::int64_t planShift_ = 0;
    // The k-th fading stretch of a short block: its level and step before the first frame (the
    // ramps' inputs, in whole groups of lanes; after the block, the level of the next one should
    // it keep the plan), its stretch, its voice and its voice's level from the mixer strip.
    std::vector<float> fadeLevels_;
    std::vector<float> fadeSteps_;
    std::vector<voicemix::ShortStretch*> fadeStretches_;
    std::vector<int> fadeSlots_;
    std::vector<float> fadeStripLevels_;
    float master_ = 0.0f;       // the block's "Master Volume"
    // What the block's voices take from their mixer strip, read once per block.
    struct BlockStrip {
        int outPair = 0;
        float level[2] = {}; // a voice's gain without and with the "Reverb" send
    };
    std::array<BlockStrip, kInstrumentCount> blockStrips_{};
    // The kept plan of the last short block (shortStretches_ and the fade records), valid while
    // planKept_: every voice either waits past the block or played one stretch over all of it.
    bool planKept_ = false;
    float planRate_ = 0.0f; // the normalRate it was made with
    // Frames after the last block in which no voice starts, ends or begins a release (a few
    // frames less at most): the plan is moved on while two blocks fit into them, so that each
    // stretch also keeps its whole next block to prefetch.
    std::int64_t steadyFrames_ = 0;
    mutable std::int64_t lagFrames_ = 0; // frames moved on that the voices' frame counts lack
    unsigned soundingPairs_ = 0;
    bool fillsBuffers_ = false; // the current mix's
    bool ended_ = false;        // a voice's frames ran out in the current mix
};
