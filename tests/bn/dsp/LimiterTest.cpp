#include "Limiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using bn::dsp::Limiter;

namespace {

constexpr double attack = 0.5011872336272722;
constexpr double release = 5.623413251903491e-05;

std::vector<double> noise(int frames, unsigned seed, double amplitude)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> dist(-amplitude, amplitude);
    std::vector<double> v(frames);
    for (auto& x : v)
        x = dist(rng);
    return v;
}

} // namespace

TEST(Limiter, StartsWithUnityGainAndLowDrive)
{
    const Limiter<double> limiter;
    EXPECT_EQ(limiter.gain(), 1.0);
    EXPECT_EQ(limiter.makeUp(), 1.0);
    EXPECT_EQ(limiter.drive(), 0.1);
    EXPECT_GT(limiter.mode(), 0.5);
}

TEST(Limiter, GainApproachesTargetByAttackFractionPerFrame)
{
    // A constant pair 0.5 / 0.5 sums to 1: the target is 1 / (0.1 + 1).
    Limiter<double> limiter;
    const int frames = 24;
    std::vector<double> left(frames, 0.5), right(frames, 0.5);
    limiter.process(left.data(), right.data(), frames);

    const double target = 1.0 / 1.1;
    double distance = 1.0 - target;
    for (int i = 0; i < frames; ++i) {
        SCOPED_TRACE(testing::Message() << "frame " << i);
        distance *= 1.0 - attack;
        const double gain = target + distance;
        EXPECT_NEAR(left[i], 0.5 * gain, 1e-14);
        EXPECT_NEAR(right[i], 0.5 * gain, 1e-14);
        EXPECT_GE(left[i], 0.5 * target);
    }
    EXPECT_NEAR(limiter.gain(), target + distance, 1e-14);
}

TEST(Limiter, GainRecoversByReleaseFractionPerFrame)
{
    Limiter<double> limiter;
    limiter.setDrive(10.0);
    std::vector<double> loud(64, 1.0);
    limiter.process(loud.data(), loud.data() + 32, 32);
    const double pulled = limiter.gain();
    ASSERT_LT(pulled, 0.1);

    const int silent = 10000;
    std::vector<double> left(silent, 0.0), right(silent, 0.0);
    limiter.process(left.data(), right.data(), silent);
    const double expected = 1.0 - (1.0 - pulled) * std::pow(1.0 - release, silent);
    EXPECT_NEAR(limiter.gain(), expected, 1e-9);
    EXPECT_EQ(left[silent - 1], 0.0);
}

TEST(Limiter, ScalesBothSidesByTheSameGainAndMakeUp)
{
    Limiter<double> plain, boosted;
    boosted.setMakeUp(10.0);
    auto left = noise(500, 1, 0.9), right = noise(500, 2, 0.9);
    auto l1 = left, r1 = right, l10 = left, r10 = right;
    plain.process(l1.data(), r1.data(), 500);
    boosted.process(l10.data(), r10.data(), 500);
    for (int i = 0; i < 500; ++i) {
        SCOPED_TRACE(testing::Message() << "frame " << i);
        EXPECT_NEAR(l10[i], 10.0 * l1[i], 1e-12);
        EXPECT_NEAR(r10[i], 10.0 * r1[i], 1e-12);
        // One gain for the pair: both sides keep the input's ratio.
        EXPECT_NEAR(l1[i] * right[i], r1[i] * left[i], 1e-12);
    }
    EXPECT_LT(plain.gain(), 1.0);
}

TEST(Limiter, ThresholdModeHoldsQuietSignalsAndPullsLoudOnesToThreshold)
{
    Limiter<double> limiter;
    limiter.setMode(0.0);
    limiter.setDrive(0.25); // threshold on 0.5 * gain * |l + r|

    std::vector<double> quiet(200, 0.05);
    auto left = quiet, right = quiet;
    limiter.process(left.data(), right.data(), 200);
    EXPECT_EQ(limiter.gain(), 1.0);
    EXPECT_EQ(left, quiet);

    // |l + r| = 1: the gain settles where 0.5 * gain = 0.25.
    std::vector<double> l2(400, 0.5), r2(400, 0.5);
    limiter.process(l2.data(), r2.data(), 400);
    EXPECT_NEAR(limiter.gain(), 0.5, 1e-3);
    EXPECT_NEAR(l2.back(), 0.25, 1e-3);
}

TEST(Limiter, ResultDoesNotDependOnBlockSize)
{
    const int frames = 4096 + 65;
    const auto left = noise(frames, 7, 1.5), right = noise(frames, 8, 1.5);
    Limiter<double> whole;
    auto wl = left, wr = right;
    whole.process(wl.data(), wr.data(), frames);

    for (int block : {1, 63, 512, 4096}) {
        SCOPED_TRACE(testing::Message() << "blocks of " << block);
        Limiter<double> split;
        auto sl = left, sr = right;
        for (int start = 0; start < frames; start += block) {
            const int n = std::min(block, frames - start);
            split.process(sl.data() + start, sr.data() + start, n);
        }
        EXPECT_EQ(sl, wl);
        EXPECT_EQ(sr, wr);
        EXPECT_EQ(split.gain(), whole.gain());
    }
}

TEST(Limiter, EmptyOrNegativeFrameCountChangesNothing)
{
    Limiter<double> limiter;
    double l = 1.0, r = 1.0;
    limiter.process(&l, &r, 0);
    limiter.process(&l, &r, -5);
    EXPECT_EQ(l, 1.0);
    EXPECT_EQ(limiter.gain(), 1.0);
}

TEST(Limiter, SideBySidePairsMatchOneByOne)
{
    const int frames = 777;
    std::array<Limiter<double>, 4> together, alone;
    for (std::size_t k = 0; k < 4; ++k) {
        for (auto* group : {&together, &alone}) {
            (*group)[k].setDrive(0.2 + 0.9 * k);
            (*group)[k].setMakeUp(1.0 + k);
        }
    }
    together[2].setMode(0.0);
    alone[2].setMode(0.0);

    std::vector<std::vector<double>> a, b;
    std::vector<double*> pointers;
    for (unsigned c = 0; c < 8; ++c) {
        a.push_back(noise(frames, 20 + c, 1.3));
        b.push_back(a.back());
    }
    for (auto& v : a)
        pointers.push_back(v.data());
    Limiter<double>::processPairs(together, pointers.data(), frames);
    for (std::size_t k = 0; k < 4; ++k)
        alone[k].process(b[2 * k].data(), b[2 * k + 1].data(), frames);

    EXPECT_EQ(a, b);
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_EQ(together[k].gain(), alone[k].gain());
}

// Eight pairs in mode 1 (the engine's) go through the vector unit four frames at a time and the
// frames left over one by one. Any frame count, two calls in a row, a silent pair, loud bursts
// and settings that differ per pair give exactly what each limiter gives alone; so does a set
// with one pair in mode 0, which takes the frame loop. Buffers a multiple of 4 KiB apart (one
// cache set for all sixteen) take the chunked way below 128 frames and the staggered clock from
// there on (calls on either side of that, frames past the last multiple of 4): the same again.
// Told that the silent pair is silent, every way leaves its buffers alone and only moves its
// gain: the same again.
TEST(Limiter, EightPairsMatchOneByOne)
{
    struct Case {
        int frames;
        bool oneInThresholdMode;
        bool pageApart;
        bool toldSilent;
    };
    const Case cases[] = {{1, false, false, false},   {3, false, false, false},   {4, false, false, false},
                          {5, false, false, false},   {64, false, false, false},  {777, false, false, false},
                          {4096 + 65, false, false, false}, {777, true, false, false}, {5, false, true, false},
                          {64, false, true, false},   {200, false, true, false},  {777, false, true, false},
                          {4096 + 65, false, true, false},  {5, false, false, true},   {777, false, false, true},
                          {4096 + 65, false, false, true},  {64, false, true, true},   {777, false, true, true},
                          {4096 + 65, false, true, true},   {777, true, true, true},    {381, false, true, false},
                          {384, false, true, true},         {390, false, true, false},  {387, false, true, true},
                          {4096, false, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames" << (c.oneInThresholdMode ? ", one in mode 0" : "")
                                        << (c.pageApart ? ", buffers 4 KiB apart" : "")
                                        << (c.toldSilent ? ", told the silent pair" : ""));
        std::array<Limiter<double>, 8> together, alone;
        for (std::size_t k = 0; k < 8; ++k) {
            for (auto* group : {&together, &alone}) {
                (*group)[k].setDrive(0.1 * std::pow(10.0, 0.3 * k));
                (*group)[k].setMakeUp(1.0 + 0.4 * k);
                if (c.oneInThresholdMode && k == 5)
                    (*group)[k].setMode(0.0);
            }
        }
        std::vector<std::vector<double>> a, b;
        std::vector<double*> pointers;
        for (unsigned ch = 0; ch < 16; ++ch) {
            const unsigned pair = ch / 2;
            a.push_back(noise(c.frames, 40 + ch, 0.2 + 0.3 * pair));
            if (pair == 3)
                std::fill(a.back().begin(), a.back().end(), 0.0);
            if (pair == 6)
                for (int i = 0; i < c.frames; ++i)
                    if (i % 100 < 20)
                        a.back()[i] *= 10.0;
            b.push_back(a.back());
        }
        const std::size_t pageFrames = 4096 / sizeof(double);
        const std::size_t stride = (static_cast<std::size_t>(c.frames) + pageFrames - 1) / pageFrames * pageFrames;
        std::vector<double> block(c.pageApart ? 16 * stride : 0);
        for (std::size_t ch = 0; ch < a.size(); ++ch) {
            if (!c.pageApart) {
                pointers.push_back(a[ch].data());
                continue;
            }
            pointers.push_back(block.data() + ch * stride);
            std::copy(a[ch].begin(), a[ch].end(), pointers.back());
        }
        const int first = c.frames / 3;
        const unsigned silent = c.toldSilent ? 1u << 3 : 0u;
        Limiter<double>::processPairs(together, pointers.data(), first, silent);
        for (auto& p : pointers)
            p += first;
        Limiter<double>::processPairs(together, pointers.data(), c.frames - first, silent);
        if (c.pageApart)
            for (std::size_t ch = 0; ch < a.size(); ++ch)
                std::copy(block.begin() + static_cast<std::ptrdiff_t>(ch * stride),
                          block.begin() + static_cast<std::ptrdiff_t>(ch * stride) + c.frames, a[ch].begin());
        for (std::size_t k = 0; k < 8; ++k)
            alone[k].process(b[2 * k].data(), b[2 * k + 1].data(), c.frames);

        EXPECT_EQ(a, b);
        for (std::size_t k = 0; k < 8; ++k)
            EXPECT_EQ(together[k].gain(), alone[k].gain()) << "pair " << k;
    }
}

// Any set of pairs limited side by side (four at a time in registers, the rest after them), in
// double and in single precision, with pairs in either mode and loud bursts: exactly what each
// limiter gives alone, over two calls in a row.
template <typename T>
void checkSomePairsMatchOneByOne(const std::vector<int>& pairs, bool all)
{
    const int frames = 777;
    std::array<Limiter<T>, 8> together, alone;
    for (std::size_t k = 0; k < 8; ++k) {
        for (auto* group : {&together, &alone}) {
            (*group)[k].setDrive(static_cast<T>(0.1 * std::pow(10.0, 0.3 * k)));
            (*group)[k].setMakeUp(static_cast<T>(1.0 + 0.4 * k));
            if (k == 2 || k == 5)
                (*group)[k].setMode(T(0));
        }
    }
    std::vector<std::vector<T>> a, b;
    for (unsigned ch = 0; ch < 16; ++ch) {
        const std::vector<double> source = noise(frames, 60 + ch, 0.2 + 0.3 * (ch / 2));
        a.emplace_back(source.begin(), source.end());
        for (int i = 0; i < frames; ++i)
            if (i % 90 < 15)
                a.back()[static_cast<std::size_t>(i)] *= T(8);
        b.push_back(a.back());
    }
    std::vector<T*> pointers;
    for (auto& v : a)
        pointers.push_back(v.data());
    const int first = 301;
    for (int part = 0; part < 2; ++part) {
        const int count = part == 0 ? first : frames - first;
        if (all)
            Limiter<T>::processPairs(together, pointers.data(), count);
        else
            Limiter<T>::processSome(together, pointers.data(), pairs.data(), static_cast<int>(pairs.size()), count);
        for (auto& p : pointers)
            p += count;
    }
    for (int k : pairs)
        alone[k].process(b[2 * k].data(), b[2 * k + 1].data(), frames);
    for (int k : pairs) {
        EXPECT_EQ(a[2 * k], b[2 * k]) << "pair " << k;
        EXPECT_EQ(a[2 * k + 1], b[2 * k + 1]) << "pair " << k;
        EXPECT_EQ(together[k].gain(), alone[k].gain()) << "pair " << k;
    }
}

TEST(Limiter, SomePairsMatchOneByOne)
{
    const std::vector<std::vector<int>> sets = {{0}, {5}, {1, 6}, {0, 2, 7}, {1, 3, 4, 6}, {0, 1, 2, 3, 4, 5, 6}, {7, 2, 4, 0, 5}};
    for (const auto& pairs : sets) {
        SCOPED_TRACE(testing::Message() << pairs.size() << " pairs from " << pairs[0]);
        checkSomePairsMatchOneByOne<double>(pairs, false);
        checkSomePairsMatchOneByOne<float>(pairs, false);
    }
    // All eight in single precision: the frame loop alone (the vector unit takes only doubles).
    checkSomePairsMatchOneByOne<float>({0, 1, 2, 3, 4, 5, 6, 7}, true);
}

// Silent pairs advanced side by side, in double and single precision: any set of pairs, gains at
// rest, pulled down by a little or a lot (so that some settle within the block and some do not),
// not a number, in either mode: the gain each limiter's own advanceSilent leaves, over two calls.
template <typename T>
void checkSilentPairsMatchOneByOne(unsigned pairs, int frames)
{
    std::array<Limiter<T>, 8> together, alone;
    const double loud[8] = {0.0, 0.05, 3.0, 40.0, 0.0, 1e3, 0.5, 8.0};
    for (std::size_t k = 0; k < 8; ++k) {
        for (auto* group : {&together, &alone}) {
            Limiter<T>& l = (*group)[k];
            l.setDrive(static_cast<T>(0.1 * std::pow(10.0, 0.3 * k)));
            if (k == 3 || k == 6)
                l.setMode(T(0));
            std::vector<T> left(6, static_cast<T>(loud[k])), right(6, static_cast<T>(loud[k]));
            if (k == 4)
                left[2] = std::numeric_limits<T>::quiet_NaN();
            l.process(left.data(), right.data(), 6);
        }
    }
    for (int call = 0; call < 2; ++call) {
        Limiter<T>::advanceSilentPairs(together, pairs, frames);
        for (std::size_t k = 0; k < 8; ++k)
            if (pairs & (1u << k))
                alone[k].advanceSilent(frames);
    }
    for (std::size_t k = 0; k < 8; ++k) {
        const T a = together[k].gain(), b = alone[k].gain();
        EXPECT_TRUE(std::memcmp(&a, &b, sizeof(T)) == 0) << "pair " << k << ": " << a << " against " << b;
    }
}

TEST(Limiter, SilentPairsSideBySideMatchOneByOne)
{
    const unsigned sets[] = {0x00u, 0x01u, 0x10u, 0x5Au, 0xFEu, 0xFFu};
    const int frameCounts[] = {0, 1, 7, 32, 700, 300000};
    for (unsigned pairs : sets) {
        for (int frames : frameCounts) {
            SCOPED_TRACE(testing::Message() << "pairs " << pairs << ", " << frames << " frames");
            checkSilentPairsMatchOneByOne<double>(pairs, frames);
            checkSilentPairsMatchOneByOne<float>(pairs, frames);
        }
    }
}

// Eight pairs in mode 1 through each vector width this CPU has (512-bit vectors eight frames at a
// time with four-frame and single-frame rests, 256-bit ones four at a time) and through the frame
// loop alone (as a CPU without the vector unit runs them), for block lengths
// around the widths, in buffers laid out apart and a multiple of 4 KiB apart (chunked below 128
// frames, staggered from there on), with and without pairs told silent: two blocks in a row give
// exactly what each limiter gives alone, and both steps of the gain (toward a lower target by
// the attack, a higher one by the release) occur in every sounding pair.
TEST(Limiter, EightPairsMatchOneByOneAtEveryVectorWidth)
{
    const int frameCounts[] = {4, 8, 12, 28, 32, 36, 64, 127, 128, 136, 140, 512, 1024, 1031};
    const unsigned silentSets[] = {0x00u, 0x08u, 0x81u, 0x7Eu};
    const std::size_t pageFrames = 4096 / sizeof(double);
    const char* loopNames[] = {"wide", "narrow", "frame loop"};
    for (int loops = 0; loops < 3; ++loops) {
        const bool wide = loops == 0;
        bn::dsp::useWideLimiterVectors(wide);
        bn::dsp::useLimiterVectorUnit(loops < 2);
        for (int frames : frameCounts) {
            for (bool pageApart : {false, true}) {
                for (unsigned silent : silentSets) {
                    SCOPED_TRACE(testing::Message() << frames << " frames, " << loopNames[loops]
                                                    << (pageApart ? ", buffers 4 KiB apart" : "")
                                                    << ", silent pairs " << silent);
                    const int total = 2 * frames;
                    std::array<Limiter<double>, 8> together, alone;
                    for (std::size_t k = 0; k < 8; ++k) {
                        for (auto* group : {&together, &alone}) {
                            (*group)[k].setDrive(0.1 * std::pow(10.0, 0.3 * k));
                            (*group)[k].setMakeUp(1.0 + 0.4 * k);
                        }
                    }
                    // Quiet noise with loud stretches of 5 frames every 11: the gain falls into
                    // each and climbs out of it.
                    std::vector<std::vector<double>> b;
                    for (unsigned ch = 0; ch < 16; ++ch) {
                        b.push_back(noise(total, 100 + ch, 0.1 + 0.05 * (ch / 2)));
                        for (int i = 0; i < total; ++i)
                            if (i % 11 < 5)
                                b.back()[i] *= 20.0;
                        if (silent & (1u << (ch / 2)))
                            std::fill(b.back().begin(), b.back().end(), 0.0);
                    }
                    const std::size_t stride =
                        pageApart ? (static_cast<std::size_t>(total) + pageFrames - 1) / pageFrames * pageFrames
                                  : static_cast<std::size_t>(total) + 8;
                    std::vector<double> block(16 * stride);
                    std::vector<double*> pointers;
                    for (std::size_t ch = 0; ch < 16; ++ch) {
                        pointers.push_back(block.data() + ch * stride);
                        std::copy(b[ch].begin(), b[ch].end(), pointers.back());
                    }
                    Limiter<double>::processPairs(together, pointers.data(), frames, silent);
                    for (auto& p : pointers)
                        p += frames;
                    Limiter<double>::processPairs(together, pointers.data(), frames, silent);

                    for (std::size_t k = 0; k < 8; ++k) {
                        int falls = 0, rises = 0;
                        for (int i = 0; i < total; ++i) {
                            const double before = alone[k].gain();
                            alone[k].process(&b[2 * k][i], &b[2 * k + 1][i], 1);
                            falls += alone[k].gain() < before;
                            rises += alone[k].gain() > before;
                        }
                        if (!(silent & (1u << k)) && frames >= 8) {
                            EXPECT_GT(falls, 0) << "pair " << k;
                            EXPECT_GT(rises, 0) << "pair " << k;
                        }
                        const double a = together[k].gain(), e = alone[k].gain();
                        EXPECT_TRUE(std::memcmp(&a, &e, sizeof a) == 0)
                            << "pair " << k << ": " << a << " against " << e;
                        for (int side = 0; side < 2; ++side) {
                            const double* out = block.data() + (2 * k + side) * stride;
                            EXPECT_TRUE(std::memcmp(out, b[2 * k + side].data(), sizeof(double) * total) == 0)
                                << "pair " << k << " side " << side;
                        }
                    }
                }
            }
        }
    }
    bn::dsp::useWideLimiterVectors(true);
    bn::dsp::useLimiterVectorUnit(true);
}
