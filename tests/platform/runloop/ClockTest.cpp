/*
 * Checks the run loop's clocks: the system clock moves forward by at least what it sleeps, a fake
 * clock moves only through advance (milliseconds) or sleepFor (nanoseconds) and ignores negative
 * amounts, and a ScopedFakeClock makes its fake what rl::clock() and nowMilliseconds() return
 * until it leaves scope.
 */
#include "Clock.h"

#include <gtest/gtest.h>

namespace rl = platform::runloop;

TEST(Clock, SystemClockMovesForwardAndSleeps)
{
    rl::SystemClock clock;
    const rl::Nanoseconds before = clock.now();
    clock.sleepFor(2 * rl::nanosecondsPerMillisecond);
    EXPECT_GE(clock.now() - before, 2 * rl::nanosecondsPerMillisecond);
}

TEST(Clock, FakeClockMovesOnlyWhenAdvancedOrSleptOn)
{
    rl::FakeClock clock;
    EXPECT_EQ(clock.now(), 0);
    clock.advance(46);
    // advance counts milliseconds: 46 becomes 46,000,000 ns.
    EXPECT_EQ(clock.now(), 46 * rl::nanosecondsPerMillisecond);
    clock.sleepFor(4 * rl::nanosecondsPerMillisecond);
    EXPECT_EQ(clock.now(), 50 * rl::nanosecondsPerMillisecond);
    clock.advance(-5);
    clock.sleepFor(-1);
    EXPECT_EQ(clock.now(), 50 * rl::nanosecondsPerMillisecond);
}

TEST(Clock, InstalledFakeClockIsWhatEveryReaderSeesUntilRemoved)
{
    rl::Clock* systemClock = &rl::clock();
    {
        rl::ScopedFakeClock fake;
        EXPECT_EQ(&rl::clock(), &fake.fake());
        fake.advance(1234);
        EXPECT_EQ(rl::nowMilliseconds(), 1234);
        rl::clock().sleepFor(10 * rl::nanosecondsPerMillisecond);
        EXPECT_EQ(rl::nowMilliseconds(), 1244);
    }
    EXPECT_EQ(&rl::clock(), systemClock);
}
