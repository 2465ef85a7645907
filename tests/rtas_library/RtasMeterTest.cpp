/*
 * Checks how CMeterTracker shares peak fetches between readers, holds peaks, reads and resets
 * meters, and treats indices outside its list. A metered test process hands out set peaks and
 * counts each fetch. The fixture attaches that process to a tracker with two meters of type 1,
 * under a fake clock that tests advance by hand.
 */
#include "Clock.h"
#include "MeterTracker.h"
#include "RtasTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Peaks the render path would have stored; each fetch is counted.
class MeteredProcess : public rtastest::TestProcess {
public:
    // Copies each stored peak and the one clip value into the caller's arrays, which must hold one
    // entry per peak.
    void GetMeters(int32_t* values, uint8_t* clips) override
    {
        ++fetches;
        for (size_t i = 0; i < peaks.size(); ++i) {
            values[i] = peaks[i];
            clips[i] = clip;
        }
    }
    std::vector<int32_t> peaks{0, 0};
    uint8_t clip = 0;
    int fetches = 0;
};

class KindType : public rtastest::TestType {
public:
    explicit KindType(int32_t kind) : TestType(FourCharCode("Test"), kind) {}
};

struct Fixture {
    explicit Fixture(int32_t kind = 0) : type(kind)
    {
        process = new MeteredProcess;
        type.AddProcess(process);
        tracker.Attach(process);
        tracker.AddMeter("Out 1", 1, 0);
        tracker.AddMeter("Out 2", 1, 0);
        clock.advance(100);  // past the first ticks
    }
    // Reads one meter, numbered from 1, for a reader id; value starts at -1 but reads back 0 for
    // indices outside the list.
    int32_t read(uint8_t reader, int32_t index)
    {
        int32_t values[2] = {0, 0};
        uint8_t clips[2] = {0, 0};
        int32_t value = -1;
        tracker.ReadMeters(reader, values, clips, index, &value, false);
        return value;
    }
    platform::runloop::ScopedFakeClock clock;
    KindType type;
    MeteredProcess* process;
    CMeterTracker tracker;
};

TEST(RtasMeter, TwoReadersWithinATickFetchOnce)
{
    Fixture f;
    f.process->peaks = {500, 0};
    // Readers 101 and 7, and 101 again, within one tick all get 500 from a single fetch.
    EXPECT_EQ(f.read(101, 1), 500);
    EXPECT_EQ(f.read(7, 1), 500);
    EXPECT_EQ(f.read(101, 1), 500);
    EXPECT_EQ(f.process->fetches, 1);
}

TEST(RtasMeter, ALaterReaderStillSeesThePeak)
{
    Fixture f;
    f.process->peaks = {1000, 0};
    EXPECT_EQ(f.read('A', 1), 1000);
    f.clock.advance(50);  // 3 ticks
    f.process->peaks = {200, 0};
    // Reader B still gets the held 1000 while the fresh 200 becomes the held value; 50 units later
    // B reads 200. That makes three fetches, one for each read.
    EXPECT_EQ(f.read('B', 1), 1000);
    EXPECT_EQ(f.tracker.GetMeter(1)->heldValue, 200);
    f.clock.advance(50);
    EXPECT_EQ(f.read('B', 1), 200);
    EXPECT_EQ(f.process->fetches, 3);
}

TEST(RtasMeter, AllMetersAndReset)
{
    Fixture f;
    f.process->peaks = {300, 400};
    f.process->clip = 3;
    int32_t values[2];
    uint8_t clips[2];
    // Index -1 reads every meter, and a clip of 3 is stored as 1; true as the last argument clears
    // held values and clips to 0.
    f.tracker.ReadMeters(101, values, clips, -1, nullptr, false);
    EXPECT_EQ(values[1], 400);
    EXPECT_EQ(f.tracker.GetMeter(2)->clip, 1);
    f.tracker.ReadMeters(101, values, clips, -1, nullptr, true);
    for (int32_t i = 1; i <= 2; ++i) {
        EXPECT_EQ(f.tracker.GetMeter(i)->heldValue, 0);
        EXPECT_EQ(f.tracker.GetMeter(i)->clip, 0);
    }
}

TEST(RtasMeter, KindThreeWaitsForARenderedBlock)
{
    Fixture f(3);
    f.process->peaks = {700, 0};
    // With kind 3, the tracker fetches again only after a rendered block; 10000 units of time
    // alone trigger nothing.
    EXPECT_EQ(f.read(101, 1), 700);  // rendered at construction
    f.clock.advance(10000);
    EXPECT_EQ(f.read(101, 1), 700);
    EXPECT_EQ(f.process->fetches, 1);
    f.process->SetBlockRendered(true);
    f.process->peaks = {5, 0};
    EXPECT_EQ(f.read(101, 1), 5);
    EXPECT_EQ(f.process->fetches, 2);
}

TEST(RtasMeter, IndicesOutsideTheListReadZero)
{
    Fixture f;
    f.process->peaks = {900, 900};
    // Meters are numbered from 1, so 0 and 3 fall outside; FindMeterOfType returns 0 when the type
    // has no meter with that number.
    EXPECT_EQ(f.read(101, 0), 0);
    EXPECT_EQ(f.read(101, 3), 0);
    EXPECT_EQ(f.tracker.GetMeter(0), nullptr);
    EXPECT_EQ(f.tracker.GetMeter(3), nullptr);
    EXPECT_EQ(f.tracker.CountMetersOfType(1), 2);
    EXPECT_EQ(f.tracker.FindMeterOfType(1, 2), 2);
    EXPECT_EQ(f.tracker.FindMeterOfType(1, 3), 0);
}

} // namespace
