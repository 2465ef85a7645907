/*
 * Drives timers on a run loop under a fake clock installed for each test, checking when they fire,
 * how the creator and the loop share each timer's reference count, and what callbacks may do to
 * timers during a pump. Probe records the fake time of every fire, and step advances the clock
 * then pumps once per step, so timers fire only at pump times.
 */
#include "RunLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace rl = platform::runloop;

namespace {

constexpr rl::Nanoseconds ms = rl::nanosecondsPerMillisecond;

// Records the fake time of each fire and runs an optional action inside the callback.
struct Probe {
    std::vector<rl::Nanoseconds> fires;
    std::function<void(rl::Timer*)> action;

    static void callback(rl::Timer* timer, void* context)
    {
        auto* probe = static_cast<Probe*>(context);
        probe->fires.push_back(rl::clock().now());
        if (probe->action)
            probe->action(timer);
    }
};

class RunLoopTest : public testing::Test {
protected:
    // A timer on loop_ whose first fire is one interval from now, as a toolkit timer starts.
    rl::Timer* startTimer(Probe& probe, long intervalMs)
    {
        // The first fire is in nanoseconds but the interval is in seconds: 30 ms gives a first
        // fire at now + 30,000,000 and an interval of 0.03.
        rl::Timer* timer = rl::Timer::create(rl::clock().now() + intervalMs * ms, intervalMs * 0.001, &Probe::callback, &probe);
        loop_.addTimer(timer);
        // The loop now holds the only reference, so the returned pointer stays usable only while
        // the timer is on loop_.
        timer->release();
        return timer;
    }

    // Steps the fake clock by stepMs and pumps, count times.
    void step(long stepMs, int count)
    {
        for (int i = 0; i < count; ++i) {
            clock_.advance(stepMs);
            loop_.pump();
        }
    }

    rl::ScopedFakeClock clock_;
    rl::RunLoop loop_;
};

} // namespace

TEST_F(RunLoopTest, FiresOneIntervalAfterStartThenOnItsGrid)
{
    Probe probe;
    startTimer(probe, 30);
    // Pumps at 10 and 20 ms come before the first fire at 30 ms.
    step(10, 2);
    EXPECT_TRUE(probe.fires.empty());
    step(10, 7);
    EXPECT_EQ(probe.fires, (std::vector<rl::Nanoseconds>{30 * ms, 60 * ms, 90 * ms}));
}

TEST_F(RunLoopTest, LatePumpFiresOnceAndResumesOnTheGrid)
{
    Probe probe;
    rl::Timer* timer = startTimer(probe, 100);
    // Fires were due at 100 through 1000 ms; the one pump fires once, and the next fire stays on
    // the 100 ms grid at 1100 rather than 1050 + 100.
    clock_.advance(1050);
    EXPECT_EQ(loop_.pump(), 1);
    EXPECT_EQ(loop_.pump(), 0);
    EXPECT_EQ(probe.fires.size(), 1u);
    EXPECT_EQ(timer->nextFireTime(), 1100 * ms);
    step(50, 1);
    EXPECT_EQ(probe.fires.size(), 2u);
}

TEST_F(RunLoopTest, IntervalOfZeroOrLessFiresOnceAndIsInvalidated)
{
    for (double interval : {0.0, -1.0}) {
        SCOPED_TRACE(interval);
        Probe probe;
        rl::Timer* timer = rl::Timer::create(rl::clock().now(), interval, &Probe::callback, &probe);
        loop_.addTimer(timer);
        EXPECT_EQ(loop_.pump(), 1);
        EXPECT_EQ(loop_.pump(), 0);
        step(10, 3);
        EXPECT_EQ(probe.fires.size(), 1u);
        EXPECT_FALSE(timer->isValid());
        EXPECT_FALSE(loop_.containsTimer(timer));
        // The loop's reference went with the invalidation, leaving only the creator's.
        EXPECT_EQ(timer->referenceCount(), 1);
        timer->release();
    }
}

TEST_F(RunLoopTest, KeepsTheIntervalAsGivenAndRoundsTheGridToNanoseconds)
{
    Probe probe;
    // 200 * 0.001f is the float nearest 0.2, about 0.20000000298 s; interval() keeps that double
    // as given, while the grid in nanoseconds rounds it to 200000003.
    const double twoHundredMs = double(200 * 0.001f);
    rl::Timer* timer = rl::Timer::create(0, twoHundredMs, &Probe::callback, &probe);
    EXPECT_EQ(timer->interval(), twoHundredMs);
    EXPECT_EQ(timer->intervalNanoseconds(), 200000003);
    timer->release();
}

TEST_F(RunLoopTest, ReferencesFollowAddRemoveAndInvalidate)
{
    Probe probe;
    rl::Timer* timer = rl::Timer::create(10 * ms, 0.01, &Probe::callback, &probe);
    EXPECT_TRUE(loop_.addTimer(timer));
    // A second add of the same timer succeeds without another reference: the count is the
    // creator's plus one for the loop.
    EXPECT_TRUE(loop_.addTimer(timer));
    EXPECT_EQ(timer->referenceCount(), 2);
    rl::RunLoop other;
    // A timer already on one loop is refused by another.
    EXPECT_FALSE(other.addTimer(timer));
    EXPECT_TRUE(loop_.removeTimer(timer));
    EXPECT_FALSE(loop_.removeTimer(timer));
    EXPECT_EQ(timer->referenceCount(), 1);
    EXPECT_TRUE(loop_.addTimer(timer));
    // Invalidating takes the timer off its loop and drops the loop's reference; an invalid timer
    // can't be added back.
    timer->invalidate();
    EXPECT_EQ(timer->referenceCount(), 1);
    EXPECT_EQ(loop_.timerCount(), 0u);
    EXPECT_FALSE(loop_.addTimer(timer));
    EXPECT_FALSE(loop_.addTimer(nullptr));
    timer->release();
}

// Callbacks that act on their own timer or on another one due in the same pump.
TEST_F(RunLoopTest, CallbacksMayStopRestartAndReleaseTimers)
{
    struct Case {
        const char* name;
        std::function<void(rl::RunLoop&, rl::Timer* self, rl::Timer* other)> action;
        size_t selfFires;  // after 100 ms in 10 ms steps (pumps at 10, 20, ... 100); both timers 20 ms
        size_t otherFires;
    };
    // Both timers are due at 20, 40, 60, 80 and 100 ms, so each fires five times unless the action
    // changes that; "stop the other" gives zero because self's callback runs before other fires at
    // 20 ms.
    const Case cases[] = {
        {"nothing", [](rl::RunLoop&, rl::Timer*, rl::Timer*) {}, 5, 5},
        {"stop itself", [](rl::RunLoop& loop, rl::Timer* self, rl::Timer*) { loop.removeTimer(self); }, 1, 5},
        {"invalidate itself", [](rl::RunLoop&, rl::Timer* self, rl::Timer*) { self->invalidate(); }, 1, 5},
        {"stop the other before it fires",
         [](rl::RunLoop& loop, rl::Timer*, rl::Timer* other) { loop.removeTimer(other); }, 5, 0},
        {"restart itself one interval from now",
         [](rl::RunLoop& loop, rl::Timer* self, rl::Timer*) {
             loop.removeTimer(self);
             // Re-adding after setting the next fire keeps it one interval after each fire, so the
             // count stays five.
             self->setNextFireTime(rl::clock().now() + 20 * ms);
             loop.addTimer(self);
         },
         5, 5},
        {"re-time itself to now", [](rl::RunLoop&, rl::Timer* self, rl::Timer*) { self->setNextFireTime(rl::clock().now()); },
         9, 5},
        {"pump inside the callback", [](rl::RunLoop& loop, rl::Timer*, rl::Timer*) { loop.pump(); }, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rl::RunLoop loop;
        Probe self;
        Probe other;
        rl::Timer* selfTimer = rl::Timer::create(rl::clock().now() + 20 * ms, 0.02, &Probe::callback, &self);
        rl::Timer* otherTimer = rl::Timer::create(rl::clock().now() + 20 * ms, 0.02, &Probe::callback, &other);
        loop.addTimer(selfTimer);
        loop.addTimer(otherTimer);
        // For "re-time itself to now", the first fire at 20 ms and one fire at each pump from 30
        // to 100 give nine: a re-timed timer does not fire again within the same pump.
        self.action = [&](rl::Timer* timer) { c.action(loop, timer, otherTimer); };
        for (int i = 0; i < 10; ++i) {
            clock_.advance(10);
            loop.pump();
        }
        EXPECT_EQ(self.fires.size(), c.selfFires);
        EXPECT_EQ(other.fires.size(), c.otherFires);
        selfTimer->release();
        otherTimer->release();
    }
}

TEST_F(RunLoopTest, CallbackMayReleaseTheLastReferenceToItsOwnTimer)
{
    // As an object that owns a timer and deletes itself (and the timer) from the timer's callback.
    Probe probe;
    // startTimer left the loop with the only reference, so invalidating inside the callback relies
    // on the pump's own reference to keep the timer alive until the callback returns.
    rl::Timer* timer = startTimer(probe, 10);
    probe.action = [&](rl::Timer* self) {
        self->invalidate();
        EXPECT_EQ(self->referenceCount(), 1); // the pump's own, until the callback returns
    };
    // Pumps at 20 and 30 ms find nothing; timer dangles after the first fire and is never touched
    // again.
    step(10, 3);
    EXPECT_EQ(probe.fires.size(), 1u);
    EXPECT_EQ(loop_.timerCount(), 0u);
    (void)timer;
}

TEST_F(RunLoopTest, EarlierFireTimeFiresFirst)
{
    std::vector<int> order;
    Probe late;
    Probe early;
    rl::Timer* a = rl::Timer::create(30 * ms, 1.0, &Probe::callback, &late);
    rl::Timer* b = rl::Timer::create(20 * ms, 1.0, &Probe::callback, &early);
    loop_.addTimer(a);
    loop_.addTimer(b);
    late.action = [&](rl::Timer*) { order.push_back(2); };
    early.action = [&](rl::Timer*) { order.push_back(1); };
    // At 40 ms both are due; b, due at 20, fires before a, due at 30, though a was added first.
    clock_.advance(40);
    loop_.pump();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    rl::Nanoseconds next = 0;
    ASSERT_TRUE(loop_.nextFireTime(next));
    // b's next fire is 20 ms + 1 s; a's would be 1030 ms.
    EXPECT_EQ(next, 1020 * ms);
    a->release();
    b->release();
}

TEST_F(RunLoopTest, RunUntilFiresOnScheduleOnTheFakeClock)
{
    Probe probe;
    startTimer(probe, 25);
    // runUntil moves the fake clock itself and fires at the deadline too, giving 25, 50, 75 and
    // 100 ms.
    loop_.runUntil(100 * ms);
    EXPECT_EQ(rl::clock().now(), 100 * ms);
    EXPECT_EQ(probe.fires, (std::vector<rl::Nanoseconds>{25 * ms, 50 * ms, 75 * ms, 100 * ms}));
}

TEST_F(RunLoopTest, DestroyedLoopInvalidatesItsTimers)
{
    Probe probe;
    rl::Timer* timer = rl::Timer::create(0, 1.0, &Probe::callback, &probe);
    {
        // Destroying the loop invalidates its timers, detaches them and drops its reference,
        // leaving the creator's.
        rl::RunLoop loop;
        loop.addTimer(timer);
    }
    EXPECT_FALSE(timer->isValid());
    EXPECT_EQ(timer->runLoop(), nullptr);
    EXPECT_EQ(timer->referenceCount(), 1);
    timer->release();
}

TEST(RunLoop, CurrentIsOnePerThread)
{
    EXPECT_EQ(&rl::RunLoop::current(), &rl::RunLoop::current());
}
