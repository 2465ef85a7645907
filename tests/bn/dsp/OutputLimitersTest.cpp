#include "OutputLimiters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

using bn::dsp::OutputLimiters;

namespace {

// Noise in the pairs of `soundingPairs` (bit k: buffers 2k and 2k + 1), 0 in the others. A copy
// points at its own samples.
struct Buffers {
    explicit Buffers(int frames, unsigned seed = 3, unsigned soundingPairs = 0xFFu)
    {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> dist(-1.2, 1.2);
        for (int c = 0; c < 16; ++c) {
            data[c].resize(frames);
            for (auto& x : data[c])
                x = dist(rng);
            if (!(soundingPairs & (1u << (c / 2))))
                std::fill(data[c].begin(), data[c].end(), 0.0);
        }
        point();
    }
    Buffers(const Buffers& other) : data(other.data) { point(); }
    Buffers& operator=(const Buffers&) = delete;

    void point()
    {
        for (int c = 0; c < 16; ++c)
            pointers[c] = data[c].data();
    }

    std::array<std::vector<double>, 16> data;
    std::array<double*, 16> pointers{};
};

} // namespace

TEST(OutputLimiters, SettingsFollowLimiterAndMakeUpValues)
{
    struct Case {
        double limit, makeUp, drive, makeUpFactor;
    };
    const Case cases[] = {
        {0.0, 0.0, 0.1, 1.0},
        {0.5, 0.4, 1.0, 2.51188643150958},
        {1.0, 1.0, 10.0, 10.0},
        {0.99999999999, 0.5, 10.0, 3.16227766016838},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "limit " << c.limit << ", make-up " << c.makeUp);
        OutputLimiters limiters;
        limiters.applySettings(c.limit, c.makeUp);
        for (int k = 0; k < OutputLimiters::pairCount; ++k) {
            EXPECT_NEAR(limiters.limiter(k).drive(), c.drive, 1e-8 * c.drive);
            EXPECT_NEAR(limiters.limiter(k).makeUp(), c.makeUpFactor, 1e-12);
        }
    }
}

TEST(OutputLimiters, ThresholdModeDriveRunsTheOtherWay)
{
    EXPECT_NEAR(OutputLimiters::driveFor(0.0, 0.0), 1.0, 1e-10);
    EXPECT_NEAR(OutputLimiters::driveFor(0.5, 0.0), 0.1, 1e-11);
    EXPECT_NEAR(OutputLimiters::driveFor(1.0, 0.0), 0.01, 1e-11);
}

TEST(OutputLimiters, IgnoresMovesOfAtMostOneHundredMillionth)
{
    OutputLimiters limiters;
    limiters.applySettings(0.3, 0.4);
    const double drive = limiters.limiter(0).drive();
    const double makeUp = limiters.limiter(0).makeUp();

    limiters.applySettings(0.3 + 5e-9, 0.4 - 5e-9);
    EXPECT_EQ(limiters.limiter(0).drive(), drive);
    EXPECT_EQ(limiters.limiter(0).makeUp(), makeUp);

    limiters.applySettings(0.31, 0.41);
    EXPECT_GT(limiters.limiter(0).drive(), drive);
    EXPECT_GT(limiters.limiter(0).makeUp(), makeUp);
}

TEST(OutputLimiters, OffPassesBuffersBitExactAndKeepsState)
{
    OutputLimiters limiters;
    Buffers buffers(333);
    const auto before = buffers.data;
    limiters.run(buffers.pointers.data(), 333, false, 0.9, 1.0);
    EXPECT_EQ(buffers.data, before);
    for (int k = 0; k < OutputLimiters::pairCount; ++k) {
        EXPECT_EQ(limiters.limiter(k).gain(), 1.0);
        EXPECT_EQ(limiters.limiter(k).drive(), 0.1);
        EXPECT_EQ(limiters.limiter(k).makeUp(), 1.0);
    }

    // Switched on, the values that were ignored while off are applied.
    limiters.run(buffers.pointers.data(), 333, true, 0.9, 1.0);
    EXPECT_NEAR(limiters.limiter(0).drive(), OutputLimiters::driveFor(0.9, 0.6), 1e-12);
    EXPECT_NEAR(limiters.limiter(0).makeUp(), 10.0, 1e-12);
    EXPECT_NE(buffers.data, before);
}

TEST(OutputLimiters, EachPairHasItsOwnGain)
{
    OutputLimiters limiters;
    std::array<std::vector<double>, 16> data;
    std::array<double*, 16> pointers{};
    for (int c = 0; c < 16; ++c) {
        data[c].assign(64, c == 6 || c == 7 ? 0.9 : 0.0);
        pointers[c] = data[c].data();
    }
    limiters.run(pointers.data(), 64, true, 0.3, 0.0);
    for (int k = 0; k < OutputLimiters::pairCount; ++k) {
        SCOPED_TRACE(testing::Message() << "pair " << k);
        if (k == 3)
            EXPECT_LT(limiters.limiter(k).gain(), 1.0);
        else
            EXPECT_EQ(limiters.limiter(k).gain(), 1.0);
    }
    EXPECT_LT(data[6].back(), 0.9);
    EXPECT_EQ(data[6].back(), data[7].back());
}

TEST(OutputLimiters, ValuesPastTheirRangeActAsItsEnds)
{
    // A host may send any number. "Limiter" far above 1 made the drive infinite, and a silent
    // frame then turned every gain into NaN for good; "Make Up" far above 1 made silence NaN.
    struct Case {
        double limit, makeUp;       // as the host sent them
        double endLimit, endMakeUp; // the ends of 0..1 they act as
    };
    const Case cases[] = {{200.0, 0.4, 1.0, 0.4}, {0.3, 500.0, 0.3, 1.0}, {-300.0, -400.0, 0.0, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "limit " << c.limit << ", make-up " << c.makeUp);
        Buffers sent(300);
        Buffers ends(300);
        for (Buffers* b : {&sent, &ends})
            for (auto& channel : b->data)
                std::fill(channel.begin(), channel.begin() + 100, 0.0); // silence first
        OutputLimiters limiters;
        OutputLimiters reference;
        limiters.run(sent.pointers.data(), 300, true, c.limit, c.makeUp);
        reference.run(ends.pointers.data(), 300, true, c.endLimit, c.endMakeUp);
        EXPECT_EQ(sent.data, ends.data);
        for (int k = 0; k < OutputLimiters::pairCount; ++k)
            EXPECT_EQ(limiters.limiter(k).gain(), reference.limiter(k).gain());
    }
}

// A NaN sample (zero times an overflowed gain) left the gain NaN for the rest of the instance's
// life. The pair starts again from the first gain state, with its block silent; the other pairs
// go on untouched.
TEST(OutputLimiters, PairWhoseGainWentNaNStartsAgain)
{
    for (const int frame : {0, 50, 299}) {
        SCOPED_TRACE(frame);
        const double bad = std::nan("");
        Buffers first(300);
        Buffers clean(300);
        first.data[6][frame] = bad; // pair 3's left
        OutputLimiters limiters;
        OutputLimiters reference;
        limiters.run(first.pointers.data(), 300, true, 0.3, 0.4);
        reference.run(clean.pointers.data(), 300, true, 0.3, 0.4);
        for (int c = 0; c < 16; ++c) {
            if (c / 2 == 3)
                EXPECT_TRUE(std::all_of(first.data[c].begin(), first.data[c].end(), [](double x) { return x == 0.0; }));
            else
                EXPECT_EQ(first.data[c], clean.data[c]) << "channel " << c;
        }
        EXPECT_EQ(limiters.limiter(3).gain(), 1.0);

        // The next block of pair 3 is what a new limiter makes of it.
        Buffers next(300, 5);
        Buffers fresh(300, 5);
        OutputLimiters newLimiters;
        limiters.run(next.pointers.data(), 300, true, 0.3, 0.4);
        newLimiters.run(fresh.pointers.data(), 300, true, 0.3, 0.4);
        EXPECT_EQ(next.data[6], fresh.data[6]);
        EXPECT_EQ(next.data[7], fresh.data[7]);
    }
}

// Pairs that only some blocks reach: told which pairs sound, the limiters leave the silent ones'
// buffers alone and move their gains on as limiting the silence would, bit for bit, through
// signal, long silences (the gain settling) and every count of sounding pairs.
TEST(OutputLimiters, SilentPairsOnlyMoveTheirState)
{
    OutputLimiters all;
    OutputLimiters told;
    std::mt19937 rng(17);
    for (int block = 0; block < 400; ++block) {
        const int frames = 1 + static_cast<int>(rng() % 700);
        const unsigned sounding = block % 50 < 10 ? 0xFFu : static_cast<unsigned>(rng() % 256) & (rng() % 2 ? 0xFFu : 0x01u);
        Buffers a(frames, static_cast<unsigned>(block), sounding);
        Buffers b = a;
        const double limit = block < 200 ? 0.3 : 0.9;
        all.run(a.pointers.data(), frames, true, limit, 0.4);
        told.run(b.pointers.data(), frames, true, limit, 0.4, sounding);
        for (int c = 0; c < 16; ++c)
            ASSERT_EQ(a.data[c], b.data[c]) << "block " << block << ", output " << c;
        for (int k = 0; k < OutputLimiters::pairCount; ++k)
            ASSERT_EQ(all.limiter(k).gain(), told.limiter(k).gain()) << "block " << block << ", pair " << k;
    }
}

// Told which pairs sound, the limiters take the settings again only when a value differs from the
// one last taken. Settings that change between blocks (by steps under the tolerance that add up
// past it, back and forth, past their range, NaN, while switched off) give the same drive, make-up,
// gains and samples as the reference, which applies them every block.
TEST(OutputLimiters, SettingsTakenOnlyWhenTheyChangeGiveTheSameBlocks)
{
    const double nan = std::nan("");
    struct Block {
        bool enabled;
        double limit, makeUp;
    };
    const Block blocks[] = {
        {true, 0.3, 0.4},         {true, 0.3, 0.4},         {true, 0.3 + 6e-9, 0.4},  {true, 0.3 + 6e-9, 0.4},
        {true, 0.3 + 12e-9, 0.4}, {true, 0.3 + 12e-9, 0.4}, {true, 0.3 + 18e-9, 0.4}, {true, 0.3, 0.4 - 6e-9},
        {true, 0.3, 0.4 - 6e-9},  {true, 0.3, 0.4 - 12e-9}, {true, 0.3, 0.4},         {false, 0.8, 0.9},
        {false, 0.8, 0.9},        {true, 0.3, 0.4},         {true, 0.8, 0.9},         {true, 0.8, 0.9},
        {true, 200.0, -3.0},      {true, 200.0, -3.0},      {true, 1.0, 0.0},         {true, nan, 0.5},
        {true, nan, 0.5},         {true, 0.0, nan},         {true, 0.0, 0.5},         {true, 0.99999999999, 0.5},
        {true, 0.99999999999, 0.5}, {true, 1.0, 0.5},       {true, 0.3, 0.4},
    };
    for (const unsigned sounding : {0x01u, 0x0Bu, 0xFFu}) {
        SCOPED_TRACE(testing::Message() << "sounding pairs " << sounding);
        OutputLimiters every;
        OutputLimiters taken;
        int index = 0;
        for (const Block& block : blocks) {
            SCOPED_TRACE(testing::Message() << "block " << index);
            Buffers a(32, static_cast<unsigned>(index++), sounding);
            Buffers b = a;
            every.run(a.pointers.data(), 32, block.enabled, block.limit, block.makeUp);
            taken.run(b.pointers.data(), 32, block.enabled, block.limit, block.makeUp, sounding);
            ASSERT_EQ(a.data, b.data);
            for (int k = 0; k < OutputLimiters::pairCount; ++k) {
                ASSERT_EQ(every.limiter(k).drive(), taken.limiter(k).drive()) << "pair " << k;
                ASSERT_EQ(every.limiter(k).makeUp(), taken.limiter(k).makeUp()) << "pair " << k;
                ASSERT_EQ(every.limiter(k).gain(), taken.limiter(k).gain()) << "pair " << k;
            }
        }
    }
}
