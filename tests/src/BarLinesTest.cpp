#include "BarLines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct Timing {
    double sampleRate;
    double tempoBpm;
    double patternLength; // beats
    double barLength;     // beats
};

double samplesPerBeat(const Timing& t)
{
    return 60.0 * t.sampleRate / t.tempoBpm;
}

// The starts a render asks for: blocks of `block` frames from `from`, and each of the first
// bar lines after `from` walked over frame by frame (two frames before it to two after).
std::vector<double> startsOf(const Timing& t, double from, int block, int blocks)
{
    std::vector<double> starts;
    for (int b = 0; b < blocks; ++b)
        starts.push_back(from + static_cast<double>(b) * block);
    double line = from;
    for (int bar = 0; bar < 6; ++bar) {
        line = nextBarLineFrame(line, samplesPerBeat(t), t.patternLength, t.barLength);
        for (double f = line - 2.0; f <= line + 2.0; f += 1.0)
            starts.push_back(f);
        line += 1.0;
    }
    return starts;
}

} // namespace

TEST(BarLines, FirstBarLineAtOrAfterTheStart)
{
    // 120 BPM at 44.1 kHz: 22050 frames a beat, a 4/4 bar every 88200 frames.
    const double spb = 22050.0;
    EXPECT_EQ(nextBarLineFrame(0.0, spb, 4.0, 4.0), 0.0);
    EXPECT_EQ(nextBarLineFrame(1.0, spb, 4.0, 4.0), 88200.0);
    EXPECT_EQ(nextBarLineFrame(88200.0, spb, 4.0, 4.0), 88200.0);
    EXPECT_EQ(nextBarLineFrame(88201.0, spb, 8.0, 4.0), 176400.0);
    // A pattern of 6 beats in bars of 4: bars at beats 0, 4, then the pattern starts again at 6.
    EXPECT_EQ(nextBarLineFrame(4.0 * spb + 1.0, spb, 6.0, 4.0), 6.0 * spb);
}

// One cache through blocks of every size, frame-by-frame walks over bar lines, tempos and lengths
// that change between walks and starts that jump back: the same frame as the reference, always.
TEST(BarLines, CacheGivesTheReferenceFrame)
{
    const Timing timings[] = {
        {44100.0, 120.0, 4.0, 4.0},   {44100.0, 170.0, 16.0, 4.0},  {48000.0, 97.3, 7.0, 4.0},
        {44100.0, 320.0, 3.0, 4.0},   {96000.0, 20.0, 6.0, 3.0},    {44100.0, 133.33, 4.5, 1.5},
        {22050.0, 61.7, 12.0, 2.25},  {44100.0, 119.99999, 4.0, 4.0}, {192000.0, 300.0, 5.0, 5.0 / 3.0},
    };
    const double froms[] = {0.0, 7.0, 3.0 * 60 * 44100, 20.0 * 60 * 48000 + 13, 1e12 + 0.5};
    const int blocks[] = {1, 32, 64, 512, 4097};
    BarLineCache cache;
    int checked = 0;
    for (const Timing& t : timings) {
        const double spb = samplesPerBeat(t);
        for (double from : froms) {
            for (int block : blocks) {
                SCOPED_TRACE(testing::Message() << t.tempoBpm << " BPM at " << t.sampleRate << " Hz, pattern "
                                                << t.patternLength << " / bar " << t.barLength << ", from "
                                                << from << ", blocks of " << block);
                for (double start : startsOf(t, from, block, 3000)) {
                    ASSERT_EQ(cache.next(start, spb, t.patternLength, t.barLength),
                              nextBarLineFrame(start, spb, t.patternLength, t.barLength))
                        << "start " << start;
                    ++checked;
                }
            }
        }
    }
    EXPECT_GT(checked, 500000);
}

// A tempo that moves inside a bar the cache remembers (a host's tempo ramp moves it every block),
// and a pattern length that changes there too: the answer follows what each start is asked with.
TEST(BarLines, CacheFollowsATempoChangeInsideABar)
{
    const double rate = 44100.0;
    const double froms[] = {7.0, 3.0 * 60 * 44100, 1e9 + 0.5};
    BarLineCache cache;
    int moved = 0; // starts whose answer the change moved
    for (double from : froms) {
        for (int step = 0; step < 6000; ++step) {
            SCOPED_TRACE(testing::Message() << "from " << from << ", step " << step);
            const double start = from + step * 64.0;
            const double tempo = 120.0 + 0.5 * ((step / 3) % 3); // a new tempo every third block
            const double previousTempo = 120.0 + 0.5 * (((step / 3) + 2) % 3);
            const double pattern = (step / 500) % 2 ? 8.0 : 4.0;
            const double expected = nextBarLineFrame(start, 60.0 * rate / tempo, pattern, 4.0);
            ASSERT_EQ(cache.next(start, 60.0 * rate / tempo, pattern, 4.0), expected);
            moved += expected != nextBarLineFrame(start, 60.0 * rate / previousTempo, pattern, 4.0);
        }
    }
    EXPECT_GT(moved, 3000);
}
