#include "VoicePool.h"

#include "VoiceMix.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {
constexpr std::size_t noRamps = std::numeric_limits<std::size_t>::max();
} // namespace

VoicePool::VoicePool(int capacity, MixPath path)
    : slots_(static_cast<std::size_t>(capacity)), path_(path)
{
    order_.reserve(slots_.size());
    free_.reserve(slots_.size());
    spans_.reserve(2 * slots_.size());
    fading_.resize(2 * slots_.size());
    mixOrder_.reserve(2 * slots_.size());
    ramps_.assign(rampBatchLanes * rampStride, 0.0f);
    // Whole groups of lanes: the last group's unused lanes are worked out too.
    const std::size_t shortLanes = (slots_.size() + voicemix::rampLanes - 1) / voicemix::rampLanes * voicemix::rampLanes;
    shortRamps_.assign(shortLanes * shortRampStride + shortRampLead, 0.0f);
    // Each voice's stretches go to one pair. A few more keep the buckets' first stretches off
    // one cache set: 2 x 768 of them are a multiple of the page.
    shortBucket_ = 2 * slots_.size() + 3;
    shortStretches_.resize(shortBuckets * shortBucket_);
    fadeLevels_.assign(shortLanes + 1, 0.0f);
    fadeSteps_.assign(shortLanes + 1, 0.0f);
    fadeStretches_.assign(shortLanes + 1, nullptr);
    fadeSlots_.assign(shortLanes + 1, 0);
    fadeStripLevels_.assign(shortLanes + 1, 0.0f);
    for (int i = capacity - 1; i >= 0; --i)
        free_.push_back(i);
}

void VoicePool::start(const VoiceStart& s) noexcept
{
    if (!s.data || s.frameCount <= 0 || slots_.empty())
        return;
    settle();
    planKept_ = false;
    int slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = order_.front();
        order_.erase(order_.begin());
        ++stolen_;
    }
    Voice& v = slots_[slot];
    v = Voice{};
    v.note = s.note;
    v.velocity = s.velocity;
    v.delay = s.delayFrames;
    v.remaining = s.frameCount;
    v.frameCount = s.frameCount;
    v.instrument = s.instrument;
    v.level = s.level;
    v.data = s.data;
    v.reverb = s.reverb;
    order_.push_back(slot);
}

template <typename Drop>
void VoicePool::removeIf(Drop drop) noexcept
{
    settle();
    auto kept = order_.begin();
    for (int slot : order_) {
        if (drop(slots_[slot]))
            free_.push_back(slot);
        else
            *kept++ = slot;
    }
    if (kept != order_.end())
        planKept_ = false;
    order_.erase(kept, order_.end());
}

void VoicePool::removeNote(int note) noexcept
{
    removeIf([note](const Voice& v) { return v.note == note; });
}

void VoicePool::removeAll() noexcept
{
    removeIf([](const Voice&) { return true; });
}

void VoicePool::releaseNote(int note, bool sustain, float releaseStep, std::int64_t atFrame) noexcept
{
    settle();
    for (int slot : order_) {
        Voice& v = slots_[slot];
        if (v.note != note || !v.unreleased || v.delay > atFrame)
            continue;
        if (sustain) {
            v.keyDown = false;
        } else if (atFrame <= v.delay) {
            v.keyDown = false;
            v.releaseStep = releaseStep;
            v.unreleased = false;
            v.releaseDelay = -1;
            planKept_ = false;
        } else if (v.releaseDelay < 0 || atFrame < v.releaseDelay) {
            v.releaseDelay = atFrame;
            v.pendingStep = releaseStep;
            planKept_ = false;
        }
    }
}

void VoicePool::releaseKeysUp(float releaseStep) noexcept
{
    settle();
    for (int slot : order_) {
        Voice& v = slots_[slot];
        if (v.unreleased && !v.keyDown && v.releaseDelay < 0) {
            v.releaseStep = releaseStep;
            v.unreleased = false;
            planKept_ = false;
        }
    }
}

bool VoicePool::hasNote(int note) const noexcept
{
    return std::any_of(order_.begin(), order_.end(), [&](int slot) { return slots_[slot].note == note; });
}

template <bool Short>
__attribute__((always_inline)) inline void VoicePool::planVoice(int slot, int frames, float normalRate) noexcept
{
    Voice& v = slots_[slot];
    std::int64_t start = 0;
    if (v.delay > 0) {
        if (v.delay >= frames) {
            v.delay -= frames;
            if (v.releaseDelay >= 0)
                v.releaseDelay -= frames; // later than the start: still ahead
            if (Short)
                steadyFrames_ = std::min(steadyFrames_, v.delay);
            return;
        }
        start = v.delay;
        v.delay = 0;
        if (Short)
            steadyFrames_ = 0; // a stretch that starts inside the block
    }
    const std::int64_t n = std::min<std::int64_t>(frames - start, v.remaining);
    v.position = v.frameCount - v.remaining;
    v.remaining -= n;
    if (Short)
        steadyFrames_ = std::min(steadyFrames_, v.remaining);
    if (v.remaining == 0)
        ended_ = true;
    if (n <= 0)
        return;

    const BlockStrip& strip = blockStrips_[static_cast<std::size_t>(v.instrument - 1)];
    const int pair = strip.outPair;
    // Picked without a branch: holding and fading voices take turns in the list, which a
    // branch would guess wrong.
    v.level = v.releaseStep < normalRate ? strip.level[v.reverb ? 1 : 0] : v.level;

    // A release requested for a frame of this block begins there; the frames before it hold.
    // (A voice with a release pending is still unreleased, so its step is 0.)
    std::int64_t before = n;
    if (v.releaseDelay >= 0) {
        if (v.releaseDelay - start < n)
            before = std::max<std::int64_t>(v.releaseDelay - start, 0);
        else
            v.releaseDelay -= frames;
        if (Short)
            steadyFrames_ = std::min(steadyFrames_, before < n ? 0 : v.releaseDelay);
    }
    if (before > 0) {
        if (v.releaseStep == 0.0f && v.level <= 0.0f) {
            endVoice(v); // holding at no level: it ends at its first frame
            return;
        }
        addSpan<Short>(slot, pair, start, before, 0);
        if (before == n)
            return;
    }
    v.releaseStep = v.pendingStep;
    v.unreleased = false;
    v.keyDown = false;
    v.releaseDelay = -1;
    addSpan<Short>(slot, pair, start + before, n - before, before);
}

template <bool Short>
__attribute__((always_inline)) inline void VoicePool::addSpan(int slot, int pair, std::int64_t blockFrame, std::int64_t frames, std::int64_t from) noexcept
{
    const Voice& v = slots_[slot];
    if (Short) {
        const bool sounds = pair >= 0 && 2 * pair + 1 < bufferCount;
        if (sounds)
            soundingPairs_ |= 1u << pair;
        const std::size_t bucket = sounds ? static_cast<std::size_t>(pair) : shortBuckets - 1;
        voicemix::ShortStretch& t = shortStretches_[bucket * shortBucket_ + shortCounts_[bucket]++];
        const std::int64_t position = v.position + from;
        t.left = v.data + position;
        t.right = t.left + v.frameCount;
        t.level = v.level;
        t.velocity = static_cast<float>(v.velocity);
        t.blockFrame = blockFrame;
        t.frames = frames;
        // The next fading record is written either way and kept if the stretch fades (no
        // branch, as above); the records have room for one past the last voice.
        const bool fading = v.releaseStep != 0.0f;
        const float* ramp = shortRamps_.data() + shortRampLead + fadingCount_ * shortRampStride;
        t.levels = fading ? ramp : nullptr;
        fadeLevels_[fadingCount_] = v.level;
        fadeSteps_[fadingCount_] = v.releaseStep;
        fadeStretches_[fadingCount_] = &t;
        fadeSlots_[fadingCount_] = slot;
        fadeStripLevels_[fadingCount_] = blockStrips_[static_cast<std::size_t>(v.instrument - 1)].level[v.reverb ? 1 : 0];
        fadingCount_ += fading;
        t.aheadFrames = std::min(shortFrames_, v.frameCount - position - frames);
        return;
    }
    Span& s = spans_.emplace_back(); // in place: a copy from the stack stalls on its halves
    s.slot = slot;
    s.pair = pair >= 0 && 2 * pair + 1 < bufferCount ? pair : -1;
    if (s.pair >= 0)
        soundingPairs_ |= 1u << s.pair;
    s.blockFrame = blockFrame;
    s.frames = frames;
    const std::int64_t position = v.position + from;
    s.left = v.data + position;
    s.readable = v.frameCount - position;
    s.frameCount = v.frameCount;
    s.level = v.level;
    s.step = v.releaseStep;
    s.velocity = static_cast<float>(v.velocity);
    if (s.step != 0.0f)
        fading_[fadingCount_++] = static_cast<int>(spans_.size()) - 1;
}

void VoicePool::mix(MixSample* const* buffers, int frames, const MixerSettings& mixer, float normalRate,
                    bool fillsBuffers) noexcept
{
    fillsBuffers_ = fillsBuffers && path_ == MixPath::fast;
    if (fillsBuffers && path_ == MixPath::plain)
        for (int c = 0; c < bufferCount; ++c)
            std::fill(buffers[c], buffers[c] + std::max(frames, 0), MixSample(0));
    ended_ = false;
    std::array<BlockStrip, kInstrumentCount> strips;
    for (int i = 1; i <= kInstrumentCount; ++i) {
        BlockStrip& strip = strips[static_cast<std::size_t>(i - 1)];
        strip.outPair = mixer.strip(i).outPair;
        strip.level[0] = mixer.voiceLevel(i, false);
        strip.level[1] = mixer.voiceLevel(i, true);
    }
    const bool shortBlock = path_ == MixPath::fast && frames < pairOrderFrames && voicemix::shortPairMixes();
    // The same mixer bit for bit: a level that is the same number but not the same bits (0 and
    // -0) would give other products.
    bool keepPlan = shortBlock && keepsPlan(frames, normalRate) &&
                    std::memcmp(&master_, &mixer.masterVolume, sizeof master_) == 0;
    for (std::size_t i = 0; i < strips.size() && keepPlan; ++i)
        keepPlan = std::memcmp(&blockStrips_[i], &strips[i], sizeof strips[i]) == 0;
    blockStrips_ = strips;
    master_ = mixer.masterVolume;
    if (keepPlan) {
        moveShortPlan(frames);
        mixShortBlock(buffers, frames);
        if (ended_)
            removeIf([](const Voice& v) { return v.remaining == 0; });
        return;
    }
    settle();
    spans_.clear();
    fadingCount_ = 0;
    soundingPairs_ = 0;
    planKept_ = shortBlock;
    if (shortBlock) {
        std::fill(std::begin(shortCounts_), std::end(shortCounts_), std::size_t{0});
        shortFrames_ = frames;
        planShift_ = 0;
        planRate_ = normalRate;
        steadyFrames_ = std::numeric_limits<std::int64_t>::max();
        for (int slot : order_)
            planVoice<true>(slot, frames, normalRate);
        mixShortBlock(buffers, frames);
    } else {
        for (int slot : order_)
            planVoice<false>(slot, frames, normalRate);
        if (path_ == MixPath::plain)
            mixSpansPlain(buffers);
        else if (frames < pairOrderFrames)
            mixSpansFast<true>(buffers, 0, frames);
        else
            for (std::int64_t begin = 0; begin < frames; begin += rampFrames)
                mixSpansFast<false>(buffers, begin, std::min<std::int64_t>(begin + rampFrames, frames));
    }
    if (ended_)
        removeIf([](const Voice& v) { return v.remaining == 0; });
}

bool VoicePool::keepsPlan(int frames, float normalRate) const noexcept
{
    return planKept_ && frames == shortFrames_ && steadyFrames_ >= 2 * std::int64_t{frames} &&
           std::memcmp(&normalRate, &planRate_, sizeof normalRate) == 0;
}

void VoicePool::moveShortPlan(int frames) noexcept
{
    planShift_ += frames;
    steadyFrames_ -= frames;
    lagFrames_ += frames;
}

void VoicePool::settle() const noexcept
{
    if (lagFrames_ == 0)
        return;
    // The bookkeeping planVoice does for a voice that waits through a block or plays all of it.
    for (int slot : order_) {
        Voice& v = slots_[static_cast<std::size_t>(slot)];
        if (v.delay > 0) {
            v.delay -= lagFrames_;
        } else {
            v.remaining -= lagFrames_;
            v.position += lagFrames_;
        }
        if (v.releaseDelay >= 0)
            v.releaseDelay -= lagFrames_;
    }
    lagFrames_ = 0;
}

void VoicePool::endVoice(Voice& v) noexcept
{
    settle();
    v.level = 0.0f;
    v.remaining = 0;
    ended_ = true;
}

__attribute__((always_inline)) inline voicemix::SpanIo VoicePool::spanIo(const Span& s, MixSample* const* buffers, std::int64_t offset) const noexcept
{
    voicemix::SpanIo io;
    io.left = s.left + offset;
    io.right = s.left + s.frameCount + offset;
    io.readable = s.readable - offset;
    if (s.pair >= 0) {
        io.outLeft = buffers[2 * s.pair] + s.blockFrame + offset;
        io.outRight = buffers[2 * s.pair + 1] + s.blockFrame + offset;
    }
    io.velocity = s.velocity;
    io.master = master_;
    return io;
}

void VoicePool::mixSpansPlain(MixSample* const* buffers) noexcept
{
    for (const Span& s : spans_) {
        Voice& v = slots_[s.slot];
        float level = s.level;
        const std::int64_t played = voicemix::mixPlain(spanIo(s, buffers, 0), s.frames, level, s.step);
        v.level = level;
        if (played < s.frames)
            endVoice(v);
    }
}

void VoicePool::computeRamps(std::size_t first, std::int64_t begin, std::int64_t end) noexcept
{
    float levels[rampBatchLanes] = {};
    float steps[rampBatchLanes] = {};
    std::int64_t longest = 0;
    const std::size_t lanes = std::min(rampBatchLanes, fadingCount_ - first);
    for (std::size_t k = 0; k < lanes; ++k) {
        const Span& s = spans_[fading_[first + k]];
        const std::int64_t frames = std::min(s.blockFrame + s.frames, end) - std::max(s.blockFrame, begin);
        if (frames <= 0 || !(s.step > 0.0f))
            continue;
        levels[k] = s.level;
        steps[k] = s.step;
        longest = std::max(longest, frames);
    }
    const std::size_t groups = (lanes + voicemix::rampLanes - 1) / voicemix::rampLanes;
    voicemix::fadeRamps(ramps_.data(), rampStride, levels, steps, longest, groups * voicemix::rampLanes);
    rampFirst_ = first;
}

__attribute__((always_inline)) inline VoicePool::SpanData VoicePool::spanData(const Span& s, std::int64_t begin, std::int64_t end) const noexcept
{
    SpanData d;
    const std::int64_t from = std::max(s.blockFrame, begin);
    const std::int64_t frames = std::min(s.blockFrame + s.frames, end) - from;
    if (frames <= 0 || s.pair < 0)
        return d;
    const std::int64_t offset = from - s.blockFrame;
    d.left = s.left + offset;
    d.right = s.left + s.frameCount + offset;
    d.frames = std::min(frames, s.readable - offset);
    return d;
}

__attribute__((always_inline)) inline void VoicePool::prefetchSpan(const Span& s, std::int64_t begin, std::int64_t end, std::int64_t skip) const noexcept
{
    const SpanData d = spanData(s, begin, end);
    const auto* left = reinterpret_cast<const char*>(d.left);
    const auto* right = reinterpret_cast<const char*>(d.right);
    const std::int64_t bytes = d.frames * static_cast<std::int64_t>(sizeof(bn::Int24));
    for (std::int64_t b = skip * static_cast<std::int64_t>(sizeof(bn::Int24)); b < bytes; b += 64) {
        __builtin_prefetch(left + b);
        __builtin_prefetch(right + b);
    }
}

__attribute__((always_inline)) inline void VoicePool::prefetchNextBlock(const Span& s, std::int64_t frames) const noexcept
{
    const std::int64_t readable = std::min(frames, s.readable - s.frames);
    if (readable <= 0 || s.pair < 0)
        return;
    const auto* left = reinterpret_cast<const char*>(s.left + s.frames);
    const auto* right = reinterpret_cast<const char*>(s.left + s.frameCount + s.frames);
    const std::int64_t bytes = readable * static_cast<std::int64_t>(sizeof(bn::Int24));
    for (std::int64_t b = 0; b < bytes; b += 64) {
        __builtin_prefetch(left + b);
        __builtin_prefetch(right + b);
    }
    // The data need not start on a line: its last line may lie past the last step.
    __builtin_prefetch(left + bytes - 1);
    __builtin_prefetch(right + bytes - 1);
}

__attribute__((always_inline)) inline void VoicePool::prefetchSpanEnds(const Span& s, std::int64_t begin, std::int64_t end) const noexcept
{
    // A piece's data of one side spans at most two pages: its first and last lines reach both.
    static_assert(rampFrames * sizeof(bn::Int24) <= 4096, "more than two pages per stretch");
    const SpanData d = spanData(s, begin, end);
    if (d.frames <= 0)
        return;
    const std::int64_t last = d.frames * static_cast<std::int64_t>(sizeof(bn::Int24)) - 1;
    __builtin_prefetch(reinterpret_cast<const char*>(d.left) + last);
    __builtin_prefetch(reinterpret_cast<const char*>(d.right) + last);
    __builtin_prefetch(d.left);
    __builtin_prefetch(d.right);
}

void VoicePool::orderByPair(std::int64_t frames) noexcept
{
    // Short pieces keep the list order: their buffers stay in the cache anyway.
    mixOrder_.resize(spans_.size());
    if (frames < pairOrderFrames) {
        for (std::size_t i = 0; i < spans_.size(); ++i)
            mixOrder_[i] = static_cast<int>(i);
    } else {
        orderPairs();
    }
    fadingCount_ = 0;
    for (int i : mixOrder_)
        if (spans_[static_cast<std::size_t>(i)].step != 0.0f)
            fading_[fadingCount_++] = i;
}

void VoicePool::orderPairs() noexcept
{
    // Pairs 0..7, then the stretches without output; a count of each, then where each begins.
    std::size_t start[bufferCount / 2 + 2] = {};
    auto bucket = [](const Span& s) { return s.pair >= 0 ? s.pair : bufferCount / 2; };
    for (const Span& s : spans_)
        ++start[bucket(s) + 1];
    for (int b = 0; b < bufferCount / 2 + 1; ++b)
        start[b + 1] += start[b];
    for (std::size_t i = 0; i < spans_.size(); ++i)
        mixOrder_[start[bucket(spans_[i])]++] = static_cast<int>(i);
}

template <bool ListOrder>
void VoicePool::mixSpansFast(MixSample* const* buffers, std::int64_t begin, std::int64_t end) noexcept
{
    rampFirst_ = noRamps;
    std::size_t fadingIndex = 0;
    // Each voice reads its own sample data, from memory when many voices play. The data of the
    // stretch prefetchAhead places on is asked for while this one mixes: the vector loops ask
    // for its frame j as they mix frame j here, which spreads the requests over the mix. The
    // first stretches of a piece, and the frames of that stretch this one does not mix, are
    // asked for at once.
    // Further ahead, endsAhead places on, only the first and the last line of a stretch's data
    // are asked for. With hundreds of voices reading from memory the whole requests then arrive
    // sooner: a quarter less time per voice-frame at 300 and 700 voices, with small pages and
    // with large ones alike, while asking for more of the data that early gained nothing. The
    // short last piece of a longer block has stretches of a few lines each, all asked for
    // prefetchAhead places on. A whole block shorter than pairOrderFrames mixes too few frames per stretch for that to hide
    // the wait: there each stretch asks for the data its voice reads in a next block of the same
    // size instead, a whole block ahead.
    constexpr std::size_t prefetchAhead = 3;
    constexpr std::size_t endsAhead = 8;
    unsigned touched = 0; // pairs that a stretch wrote into in this piece
    // In list order mixOrder_ would be 0, 1, 2, ... and fading_ stays as the plan made it.
    if (!ListOrder)
        orderByPair(end - begin);
    auto spanAt = [&](std::size_t i) -> Span& { return spans_[ListOrder ? i : static_cast<std::size_t>(mixOrder_[i])]; };
    const std::size_t endsUntil = !ListOrder && end - begin >= pairOrderFrames ? spans_.size() : 0;
    if (!ListOrder) {
        for (std::size_t i = 0; i < prefetchAhead && i < spans_.size(); ++i)
            prefetchSpan(spanAt(i), begin, end, 0);
        for (std::size_t i = prefetchAhead; i < endsAhead && i < endsUntil; ++i)
            prefetchSpanEnds(spanAt(i), begin, end);
    }
    for (std::size_t i = 0; i < spans_.size(); ++i) {
        if (i + endsAhead < endsUntil)
            prefetchSpanEnds(spanAt(i + endsAhead), begin, end);
        Span& s = spanAt(i);
        const bool fading = s.step != 0.0f;
        const std::size_t k = fading ? fadingIndex++ : 0;
        // In list order the piece is the whole block: every stretch lies inside it.
        const std::int64_t from = ListOrder ? s.blockFrame : std::max(s.blockFrame, begin);
        const std::int64_t frames = ListOrder ? s.frames : std::min(s.blockFrame + s.frames, end) - from;
        voicemix::SpanIo io = spanIo(s, buffers, from - s.blockFrame);
        if (ListOrder) {
            prefetchNextBlock(s, end - begin);
        } else if (i + prefetchAhead < spans_.size()) {
            const Span& ahead = spanAt(i + prefetchAhead);
            const std::int64_t alongside = io.outLeft ? std::max<std::int64_t>(frames, 0) : 0;
            prefetchSpan(ahead, begin, end, alongside);
            const SpanData data = spanData(ahead, begin, end);
            io.aheadLeft = data.left;
            io.aheadRight = data.right;
            io.aheadFrames = std::min(data.frames, alongside);
        }
        if (frames <= 0)
            continue;
        // The first stretch into a pair in this piece stores its frames and clears the others.
        const bool first = fillsBuffers_ && io.outLeft && !(touched & (1u << s.pair));
        if (first) {
            touched |= 1u << s.pair;
            clearPair(buffers, s.pair, begin, from);
            io.store = true;
        }
        if (!fading) {
            if (io.outLeft)
                voicemix::mixHolding(io, frames, s.level);
            if (first)
                clearPair(buffers, s.pair, from + frames, end);
            continue;
        }
        std::int64_t played;
        if (s.step > 0.0f) {
            if (k < rampFirst_ || k - rampFirst_ >= rampBatchLanes)
                computeRamps(k, begin, end);
            const float* ramp = ramps_.data() + (k - rampFirst_) * rampStride;
            played = voicemix::rampFramesPlayed(ramp, s.level, frames);
            if (io.outLeft)
                voicemix::mixRamp(io, played, ramp);
            if (first)
                clearPair(buffers, s.pair, from + played, end);
            s.level = played < frames ? 0.0f : ramp[frames - 1];
        } else {
            // A step the ramps do not take (it would not let the level fall): the frame loop
            // adds, so its frames hold 0 first.
            if (first) {
                clearPair(buffers, s.pair, from, end);
                io.store = false;
            }
            played = voicemix::mixPlain(io, frames, s.level, s.step);
        }
        Voice& v = slots_[s.slot];
        v.level = s.level;
        if (played < frames) {
            endVoice(v);
            s.frames = from - s.blockFrame + played; // nothing more in later pieces
        }
    }
    if (fillsBuffers_)
        for (int pair = 0; pair < bufferCount / 2; ++pair)
            if (!(touched & (1u << pair)))
                clearPair(buffers, pair, begin, end);
}

void VoicePool::mixShortBlock(MixSample* const* buffers, std::int64_t frames) noexcept
{
    static_assert(pairOrderFrames - 1 <= voicemix::shortBlockFrames, "short blocks too long for mixShortPairs");
    // Lanes past the last fading stretch of its group level at 0.
    for (std::size_t k = fadingCount_; k % voicemix::rampLanes != 0; ++k) {
        fadeLevels_[k] = 0.0f;
        fadeSteps_[k] = 0.0f;
    }
    const std::size_t lanes = (fadingCount_ + voicemix::rampLanes - 1) / voicemix::rampLanes * voicemix::rampLanes;
    if (lanes > 0)
        voicemix::fadeRamps(shortRamps_.data() + shortRampLead, shortRampStride, fadeLevels_.data(),
                            fadeSteps_.data(), frames, lanes);
    // A fading voice ends at the first frame whose level before its step is 0 or below; its
    // stretch plays the frames before. (The ramps hold the frame loop's chain for any step, but
    // only a falling one may be searched from its end.)
    // A plan whose voices all wait past the block or play on after it (steadyFrames_ above 0)
    // has only stretches over the whole block, while no fading voice ends in it.
    bool whole = steadyFrames_ > 0;
    for (std::size_t k = 0; k < fadingCount_; ++k) {
        voicemix::ShortStretch& t = *fadeStretches_[k];
        const float* ramp = t.levels;
        const float level = fadeLevels_[k];
        std::int64_t played;
        if (fadeSteps_[k] > 0.0f) {
            // Most fading voices play on: only a level at 0 or below before the last frame ends one.
            const float beforeLast = t.frames == 1 ? level : ramp[t.frames - 2];
            played = beforeLast <= 0.0f ? voicemix::rampFramesPlayed(ramp, level, t.frames) : t.frames;
        } else {
            played = 0;
            while (played < t.frames && !((played == 0 ? level : ramp[played - 1]) <= 0.0f))
                ++played;
        }
        Voice& v = slots_[fadeSlots_[k]];
        v.level = played < t.frames ? 0.0f : ramp[t.frames - 1];
        if (played < t.frames) {
            endVoice(v);
            whole = false;
        }
        t.frames = played;
        // The level the next block starts from should it keep this plan (the same mixer and
        // rate), taken as planVoice takes it.
        fadeLevels_[k] = fadeSteps_[k] < planRate_ ? fadeStripLevels_[k] : v.level;
    }
    // A pair without stretches that the mix fills becomes 0.
    voicemix::ShortPairs job;
    job.stretches = shortStretches_.data();
    job.bucketStride = shortBucket_;
    job.counts = shortCounts_;
    job.buffers = buffers;
    job.pairs = bufferCount / 2;
    job.shift = planShift_;
    job.whole = whole;
    voicemix::mixShortPairs(job, frames, master_, fillsBuffers_);
}

void VoicePool::clearPair(MixSample* const* buffers, int pair, std::int64_t begin, std::int64_t end) noexcept
{
    if (begin >= end)
        return;
    voicemix::clear(buffers[2 * pair] + begin, end - begin);
    voicemix::clear(buffers[2 * pair + 1] + begin, end - begin);
}
