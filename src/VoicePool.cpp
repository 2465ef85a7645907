#include "VoicePool.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int bufferCount = 16;
constexpr float fullScale = 8388607.0f;
constexpr float velocityScale = 1.0f / 127.0f;

// One output sample of a voice, in single precision and in this order.
inline float voiceSample(float sample, float velocity, float master, float level) noexcept
{
    return sample / fullScale * velocity * velocityScale * master * level;
}

// Sign-extended value of the 24-bit sample at `p`, read as one 4-byte load that starts a
// byte early: the low byte (the previous sample's top byte) falls off in the arithmetic shift.
// Only where a byte precedes `p`.
inline std::int32_t readInt24Behind(const bn::Int24* p) noexcept
{
    std::int32_t raw;
    std::memcpy(&raw, reinterpret_cast<const unsigned char*>(p) - 1, sizeof raw);
    return raw >> 8;
}

// Adds n frames of one holding voice. The samples are widened a chunk at a time into plain
// integer arrays, so the conversion, the gain and the double-precision sums run as straight
// vector loops. No clones under ThreadSanitizer: the clones' resolver runs while the program is
// being relocated, before the sanitizer's runtime is up, and its instrumented code crashes there.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("avx2", "default")))
#endif
void mixHolding(const bn::Int24* inLeft, const bn::Int24* inRight, bool leftStartsData, double* left,
                double* right, std::int64_t n, float velocity, float master, float level) noexcept
{
    constexpr std::int64_t chunk = 64;
    std::int32_t l[chunk];
    std::int32_t r[chunk];
    for (std::int64_t done = 0; done < n; done += chunk) {
        const std::int64_t m = std::min(chunk, n - done);
        // The right channel always follows left data; the left channel's frame 0 is the first
        // byte of the data, with nothing before it.
        std::int64_t i = 0;
        if (leftStartsData && done == 0) {
            l[0] = inLeft[0].toInt();
            r[0] = readInt24Behind(inRight);
            i = 1;
        }
        for (; i < m; ++i) {
            l[i] = readInt24Behind(inLeft + done + i);
            r[i] = readInt24Behind(inRight + done + i);
        }
        double* outLeft = left + done;
        double* outRight = right + done;
        for (std::int64_t j = 0; j < m; ++j) {
            outLeft[j] += voiceSample(static_cast<float>(l[j]), velocity, master, level);
            outRight[j] += voiceSample(static_cast<float>(r[j]), velocity, master, level);
        }
    }
}

} // namespace

VoicePool::VoicePool(int capacity)
    : slots_(static_cast<std::size_t>(capacity))
{
    order_.reserve(slots_.size());
    free_.reserve(slots_.size());
    for (int i = capacity - 1; i >= 0; --i)
        free_.push_back(i);
}

void VoicePool::start(const VoiceStart& s) noexcept
{
    if (!s.data || s.frameCount <= 0 || slots_.empty())
        return;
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
    auto kept = order_.begin();
    for (int slot : order_) {
        if (drop(slots_[slot]))
            free_.push_back(slot);
        else
            *kept++ = slot;
    }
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
        } else if (v.releaseDelay < 0 || atFrame < v.releaseDelay) {
            v.releaseDelay = atFrame;
            v.pendingStep = releaseStep;
        }
    }
}

void VoicePool::releaseKeysUp(float releaseStep) noexcept
{
    for (int slot : order_) {
        Voice& v = slots_[slot];
        if (v.unreleased && !v.keyDown && v.releaseDelay < 0) {
            v.releaseStep = releaseStep;
            v.unreleased = false;
        }
    }
}

bool VoicePool::hasNote(int note) const noexcept
{
    return std::any_of(order_.begin(), order_.end(), [&](int slot) { return slots_[slot].note == note; });
}

void VoicePool::mix(double* const* buffers, int frames, const MixerSettings& mixer, float normalRate) noexcept
{
    for (int slot : order_)
        mixVoice(slots_[slot], buffers, frames, mixer, normalRate);
    removeIf([](const Voice& v) { return v.remaining == 0; });
}

void VoicePool::mixVoice(Voice& v, double* const* buffers, int frames, const MixerSettings& mixer,
                         float normalRate) noexcept
{
    std::int64_t start = 0;
    if (v.delay > 0) {
        if (v.delay >= frames) {
            v.delay -= frames;
            if (v.releaseDelay >= 0)
                v.releaseDelay -= frames; // later than the start: still ahead
            return;
        }
        start = v.delay;
        v.delay = 0;
    }
    const std::int64_t n = std::min<std::int64_t>(frames - start, v.remaining);
    v.position = v.frameCount - v.remaining;
    v.remaining -= n;
    if (n <= 0)
        return;

    const float master = mixer.masterVolume;
    const int pair = mixer.strip(v.instrument).outPair;
    if (v.releaseStep < normalRate)
        v.level = mixer.voiceLevel(v.instrument, v.reverb);

    // A release requested for a frame of this block begins there; the frames before it hold.
    std::int64_t before = n;
    if (v.releaseDelay >= 0) {
        if (v.releaseDelay - start < n)
            before = std::max<std::int64_t>(v.releaseDelay - start, 0);
        else
            v.releaseDelay -= frames;
    }
    if (!mixSpan(v, buffers, pair, start, 0, before, master) || before == n)
        return;
    v.releaseStep = v.pendingStep;
    v.unreleased = false;
    v.keyDown = false;
    v.releaseDelay = -1;
    mixSpan(v, buffers, pair, start + before, before, n - before, master);
}

bool VoicePool::mixSpan(Voice& v, double* const* buffers, int pair, std::int64_t blockFrame, std::int64_t from,
                        std::int64_t n, float master) noexcept
{
    if (n <= 0)
        return true;
    const bool audible = pair >= 0 && 2 * pair + 1 < bufferCount;
    double* left = audible ? buffers[2 * pair] + blockFrame : nullptr;
    double* right = audible ? buffers[2 * pair + 1] + blockFrame : nullptr;
    const std::int64_t position = v.position + from;
    const bn::Int24* inLeft = v.data + position;
    const bn::Int24* inRight = v.data + v.frameCount + position;
    const float velocity = static_cast<float>(v.velocity);

    if (v.releaseStep == 0.0f) {
        // Holding: the level is the same for every frame, so the loop carries no state.
        if (v.level <= 0.0f) {
            v.level = 0.0f;
            v.remaining = 0;
            return false;
        }
        if (audible)
            mixHolding(inLeft, inRight, position == 0, left, right, n, velocity, master, v.level);
        return true;
    }

    float level = v.level;
    bool sounding = true;
    for (std::int64_t i = 0; i < n; ++i) {
        if (level <= 0.0f) {
            level = 0.0f;
            v.remaining = 0;
            sounding = false;
            break;
        }
        level -= v.releaseStep;
        if (audible) {
            left[i] += voiceSample(static_cast<float>(inLeft[i].toInt()), velocity, master, level);
            right[i] += voiceSample(static_cast<float>(inRight[i].toInt()), velocity, master, level);
        }
    }
    v.level = level;
    return sounding;
}
