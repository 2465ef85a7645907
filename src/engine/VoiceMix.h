#pragma once
// The voice mix's inner loops: one stretch of frames of one voice added into its output pair.
// Audio thread; no allocation.
//
// Each side of a frame adds, in single precision and in this order,
//     (sample / 8388607) x velocity x (1 / 127) x master x level
// to a sum of the engine's MixSample type (double in the VST 2 form, float in the RTAS form). While a voice fades, the level is reduced by the release step
// before each frame, and the voice ends at the first frame whose level is already 0 or below.
//
// Two ways compute it with the same result bit for bit. The plain one follows that text frame
// by frame. The fast one takes the fading levels from ramps worked out for several voices at
// once (the level chain of one voice is a serial subtraction; eight chains side by side keep
// the core busy) and mixes with straight vector loops.

#include "EngineConfig.h"
#include "Int24.h"

#include <cstddef>
#include <cstdint>

namespace voicemix {

// Fading voices whose ramps are worked out side by side.
constexpr int rampLanes = 8;

// Where one stretch of a voice reads and writes. outLeft / outRight are null when the voice's
// output pair does not exist: it advances without sound.
struct SpanIo {
    const bn::Int24* left = nullptr;  // first left sample of the stretch
    const bn::Int24* right = nullptr; // the same frame's right sample
    std::int64_t readable = 0;        // samples from `left` (and from `right`) inside the data
    MixSample* outLeft = nullptr;     // block frame of the stretch's first frame
    MixSample* outRight = nullptr;
    float velocity = 0.0f;
    float master = 0.0f;
    // The first stretch written into these frames: each frame is stored as 0 + its product (the
    // sum a cleared buffer would hold), so the buffer need not be cleared before.
    bool store = false;
    // Sample data of a later stretch, asked for from the cache while this one mixes: frame i of
    // this stretch asks for frame i there, for the first `aheadFrames` frames.
    const bn::Int24* aheadLeft = nullptr;
    const bn::Int24* aheadRight = nullptr;
    std::int64_t aheadFrames = 0;
};

// The frame loop as written above, one frame at a time: for each frame, stops (level 0) when the level is 0 or
// below, else subtracts `step` and adds the frame at the new level. With step 0 it is a holding
// voice. Returns the frames mixed; fewer than `frames` when the voice ended.
std::int64_t mixPlain(const SpanIo& io, std::int64_t frames, float& level, float step) noexcept;

// A holding voice: every frame at `level` (above 0; the caller ends a voice at 0 or below).
void mixHolding(const SpanIo& io, std::int64_t frames, float level) noexcept;

// A fading voice: frame i at levels[i].
void mixRamp(const SpanIo& io, std::int64_t frames, const float* levels) noexcept;

// Frames [0, frames) of `out` become 0.
void clear(MixSample* out, std::int64_t frames) noexcept;

// Fills lane k of `ramps` (`lanes` lanes, a multiple of rampLanes, `laneStride` floats apart)
// with the levels a voice fading from levels[k] by steps[k] > 0 has after each of its first
// `frames` frames: the same chain of single-precision subtractions as the frame loop. `levels`
// and `steps` hold `lanes` entries each; a lane not in use takes 0 and 0. Frames are worked out
// eight at a time: a lane needs room for `frames` rounded up to a multiple of 8.
void fadeRamps(float* ramps, std::size_t laneStride, const float* levels, const float* steps,
               std::int64_t frames, std::size_t lanes = rampLanes) noexcept;

// Frames a voice fading from `level` plays, of the `frames` that `ramp` holds: the first frame
// whose level before its step (`level`, then ramp[i - 1]) is 0 or below ends it. With a step
// above 0 the levels only fall, so only a ramp that ends at 0 or below needs searching.
std::int64_t rampFramesPlayed(const float* ramp, float level, std::int64_t frames) noexcept;

// For tests, before any mixing: false keeps to the portable loops even where the CPU has the
// vector unit, so that both can be checked against the frame loop. On by default.
void useVectorUnit(bool on) noexcept;
// For tests, likewise: false keeps the vector loops to 256 bits where the CPU has 512. On by default.
void useWideVectors(bool on) noexcept;

// Short blocks (at most shortBlockFrames frames): all the stretches of every output pair in one
// call, each pair's summed in registers frame by frame in the order given, the pair's buffers
// read (or not, with `store`) and written once.
constexpr std::int64_t shortBlockFrames = 127;

// One voice's stretch of a short block: one cache line.
struct alignas(64) ShortStretch {
    // The left sample of the stretch's first frame, and the same frame's right sample (each
    // ShortPairs::shift frames on).
    const bn::Int24* left = nullptr;
    const bn::Int24* right = nullptr;
    const float* levels = nullptr;    // fading: the level of each of its frames; null: holding
    float level = 0.0f;               // holding: the level of every frame (above 0)
    float velocity = 0.0f;
    std::int64_t blockFrame = 0;      // first frame in the block
    std::int64_t frames = 0;          // frames it plays, all inside the data and the block
    // Frames after these that the voice reads next (inside the data), asked for from the cache
    // while the stretch mixes.
    std::int64_t aheadFrames = 0;
};

// Whether mixShortPairs has vector loops here; without them the short blocks take the
// stretch-by-stretch loops above.
bool shortPairMixes() noexcept;

// The stretches of a short block, output pair by output pair.
struct ShortPairs {
    const ShortStretch* stretches = nullptr; // pair p's from stretches + p * bucketStride on
    std::size_t bucketStride = 0;
    const std::size_t* counts = nullptr;     // pair p's stretches: counts[p]
    MixSample* const* buffers = nullptr;     // pair p: buffers[2p] (left) and buffers[2p + 1]
    std::size_t pairs = 0;
    // Frames on from where each stretch's `left` and `right` point: a plan kept from an earlier
    // block reads its voices' later frames without being rewritten.
    std::int64_t shift = 0;
    // Every stretch plays every frame of the block (blockFrame 0, frames the block's): blocks of
    // whole chunks then skip working out where each stretch begins and ends.
    bool whole = false;
};

// For each pair, frames [0, frames) of its buffers, frames <= shortBlockFrames: each frame is its
// sum (0 with `store`: the buffers need not be cleared before) plus the products of every stretch
// of the pair that plays there, in the pair's order. A pair without stretches is left as it is,
// or with `store` becomes 0. A fading stretch's levels are read from levels[-15] to
// levels[frames + 14] under masks that use only its own: its `levels` must have room for 15
// floats on both sides. Only where shortPairMixes().
void mixShortPairs(const ShortPairs& job, std::int64_t frames, float master, bool store) noexcept;

} // namespace voicemix
