#include "VoiceMix.h"

#include "LoopChoice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace voicemix;

namespace {

constexpr float rate = 44100.0f;
constexpr float normalRate = 1.0f / (2.5f * rate);
constexpr float quickRate = 20.0f / rate;

// Planar data of `frames` frames: left samples, then right samples.
std::vector<bn::Int24> planar(const std::vector<std::int32_t>& left, const std::vector<std::int32_t>& right)
{
    std::vector<bn::Int24> data;
    for (std::int32_t x : left)
        data.push_back(bn::Int24::fromInt(x));
    for (std::int32_t x : right)
        data.push_back(bn::Int24::fromInt(x));
    return data;
}

// Two output channels of `frames` doubles, starting from the same non-zero values, so that a
// kernel that stores instead of adding shows.
struct Out {
    explicit Out(std::int64_t frames) : left(frames), right(frames)
    {
        for (std::int64_t i = 0; i < frames; ++i) {
            left[i] = 0.25 + 1e-3 * static_cast<double>(i % 17);
            right[i] = -0.5 + 1e-3 * static_cast<double>(i % 5);
        }
    }
    std::vector<double> left, right;
};

SpanIo ioFor(const std::vector<bn::Int24>& data, std::int64_t frameCount, std::int64_t position, Out& out,
             float velocity, float master)
{
    SpanIo io;
    io.left = data.data() + position;
    io.right = data.data() + frameCount + position;
    io.readable = frameCount - position;
    io.outLeft = out.left.data();
    io.outRight = out.right.data();
    io.velocity = velocity;
    io.master = master;
    return io;
}

// Bit patterns, so that equal NaNs compare equal and -0 differs from 0.
void expectSameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(double)), 0);
}

// Every test runs with the widest vector loops the CPU has, with the 256-bit ones and with the
// portable loops.
class VoiceMix : public LoopsTest {};

} // namespace

// The vector loops scale by the reciprocal of full scale where the frame loop divides: every
// 24-bit value has to come out the same.
TEST_P(VoiceMix, VectorLoopsMatchTheFrameLoopForEverySampleValue)
{
    struct Case {
        float velocity, master, level;
    };
    // The vector loops leave out the factors that are exactly 1: master and level, either or
    // both; a master of 0 is kept.
    const Case cases[] = {{127.0f, 1.0f, 1.0f}, {1.0f, 0.8f, 0.3f}, {100.0f, 1.0f, 0.3f}, {64.0f, 0.8f, 1.0f},
                          {90.0f, 0.0f, 0.6f}};
    constexpr std::int64_t chunk = 1 << 16;
    std::vector<std::int32_t> left(chunk), right(chunk);
    for (std::int32_t first = bn::int24Min; first <= bn::int24Max; first += chunk) {
        for (std::int64_t i = 0; i < chunk; ++i) {
            left[i] = first + static_cast<std::int32_t>(i);
            right[i] = bn::int24Max - (left[i] - bn::int24Min);
        }
        const std::vector<bn::Int24> data = planar(left, right);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "samples from " << first << ", velocity " << c.velocity << ", master "
                                              << c.master << ", level " << c.level);
            Out plain(chunk), holding(chunk), ramp(chunk);
            float level = c.level;
            mixPlain(ioFor(data, chunk, 0, plain, c.velocity, c.master), chunk, level, 0.0f);
            mixHolding(ioFor(data, chunk, 0, holding, c.velocity, c.master), chunk, c.level);
            const std::vector<float> levels(chunk, c.level);
            mixRamp(ioFor(data, chunk, 0, ramp, c.velocity, c.master), chunk, levels.data());
            expectSameBits(holding.left, plain.left);
            expectSameBits(holding.right, plain.right);
            expectSameBits(ramp.left, plain.left);
            expectSameBits(ramp.right, plain.right);
            if (HasFailure())
                return;
        }
    }
}

// Fading voices side by side in the ramp lanes, each ending (or not) where the frame loop ends it.
TEST_P(VoiceMix, RampsMatchTheFrameLoopWhereverTheFadeEnds)
{
    struct Case {
        const char* name;
        float level, step;
        std::int64_t frames, position;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // More cases than lanes: each takes every lane in turn. Levels that cross binades, and a
    // step that falls on a tie in its binade (the chain then falls by two amounts in turn).
    const Case lanes[] = {
        {"normal rate over a long block", 1.0f, normalRate, 1000, 0},
        {"crosses binades on the way down", 0.9f, 0.0013f, 1000, 0},
        {"step a tie in its binade", 0.75f, 3.0f * 0x1p-25f, 1000, 0},
        {"quick rate ends part-way", 0.01f, quickRate, 65, 3},
        {"ends on the last frame", 2.0f * quickRate, quickRate, 3, 0},
        {"already at 0", 0.0f, quickRate, 9, 1},
        {"below 0", -0.25f, normalRate, 7, 0},
        {"step too small to move the level", 1.0f, 1e-9f, 513, 40},
        {"not a number", nan, quickRate, 17, 0},
        {"one frame", 0.5f, quickRate, 1, 900},
    };
    std::vector<std::int32_t> left(1200), right(1200);
    for (std::size_t i = 0; i < left.size(); ++i) {
        left[i] = static_cast<std::int32_t>((i * 7919) % 16777216) - 8388608;
        right[i] = 8388607 - static_cast<std::int32_t>((i * 104729) % 16777216);
    }
    const std::vector<bn::Int24> data = planar(left, right);
    const std::int64_t frameCount = static_cast<std::int64_t>(left.size());

    // Every case in every lane: the lanes are worked out together and then taken apart, one
    // register of lanes at a time and several side by side.
    constexpr std::size_t stride = 1024 + 16;
    constexpr int caseCount = static_cast<int>(std::size(lanes));
    static_assert(caseCount >= rampLanes, "every lane takes a case");
    for (const int laneCount : {rampLanes, 2 * rampLanes, 3 * rampLanes}) {
        std::vector<float> ramps(static_cast<std::size_t>(laneCount) * stride);
        for (int rotation = 0; rotation < caseCount; ++rotation) {
            // The master's factor is left out where it is 1.
            const float master = rotation % 2 == 0 ? 0.9f : 1.0f;
            std::vector<float> levels(static_cast<std::size_t>(laneCount)), steps(levels.size());
            for (int k = 0; k < laneCount; ++k) {
                levels[k] = lanes[(k + rotation) % caseCount].level;
                steps[k] = lanes[(k + rotation) % caseCount].step;
            }
            fadeRamps(ramps.data(), stride, levels.data(), steps.data(), 1000, static_cast<std::size_t>(laneCount));

            for (int k = 0; k < laneCount; ++k) {
                const Case& c = lanes[(k + rotation) % caseCount];
                SCOPED_TRACE(testing::Message() << c.name << " in lane " << k << " of " << laneCount << ", master "
                                                << master);
                Out plain(c.frames), fast(c.frames);
                float level = c.level;
                const std::int64_t plainPlayed =
                    mixPlain(ioFor(data, frameCount, c.position, plain, 100.0f, master), c.frames, level, c.step);
                const float* ramp = ramps.data() + k * stride;
                const std::int64_t played = rampFramesPlayed(ramp, c.level, c.frames);
                mixRamp(ioFor(data, frameCount, c.position, fast, 100.0f, master), played, ramp);
                EXPECT_EQ(played, plainPlayed);
                const float fastLevel = played < c.frames ? 0.0f : ramp[c.frames - 1];
                EXPECT_EQ(std::memcmp(&fastLevel, &level, sizeof level), 0) << fastLevel << " against " << level;
                expectSameBits(fast.left, plain.left);
                expectSameBits(fast.right, plain.right);
            }
        }
    }
}

// The vector loops read samples in groups beyond the frame being mixed; at the end of the
// data they must not (the address sanitizer build watches the exact-size allocations).
TEST_P(VoiceMix, SamplesAtTheEndOfTheDataMixLikeTheFrameLoop)
{
    for (std::int64_t frameCount = 1; frameCount <= 40; ++frameCount) {
        std::vector<std::int32_t> left(frameCount), right(frameCount);
        for (std::int64_t i = 0; i < frameCount; ++i) {
            left[i] = -8388608 + static_cast<std::int32_t>(i * 419430);
            right[i] = 8388607 - static_cast<std::int32_t>(i * 209715);
        }
        const std::vector<bn::Int24> data = planar(left, right);
        for (std::int64_t position : {std::int64_t{0}, frameCount / 2}) {
            SCOPED_TRACE(testing::Message() << frameCount << " frames from " << position);
            const std::int64_t frames = frameCount - position;
            Out plain(frames), holding(frames);
            float level = 0.7f;
            mixPlain(ioFor(data, frameCount, position, plain, 127.0f, 1.0f), frames, level, 0.0f);
            mixHolding(ioFor(data, frameCount, position, holding, 127.0f, 1.0f), frames, 0.7f);
            expectSameBits(holding.left, plain.left);
            expectSameBits(holding.right, plain.right);
        }
    }
}

// Clearing writes +0 into exactly the frames asked for, whatever the length and wherever the
// buffer starts against the vector stores (which write whole groups of frames).
TEST_P(VoiceMix, ClearZerosExactlyItsFrames)
{
    constexpr std::int64_t room = 160;
    for (std::int64_t start = 0; start < 9; ++start) {
        for (std::int64_t frames : {0, 1, 3, 7, 8, 9, 15, 16, 17, 31, 33, 64, 100, 127}) {
            SCOPED_TRACE(testing::Message() << frames << " frames from " << start);
            std::vector<MixSample> out(room, MixSample(-0.5));
            clear(out.data() + start, frames);
            for (std::int64_t i = 0; i < room; ++i) {
                const bool cleared = i >= start && i < start + frames;
                const MixSample expected = cleared ? MixSample(0) : MixSample(-0.5);
                ASSERT_EQ(std::memcmp(&out[i], &expected, sizeof expected), 0) << "frame " << i;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Loops, VoiceMix, everyLoopChoice(), loopsParamName);

namespace {

// A stretch of a short block with its own data (exactly its frames) and levels.
struct ShortCase {
    bool fading;
    std::int64_t blockFrame, frames;
};

} // namespace

// A short block's stretches into their pairs, summed in registers, against the same stretches
// mixed one at a time by the frame loop: every block length up to the longest, stretches that
// begin and end inside the sixteen-frame groups and the 32-frame chunks, holding and fading,
// several to a pair and a pair without any, read from their planned place or from frames on (a
// kept plan), into buffers that hold sums already or that the mix fills; nothing written past the
// block. Blocks told that every stretch covers them (as a kept plan's do) take the same cases with
// whole stretches only.
TEST(VoiceMixShortPair, MatchesTheFrameLoopStretchByStretch)
{
    if (!shortPairMixes())
        GTEST_SKIP() << "no vector loops for short blocks on this processor";
    constexpr std::int64_t guard = 20;
    constexpr std::size_t pairs = 4; // the cases go to pairs 0, 1 and 3 in turn; pair 2 has none
    constexpr std::size_t pairOf[] = {0, 1, 3};
    constexpr std::size_t bucketStride = 8;
    for (std::int64_t frames = 1; frames <= shortBlockFrames; ++frames) {
        for (const bool whole : {false, true}) {
            const std::vector<ShortCase> cases = whole ? std::vector<ShortCase>{
                {false, 0, frames},
                {true, 0, frames},
                {true, 0, frames},
                {false, 0, frames},
                {true, 0, frames},
            } : std::vector<ShortCase>{
                {false, 0, frames},
                {true, 0, frames},
                {false, frames / 3, frames - frames / 3},
                {true, frames / 2, (frames + 1) / 2},
                {false, 1, std::min<std::int64_t>(frames - 1, 16)},
                {true, frames / 5, std::max<std::int64_t>(frames / 2 - frames / 5, 0)},
                {false, frames - 1, 1},
            };
            for (const std::int64_t shift : {std::int64_t{0}, std::int64_t{37}}) {
                std::vector<std::vector<bn::Int24>> data;
                std::vector<std::vector<float>> levels;
                std::vector<ShortStretch> buckets(pairs * bucketStride);
                std::size_t counts[pairs] = {};
                std::vector<std::pair<std::size_t, const ShortStretch*>> mixed; // pair, stretch: in list order
                for (std::size_t k = 0; k < cases.size(); ++k) {
                    const ShortCase& c = cases[k];
                    if (c.frames <= 0)
                        continue;
                    // `shift` frames the stretch no longer reads, then its own.
                    const std::int64_t length = shift + c.frames;
                    std::vector<std::int32_t> left(length), right(length);
                    for (std::int64_t i = 0; i < length; ++i) {
                        left[i] = static_cast<std::int32_t>((i * 7919 + k * 131) % 16777216) - 8388608;
                        right[i] = 8388607 - static_cast<std::int32_t>((i * 104729 + k) % 16777216);
                    }
                    data.push_back(planar(left, right)); // as with the levels, its samples stay put
                    const std::size_t pair = pairOf[k % std::size(pairOf)];
                    ShortStretch& s = buckets[pair * bucketStride + counts[pair]++];
                    s.left = data.back().data();
                    s.right = data.back().data() + length;
                    s.level = 0.9f - 0.1f * static_cast<float>(k);
                    s.velocity = 20.0f + 15.0f * static_cast<float>(k);
                    s.blockFrame = c.blockFrame;
                    s.frames = c.frames;
                    if (c.fading) {
                        levels.emplace_back(static_cast<std::size_t>(c.frames + 30));
                        float level = s.level;
                        for (std::int64_t i = 0; i < c.frames; ++i)
                            levels.back()[static_cast<std::size_t>(15 + i)] = level -= quickRate;
                        s.levels = levels.back().data() + 15; // moving the vector keeps its floats where they are
                    }
                    mixed.emplace_back(pair, &s);
                }
                // A master of exactly 1 leaves its product out.
                for (const auto& [store, master] : {std::pair{false, 0.8f}, {true, 0.8f}, {false, 1.0f}, {true, 1.0f}}) {
                    SCOPED_TRACE(testing::Message() << "blocks of " << frames << (store ? ", filled" : ", added to")
                                                    << ", master " << master << ", " << shift << " frames on"
                                                    << (whole ? ", whole stretches" : ""));
                    std::vector<Out> plain, fast;
                    std::vector<MixSample*> buffers;
                    for (std::size_t p = 0; p < pairs; ++p) {
                        plain.emplace_back(frames + guard);
                        fast.emplace_back(frames + guard);
                        if (store)
                            for (std::int64_t i = 0; i < frames; ++i) {
                                plain[p].left[i] = plain[p].right[i] = 0.0;
                                fast[p].left[i] = fast[p].right[i] = 1e9; // the mix writes over it
                            }
                    }
                    for (Out& out : fast) {
                        buffers.push_back(out.left.data());
                        buffers.push_back(out.right.data());
                    }
                    for (const auto& [pair, s] : mixed) {
                        SpanIo io;
                        io.left = s->left + shift;
                        io.right = s->right + shift;
                        io.readable = s->frames;
                        io.outLeft = plain[pair].left.data() + s->blockFrame;
                        io.outRight = plain[pair].right.data() + s->blockFrame;
                        io.velocity = s->velocity;
                        io.master = master;
                        float level = s->level;
                        EXPECT_EQ(mixPlain(io, s->frames, level, s->levels ? quickRate : 0.0f), s->frames);
                    }
                    ShortPairs job;
                    job.stretches = buckets.data();
                    job.bucketStride = bucketStride;
                    job.counts = counts;
                    job.buffers = buffers.data();
                    job.pairs = pairs;
                    job.shift = shift;
                    job.whole = whole;
                    mixShortPairs(job, frames, master, store);
                    for (std::size_t p = 0; p < pairs; ++p) {
                        SCOPED_TRACE(testing::Message() << "pair " << p);
                        expectSameBits(fast[p].left, plain[p].left);
                        expectSameBits(fast[p].right, plain[p].right);
                    }
                    if (HasFailure())
                        return;
                }
            }
        }
    }
}
