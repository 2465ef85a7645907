#include "VoicePool.h"

#include "LoopChoice.h"
#include "TestOutputs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace {

constexpr float rate = 44100.0f;
constexpr float hiHatRate = 7.5f / rate;
constexpr float normalRate = 1.0f / (2.5f * rate);
constexpr float quickRate = 20.0f / rate;

// A planar 24-bit sample: `frames` left samples, then `frames` right samples.
struct TestSample {
    TestSample(std::int64_t frames, int left, int right)
        : data(static_cast<std::size_t>(2 * frames)), frames(frames)
    {
        for (std::int64_t i = 0; i < frames; ++i) {
            data[i] = bn::Int24::fromInt(left);
            data[frames + i] = bn::Int24::fromInt(right);
        }
    }
    std::vector<bn::Int24> data;
    std::int64_t frames;
};

using Outputs = TestOutputs;

MixerSettings fullMixer()
{
    MixerSettings m;
    m.masterVolume = 1.0f;
    m.masterReverb = 1.0f;
    for (auto& s : m.strips) {
        s.volume = 1.0f;
        s.reverb = 1.0f;
    }
    return m;
}

VoiceStart startOf(const TestSample& s, int note, int velocity = 127, int delay = 0, int instrument = 1,
                   float level = 1.0f)
{
    VoiceStart v;
    v.note = note;
    v.velocity = velocity;
    v.delayFrames = delay;
    v.instrument = instrument;
    v.level = level;
    v.data = s.data.data();
    v.frameCount = s.frames;
    return v;
}

// Renders `total` frames in blocks of `block`, returning buffers 0 and 1 end to end.
std::array<std::vector<double>, 2> render(VoicePool& pool, const MixerSettings& m, int total, int block)
{
    std::array<std::vector<double>, 2> out;
    for (int done = 0; done < total; done += block) {
        const int n = std::min(block, total - done);
        Outputs o(n);
        pool.mix(o.pointers.data(), n, m, normalRate);
        for (int c = 0; c < 2; ++c)
            out[c].insert(out[c].end(), o.data[c].begin(), o.data[c].end());
    }
    return out;
}

// Frames until the voice is gone (or `limit`).
int framesToSilence(VoicePool& pool, const MixerSettings& m, int limit)
{
    int frames = 0;
    while (pool.activeCount() > 0 && frames < limit) {
        Outputs o(1);
        pool.mix(o.pointers.data(), 1, m, normalRate);
        ++frames;
    }
    return frames;
}

} // namespace

TEST(VoicePool, MixesSampleTimesVelocityMasterAndLevel)
{
    const TestSample full(64, 8388607, -8388607);
    struct Case {
        int velocity;
        float master, level;
        double expected; // left; right is its negative
    };
    const Case cases[] = {
        {127, 1.0f, 1.0f, 1.0}, {127, 0.5f, 0.5f, 0.25}, {64, 1.0f, 1.0f, 64.0 / 127.0}, {127, 1.0f, 0.75f, 0.75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "velocity " << c.velocity << ", master " << c.master << ", level " << c.level);
        VoicePool pool(8);
        MixerSettings m = fullMixer();
        m.masterVolume = c.master;
        m.strips[0].volume = c.level;
        pool.start(startOf(full, 36, c.velocity));
        Outputs o(32);
        pool.mix(o.pointers.data(), 32, m, normalRate);
        EXPECT_NEAR(o.data[0][0], c.expected, 1e-6);
        EXPECT_NEAR(o.data[1][31], -c.expected, 1e-6);
        EXPECT_EQ(o.data[2][0], 0.0);
    }
}

TEST(VoicePool, ReverbSendTakesStripAndMasterReverb)
{
    const TestSample full(16, 8388607, 8388607);
    VoicePool pool(8);
    MixerSettings m = fullMixer();
    m.strips[1].volume = 0.5f;
    m.strips[1].reverb = 0.5f;
    m.masterReverb = 0.4f;
    VoiceStart dry = startOf(full, 38, 127, 0, 2);
    VoiceStart wet = dry;
    wet.reverb = true;
    pool.start(dry);
    pool.start(wet);
    Outputs o(4);
    pool.mix(o.pointers.data(), 4, m, normalRate);
    EXPECT_NEAR(o.data[0][0], 0.5 + 0.5 * 0.5 * 0.4, 1e-6);
}

TEST(VoicePool, EachOutPairGetsItsOwnBuffers)
{
    const TestSample s(8, 4000000, 4000000);
    for (int pair = 0; pair < 8; ++pair) {
        SCOPED_TRACE(testing::Message() << "Out " << pair);
        VoicePool pool(4);
        MixerSettings m = fullMixer();
        m.strips[4].outPair = pair;
        pool.start(startOf(s, 51, 127, 0, 5));
        Outputs o(8);
        pool.mix(o.pointers.data(), 8, m, normalRate);
        for (int c = 0; c < 16; ++c) {
            if (c / 2 == pair) {
                EXPECT_GT(o.data[c][7], 0.0) << "buffer " << c;
            } else {
                EXPECT_EQ(o.data[c][7], 0.0) << "buffer " << c;
            }
        }
    }
}

TEST(VoicePool, OutPairPastTheLastAdvancesSilently)
{
    const TestSample s(100, 4000000, 4000000);
    VoicePool pool(4);
    MixerSettings m = fullMixer();
    m.strips[0].outPair = 8;
    pool.start(startOf(s, 36));
    Outputs o(100);
    pool.mix(o.pointers.data(), 100, m, normalRate);
    for (const auto& buffer : o.data)
        for (double x : buffer)
            ASSERT_EQ(x, 0.0);
    EXPECT_EQ(pool.activeCount(), 0); // used up its frames all the same
}

TEST(VoicePool, DelayedVoiceStartsAtItsFrame)
{
    struct Case {
        int offset, block, silentBlocks, startFrame;
    };
    const Case cases[] = {{100, 512, 0, 100}, {1500, 512, 2, 476}, {512, 512, 1, 0}, {0, 64, 0, 0}};
    const TestSample s(5000, 4000000, 4000000);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " in blocks of " << c.block);
        VoicePool pool(4);
        const MixerSettings m = fullMixer();
        pool.start(startOf(s, 36, 127, c.offset));
        for (int b = 0; b <= c.silentBlocks; ++b) {
            Outputs o(c.block);
            pool.mix(o.pointers.data(), c.block, m, normalRate);
            const auto& left = o.data[0];
            const int silentFrames = b < c.silentBlocks ? c.block : c.startFrame;
            EXPECT_TRUE(std::all_of(left.begin(), left.begin() + silentFrames, [](double x) { return x == 0.0; }));
            if (b == c.silentBlocks) {
                EXPECT_GT(left[c.startFrame], 0.0);
            }
        }
    }
}

TEST(VoicePool, OutputDoesNotDependOnBlockSize)
{
    const TestSample a(3000, 5000000, -2000000), b(777, -3000000, 6000000);
    const int total = 6000;
    std::array<std::vector<double>, 2> reference;
    for (int block : {4096, 1, 63, 512}) {
        SCOPED_TRACE(testing::Message() << "blocks of " << block);
        VoicePool pool(8);
        const MixerSettings m = fullMixer();
        pool.start(startOf(a, 36, 100, 10));
        pool.start(startOf(b, 38, 90, 1500));
        pool.start(startOf(a, 42, 127, 2999));
        // Release one voice part-way through, at a block boundary that every size shares.
        auto first = render(pool, m, 1512, block);
        pool.releaseNote(36, false, quickRate);
        auto rest = render(pool, m, total - 1512, block);
        for (int c = 0; c < 2; ++c)
            first[c].insert(first[c].end(), rest[c].begin(), rest[c].end());
        if (reference[0].empty())
            reference = first;
        else
            EXPECT_EQ(first, reference);
    }
}

TEST(VoicePool, ReleaseRatesFadeInTheirTimes)
{
    struct Case {
        const char* name;
        float step;
        double seconds; // from full level
    };
    const Case cases[] = {{"hi-hat", hiHatRate, 1.0 / 7.5}, {"normal", normalRate, 2.5}, {"quick", quickRate, 0.05}};
    const TestSample s(200000, 4000000, 4000000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VoicePool pool(4);
        const MixerSettings m = fullMixer();
        pool.start(startOf(s, 38));
        render(pool, m, 100, 100);
        pool.releaseNote(38, false, c.step);
        EXPECT_FALSE(pool.voice(0).unreleased);
        const int frames = framesToSilence(pool, m, 200000);
        // Single-precision steps drift a little over a long fade.
        EXPECT_NEAR(frames, c.seconds * rate, 3.0 + 0.002 * c.seconds * rate);
    }
}

TEST(VoicePool, SustainHoldsReleaseUntilKeysUpAreReleased)
{
    const TestSample s(200000, 4000000, 4000000);
    VoicePool pool(4);
    const MixerSettings m = fullMixer();
    pool.start(startOf(s, 38));
    pool.start(startOf(s, 36));
    pool.releaseNote(38, true, normalRate);
    ASSERT_EQ(pool.activeCount(), 2);
    EXPECT_TRUE(pool.voice(0).unreleased);
    EXPECT_FALSE(pool.voice(0).keyDown);
    EXPECT_TRUE(pool.voice(1).keyDown);
    render(pool, m, 5000, 512);
    EXPECT_EQ(pool.voice(0).level, 1.0f);

    pool.releaseKeysUp(quickRate);
    EXPECT_FALSE(pool.voice(0).unreleased);
    EXPECT_TRUE(pool.voice(1).unreleased); // its key is still down
    render(pool, m, 2300, 512);
    ASSERT_EQ(pool.activeCount(), 1);
    EXPECT_EQ(pool.voice(0).note, 36);
}

TEST(VoicePool, MixerChangesReachHoldingVoicesButNotFadingOnes)
{
    const TestSample s(100000, 8388607, 8388607);
    VoicePool pool(4);
    MixerSettings m = fullMixer();
    pool.start(startOf(s, 36, 127, 0, 1));
    pool.start(startOf(s, 38, 127, 0, 2));
    render(pool, m, 64, 64);
    pool.releaseNote(38, false, normalRate);

    m.strips[0].volume = 0.5f;
    m.strips[1].volume = 0.1f;
    m.strips[1].outPair = 1;
    Outputs o(64);
    pool.mix(o.pointers.data(), 64, m, normalRate);
    EXPECT_NEAR(o.data[0][0], 0.5, 1e-6);          // kick: new volume from this block
    EXPECT_NEAR(o.data[2][0], 1.0 - normalRate, 1e-5); // snare: keeps fading from where it was
}

TEST(VoicePool, RemovesVoicesAtTheirEndAndOnRequest)
{
    const TestSample shortOne(100, 4000000, 4000000), longOne(10000, 4000000, 4000000);
    VoicePool pool(8);
    const MixerSettings m = fullMixer();
    pool.start(startOf(shortOne, 36));
    pool.start(startOf(longOne, 38));
    pool.start(startOf(longOne, 42));
    pool.start(startOf(longOne, 38));
    const auto out = render(pool, m, 128, 128);
    EXPECT_GT(out[0][99], out[0][100]); // the short sample stopped after its 100 frames
    EXPECT_EQ(pool.activeCount(), 3);

    pool.removeNote(38);
    ASSERT_EQ(pool.activeCount(), 1);
    EXPECT_EQ(pool.voice(0).note, 42);
    EXPECT_TRUE(pool.hasNote(42));
    EXPECT_FALSE(pool.hasNote(38));
    pool.removeAll();
    EXPECT_EQ(pool.activeCount(), 0);
}

TEST(VoicePool, FullPoolStealsTheOldestVoice)
{
    const TestSample s(1000, 4000000, 4000000);
    VoicePool pool(3);
    for (int note : {36, 38, 42, 46})
        pool.start(startOf(s, note));
    EXPECT_EQ(pool.stolenCount(), 1);
    ASSERT_EQ(pool.activeCount(), 3);
    EXPECT_EQ(pool.voice(0).note, 38);
    EXPECT_EQ(pool.voice(2).note, 46);
}

TEST(VoicePool, SampleWithoutDataNeverStarts)
{
    VoicePool pool(3);
    VoiceStart empty;
    empty.note = 36;
    pool.start(empty);
    const TestSample s(0, 0, 0);
    pool.start(startOf(s, 36));
    EXPECT_EQ(pool.activeCount(), 0);
}

namespace {

// Samples of a few lengths with every byte pattern moving.
std::vector<TestSample> variedSamples()
{
    std::vector<TestSample> samples;
    for (int s = 0; s < 6; ++s) {
        const std::int64_t frames = 700 + 1733 * s;
        samples.emplace_back(frames, 0, 0);
        for (std::int64_t i = 0; i < frames; ++i) {
            samples.back().data[i] = bn::Int24::fromInt(static_cast<int>((i * 7919 + s * 131) % 16777216) - 8388608);
            samples.back().data[frames + i] = bn::Int24::fromInt(8388607 - static_cast<int>((i * 104729) % 16777216));
        }
    }
    return samples;
}

// The buffers of both pools, end to end: [0] the fast one's, [1] the plain one's.
using BothOutputs = std::array<std::array<std::vector<double>, 16>, 2>;

// One block of `n` frames, ending at frame `end`, from both pools, appended to `out`; then the
// pools' voices compared. With `fills` the buffers hold garbage before: each mix fills them.
void mixBoth(VoicePool& fast, VoicePool& plain, const MixerSettings& m, int n, int end, bool fills, BothOutputs& out)
{
    std::array<Outputs, 2> o{Outputs(n), Outputs(n)};
    if (fills)
        for (auto& each : o)
            for (auto& buffer : each.data)
                std::fill(buffer.begin(), buffer.end(), 0.25);
    fast.mix(o[0].pointers.data(), n, m, normalRate, fills);
    plain.mix(o[1].pointers.data(), n, m, normalRate, fills);
    EXPECT_EQ(fast.soundingPairs(), plain.soundingPairs()) << "after frame " << end;
    for (int p = 0; p < 2; ++p)
        for (int c = 0; c < 16; ++c)
            out[p][c].insert(out[p][c].end(), o[p].data[c].begin(), o[p].data[c].end());
    ASSERT_EQ(fast.activeCount(), plain.activeCount()) << "after frame " << end;
    for (int i = 0; i < fast.activeCount(); ++i) {
        EXPECT_EQ(fast.voice(i).note, plain.voice(i).note) << "voice " << i;
        EXPECT_EQ(fast.voice(i).level, plain.voice(i).level) << "voice " << i;
        EXPECT_EQ(fast.voice(i).remaining, plain.voice(i).remaining) << "voice " << i;
    }
}

// Master and one strip's Volume: with 1 the vector loops leave their factor out.
struct Gains {
    float master, topVolume;
};

void expectFastMatchesPlain(const std::vector<TestSample>& samples, int block, Gains gains)
{
    VoicePool fast(64, VoicePool::MixPath::fast);
    VoicePool plain(64, VoicePool::MixPath::plain);
    MixerSettings m = fullMixer();
    for (int i = 0; i < 8; ++i) {
        m.strips[i].volume = 0.3f + 0.08f * static_cast<float>(i);
        m.strips[i].reverb = 0.5f;
        m.strips[i].outPair = i % 3;
    }
    m.strips[1].volume = gains.topVolume;
    m.strips[7].outPair = 8; // advances without sound
    m.masterVolume = gains.master;
    m.masterReverb = 0.7f;
    auto both = [&](auto action) {
        action(fast);
        action(plain);
    };
    for (int v = 0; v < 24; ++v) {
        VoiceStart s = startOf(samples[v % samples.size()], 30 + v % 12, 20 + 4 * v, (v * 97) % 700, 1 + v % 8);
        s.level = m.voiceLevel(s.instrument, v % 5 == 0);
        s.reverb = v % 5 == 0;
        both([&](VoicePool& p) { p.start(s); });
    }
    const int total = 9000;
    BothOutputs out;
    for (int done = 0; done < total; done += block) {
        const int n = std::min(block, total - done);
        // Releases inside the block at the normal and the quick rate, a sustained release let
        // go later, and a change of Volume that reaches only the holding voices.
        if (done <= 400 && 400 < done + n)
            both([&](VoicePool& p) {
                for (int note = 30; note < 36; ++note)
                    p.releaseNote(note, false, normalRate, 400 - done);
            });
        if (done <= 2500 && 2500 < done + n)
            both([&](VoicePool& p) {
                p.releaseNote(36, false, quickRate, 2500 - done);
                p.releaseNote(37, true, quickRate, 2500 - done);
                p.releaseNote(38, false, hiHatRate, 0);
            });
        if (done <= 5000 && 5000 < done + n) {
            both([&](VoicePool& p) { p.releaseKeysUp(quickRate); });
            m.strips[2].volume = 0.05f;
        }
        mixBoth(fast, plain, m, n, done + n, false, out);
        if (testing::Test::HasFatalFailure())
            return;
    }
    EXPECT_EQ(out[0], out[1]);
    EXPECT_LT(fast.activeCount(), 24); // some voices ended on the way
    EXPECT_GT(fast.activeCount(), 0);
}

} // namespace

// The fast mix (stretches planned per block, fading levels from ramps eight voices at a time,
// vector loops, and the portable loops where there is no vector unit) against the frame loop
// as written, bit for bit: more fading voices than one batch of ramps, holding ones between
// them, delays, releases inside a block, voices that end by level and by length, a pair past
// the last, mixer changes, and blocks longer than the ramps (mixed in pieces) as well as
// short ones.
TEST(VoicePool, FastMixMatchesThePlainFrameLoop)
{
    const std::vector<TestSample> samples = variedSamples();
    for (Loops loops : {Loops::widest, Loops::vector256, Loops::portable}) {
        useLoops(loops);
        for (int block : {1, 63, 512, 3000}) {
            for (Gains gains : {Gains{0.9f, 0.38f}, Gains{1.0f, 1.0f}, Gains{1.0f, 0.38f}, Gains{0.9f, 1.0f}}) {
                SCOPED_TRACE(testing::Message() << "blocks of " << block << ", " << loopsName(loops) << " loops, master "
                                                << gains.master << ", a strip at " << gains.topVolume);
                expectFastMatchesPlain(samples, block, gains);
            }
        }
    }
    useLoops(Loops::widest);
}

// The short-block tests below run with each choice of loops: without the vector unit short
// blocks take the stretch-by-stretch loops instead of summing each pair in registers.
class ShortBlocks : public LoopsTest {};
INSTANTIATE_TEST_SUITE_P(Loops, ShortBlocks, everyLoopChoice(), loopsParamName);

// Blocks shorter than the pair-by-pair order are mixed in list order straight from the plan,
// into buffers the mix fills itself (the engine's fast render does not clear them). Against the
// plain mix, bit for bit, with the buffers full of garbage before every block: voices that start
// inside a block and steal from a full pool, releases inside a block, a sample's end, a key's
// voices removed at once (the kit swap), and mixer changes between blocks that move holding
// voices to other pairs or to none while fading ones keep going.
TEST_P(ShortBlocks, FillTheBuffersAsThePlainMixDoes)
{
    const std::vector<TestSample> samples = variedSamples();
    for (int block : {1, 7, 32, 127, 128, 300}) {
        SCOPED_TRACE(testing::Message() << "blocks of " << block);
        VoicePool fast(10, VoicePool::MixPath::fast);
        VoicePool plain(10, VoicePool::MixPath::plain);
        auto both = [&](auto action) {
            action(fast);
            action(plain);
        };
        MixerSettings m = fullMixer();
        for (int i = 0; i < 8; ++i) {
            m.strips[i].volume = 0.4f + 0.07f * static_cast<float>(i);
            m.strips[i].outPair = i % 4;
        }
        const int total = 6000;
        BothOutputs out;
        int started = 0;
        for (int done = 0; done < total; done += block) {
            const int n = std::min(block, total - done);
            // A voice every 250 frames, somewhere inside its block.
            for (int at = (done + 249) / 250 * 250; at < done + n; at += 250, ++started) {
                VoiceStart s = startOf(samples[started % samples.size()], 36 + started % 6, 30 + 7 * started,
                                       at - done, 1 + started % 8);
                s.level = m.voiceLevel(s.instrument, false);
                both([&](VoicePool& p) { p.start(s); });
            }
            if (done <= 1500 && 1500 < done + n)
                both([&](VoicePool& p) { p.releaseNote(37, false, quickRate, 1500 - done); });
            if (done <= 2200 && 2200 < done + n)
                both([&](VoicePool& p) { p.releaseNote(38, false, normalRate, 2200 - done); });
            if (done <= 3000 && 3000 < done + n) {
                both([&](VoicePool& p) { p.removeNote(39); });
                m.strips[1].outPair = 6;
                m.strips[2].outPair = 9; // no such pair: advances silently
                m.strips[3].volume = 0.0f;
            }
            if (done <= 4500 && 4500 < done + n)
                m.strips[2].outPair = 3;
            mixBoth(fast, plain, m, n, done + n, true, out);
            if (testing::Test::HasFatalFailure())
                return;
        }
        for (int c = 0; c < 16; ++c)
            EXPECT_EQ(out[0][c], out[1][c]) << "buffer " << c;
        EXPECT_GT(fast.stolenCount(), 0);
        EXPECT_EQ(fast.stolenCount(), plain.stolenCount());
        // Garbage left anywhere would show here: every pair but the moved ones got silence at times.
        for (int c = 0; c < 16; ++c)
            EXPECT_EQ(std::count(out[0][c].begin(), out[0][c].end(), 0.25), 0) << "buffer " << c;
    }
}

// Short blocks whose length changes from call to call, so that stretches begin and end at every
// place in the groups and chunks the fast mix sums a pair's voices in, against the plain mix, bit
// for bit, into buffers the mix fills and into ones it adds to: voices that start inside a block,
// releases inside a block, a step that does not let the level fall (a voice that starts fading at
// no level ends at once, as the frame loop ends it; one above 0 keeps rising), a steal, and a
// pair past the last.
TEST_P(ShortBlocks, OfChangingLengthMatchThePlainMix)
{
    const std::vector<TestSample> samples = variedSamples();
    const int lengths[] = {1, 127, 31, 32, 33, 16, 17, 64, 100, 5, 96, 15, 48, 2, 80, 113, 63, 65};
    for (bool fills : {true, false}) {
        SCOPED_TRACE(fills ? "filled by the mix" : "added to");
        VoicePool fast(12, VoicePool::MixPath::fast);
        VoicePool plain(12, VoicePool::MixPath::plain);
        auto both = [&](auto action) {
            action(fast);
            action(plain);
        };
        MixerSettings m = fullMixer();
        for (int i = 0; i < 8; ++i) {
            m.strips[i].volume = 0.3f + 0.07f * static_cast<float>(i);
            m.strips[i].outPair = i % 3;
        }
        m.strips[7].outPair = 8; // advances without sound
        m.strips[6].volume = 0.0f;
        const int total = 5000;
        BothOutputs out;
        int started = 0;
        std::size_t next = 0;
        for (int done = 0, n = 0; done < total; done += n) {
            n = std::min(lengths[next++ % std::size(lengths)], total - done);
            for (int at = (done + 169) / 170 * 170; at < done + n; at += 170, ++started) {
                const int note = 40 + started % 8;
                VoiceStart s = startOf(samples[started % samples.size()], note, 25 + 5 * (started % 20), at - done,
                                       1 + started % 8);
                s.level = m.voiceLevel(s.instrument, false);
                both([&](VoicePool& p) { p.start(s); });
                if (note == 46) // strip 7, at no level: fades from its first frame, rising
                    both([&](VoicePool& p) { p.releaseNote(note, false, -quickRate, at - done); });
            }
            if (done <= 900 && 900 < done + n)
                both([&](VoicePool& p) { p.releaseNote(41, false, quickRate, 900 - done); });
            if (done <= 1700 && 1700 < done + n)
                both([&](VoicePool& p) { p.releaseNote(42, false, -quickRate, 1700 - done); });
            if (done <= 2600 && 2600 < done + n)
                both([&](VoicePool& p) { p.releaseNote(43, false, hiHatRate, 2600 - done); });
            mixBoth(fast, plain, m, n, done + n, fills, out);
            if (testing::Test::HasFatalFailure())
                return;
        }
        for (int c = 0; c < 16; ++c)
            EXPECT_EQ(out[0][c], out[1][c]) << "buffer " << c;
        EXPECT_GT(fast.stolenCount(), 0);
    }
}

namespace {

// What a case of KeptShortPlans does before block `block`: to both pools through `both`, to the
// mixer, the block's length and the normal rate.
struct KeptPlanStep {
    int block;
    std::function<void(const std::function<void(VoicePool&)>&)> both;
    MixerSettings& mixer;
    int& frames;
    float& rate;
};

struct KeptPlanCase {
    const char* name;
    std::function<void(KeptPlanStep&)> before;
};

} // namespace

// A short block moves the last one's plan on while every voice plays on, and counts the voices'
// frames only when something looks at them. Each case lets many blocks go by unchanged around
// one change that the kept plan must not miss, against the plain mix, bit for bit: the voices
// are compared only at the end, so that a frame count the plan moved on but never applied shows.
TEST_P(ShortBlocks, KeptPlansMatchThePlainMix)
{
    const std::vector<TestSample> samples = variedSamples();
    const KeptPlanCase cases[] = {
        {"a release asked for inside a later block",
         [](KeptPlanStep& s) {
             if (s.block == 50)
                 s.both([](VoicePool& p) { p.releaseNote(37, false, quickRate, 75); });
         }},
        {"releases at once between blocks, at every rate",
         [](KeptPlanStep& s) {
             if (s.block == 12)
                 s.both([](VoicePool& p) { p.releaseNote(36, false, normalRate); });
             if (s.block == 30)
                 s.both([](VoicePool& p) { p.releaseNote(38, false, hiHatRate); });
         }},
        {"sustained, then the keys up",
         [](KeptPlanStep& s) {
             if (s.block == 10)
                 s.both([](VoicePool& p) { p.releaseNote(37, true, quickRate, 3); });
             if (s.block == 60)
                 s.both([](VoicePool& p) { p.releaseKeysUp(quickRate); });
         }},
        {"steals from a full pool",
         [&](KeptPlanStep& s) {
             if (s.block >= 25 && s.block < 31)
                 s.both([&](VoicePool& p) {
                     VoiceStart v = startOf(samples[static_cast<std::size_t>(s.block % 6)], 50, 90, 0, 3);
                     v.level = s.mixer.voiceLevel(3, false);
                     p.start(v);
                 });
         }},
        {"a key's voices removed between blocks, then all",
         [](KeptPlanStep& s) {
             if (s.block == 15)
                 s.both([](VoicePool& p) { p.removeNote(38); });
             if (s.block == 150)
                 s.both([](VoicePool& p) { p.removeAll(); });
         }},
        {"mixer changes between blocks",
         [](KeptPlanStep& s) {
             if (s.block == 18)
                 s.mixer.strips[0].volume = 0.2f;
             if (s.block == 33)
                 s.mixer.strips[1].outPair = 5;
             if (s.block == 47)
                 s.mixer.masterVolume = 0.6f;
             if (s.block == 60)
                 s.mixer.strips[2].reverb = 0.1f;
         }},
        {"block lengths from 1 to 127 and back to 512",
         [](KeptPlanStep& s) {
             const int lengths[] = {32, 32, 32, 1, 1, 1, 127, 127, 127, 127, 512, 32, 32, 64, 64, 64, 16};
             s.frames = lengths[(s.block / 4) % std::size(lengths)];
         }},
        {"normal rate changes between blocks",
         [](KeptPlanStep& s) {
             if (s.block == 20)
                 s.rate = normalRate / 2.0f;
             if (s.block == 24)
                 s.both([](VoicePool& p) { p.releaseNote(38, false, normalRate * 0.75f); });
             if (s.block == 50)
                 s.rate = normalRate;
             // At no rate the holding voices keep their levels through a mixer change, until
             // a rate takes them to the strips' again.
             if (s.block == 60)
                 s.rate = 0.0f;
             if (s.block == 64)
                 s.mixer.strips[0].volume = 0.25f;
             if (s.block == 70)
                 s.rate = normalRate;
         }},
        {"starts late in a block of several waited through",
         [&](KeptPlanStep& s) {
             if (s.block == 8)
                 s.both([&](VoicePool& p) {
                     for (int delay : {64, 95, 200, 31}) {
                         VoiceStart v = startOf(samples[static_cast<std::size_t>(delay % 6)], 60, 70, delay, 2);
                         v.level = s.mixer.voiceLevel(2, false);
                         p.start(v);
                     }
                 });
         }},
    };
    for (const KeptPlanCase& c : cases) {
        SCOPED_TRACE(c.name);
        VoicePool fast(12, VoicePool::MixPath::fast);
        VoicePool plain(12, VoicePool::MixPath::plain);
        const std::function<void(const std::function<void(VoicePool&)>&)> both = [&](const auto& action) {
            action(fast);
            action(plain);
        };
        MixerSettings m = fullMixer();
        for (int i = 0; i < 8; ++i) {
            m.strips[i].volume = 0.35f + 0.06f * static_cast<float>(i);
            m.strips[i].outPair = i % 3;
        }
        m.strips[7].outPair = 8; // advances without sound
        // Long voices on every pair and none, some waiting past many blocks; a release pending
        // from the start, and voices that fade at a slow and a quick rate all along.
        const int delays[] = {0, 0, 5, 0, 100, 0, 700, 0, 2, 0, 0};
        for (int v = 0; v < 11; ++v) {
            VoiceStart s = startOf(samples[static_cast<std::size_t>(5 - v % 3)], 36 + v % 5, 40 + 8 * v, delays[v],
                                   1 + v % 8);
            s.reverb = v % 4 == 1;
            s.level = m.voiceLevel(s.instrument, s.reverb);
            both([&](VoicePool& p) { p.start(s); });
        }
        both([](VoicePool& p) {
            p.releaseNote(39, false, normalRate);  // fades over the whole render
            p.releaseNote(40, false, quickRate, 1300); // pending past many blocks
        });
        int frames = 32;
        float stepRate = normalRate;
        for (int block = 0; block < 220; ++block) {
            frames = 32;
            KeptPlanStep step{block, both, m, frames, stepRate};
            c.before(step);
            std::array<Outputs, 2> o{Outputs(frames), Outputs(frames)};
            fast.mix(o[0].pointers.data(), frames, m, stepRate, true);
            plain.mix(o[1].pointers.data(), frames, m, stepRate, true);
            ASSERT_EQ(fast.activeCount(), plain.activeCount()) << "block " << block;
            EXPECT_EQ(fast.soundingPairs(), plain.soundingPairs()) << "block " << block;
            for (int c = 0; c < 16; ++c)
                ASSERT_EQ(o[0].data[c], o[1].data[c]) << "buffer " << c << ", block " << block;
        }
        ASSERT_EQ(fast.activeCount(), plain.activeCount());
        for (int i = 0; i < fast.activeCount(); ++i) {
            const Voice& a = fast.voice(i);
            const Voice& b = plain.voice(i);
            EXPECT_EQ(a.note, b.note) << "voice " << i;
            EXPECT_EQ(a.level, b.level) << "voice " << i;
            EXPECT_EQ(a.remaining, b.remaining) << "voice " << i;
            EXPECT_EQ(a.position, b.position) << "voice " << i;
            EXPECT_EQ(a.delay, b.delay) << "voice " << i;
            EXPECT_EQ(a.releaseDelay, b.releaseDelay) << "voice " << i;
        }
    }
}
