// The toolkit timer on the GUI thread's run loop, driven by a fake clock.

#include "CGUITimer.h"

#include "Clock.h"
#include "RunLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace rl = platform::runloop;
using GUI::CBaseObject;
using GUI::CGUITimer;

namespace {

// Notes the fake time of each timer message and runs an optional action inside notify.
class Target : public CBaseObject {
public:
    std::vector<std::int64_t> firesMs;
    int otherMessages = 0;
    std::function<void(CGUITimer*)> action;

    GUI::CMessageResult notify(CBaseObject* sender, const char* message) override
    {
        if (message != CGUITimer::kMsgTimer) {
            ++otherMessages;
            return GUI::kMessageUnknown;
        }
        firesMs.push_back(rl::nowMilliseconds());
        if (action)
            action(static_cast<CGUITimer*>(sender));
        return GUI::kMessageNotified;
    }
};

class TimerTest : public testing::Test {
protected:
    // Pumps every 10 ms. 1000 ms is exact in single precision; most other intervals come out a
    // little longer (10 ms is 0.0100000007 s), so their fires land on the pump after.
    void run(long ms)
    {
        for (long t = 0; t < ms; t += 10) {
            clock_.advance(10);
            rl::RunLoop::current().pump();
        }
    }
    void TearDown() override { EXPECT_EQ(rl::RunLoop::current().timerCount(), 0u); }

    rl::ScopedFakeClock clock_;
};

} // namespace

TEST_F(TimerTest, FirstFiresOneIntervalAfterStartThenRepeats)
{
    Target target;
    auto* timer = new CGUITimer(&target, 1000);
    run(20);
    EXPECT_TRUE(target.firesMs.empty());   // not started
    EXPECT_TRUE(timer->start());
    EXPECT_TRUE(timer->start());           // running already: still one timer
    EXPECT_EQ(rl::RunLoop::current().timerCount(), 1u);
    run(3100);
    EXPECT_EQ(target.firesMs, (std::vector<std::int64_t>{1020, 2020, 3020}));
    timer->setFireTime(30);
    run(70);
    EXPECT_EQ(target.firesMs, (std::vector<std::int64_t>{1020, 2020, 3020, 3160, 3190}));
    EXPECT_EQ(target.otherMessages, 0);
    timer->forget();
}

TEST_F(TimerTest, IntervalIsWorkedOutInSinglePrecision)
{
    Target target;
    for (int ms : {1000, 200, 10}) {
        SCOPED_TRACE(ms);
        CGUITimer timer(&target, ms);
        const rl::Nanoseconds now = rl::clock().now();
        timer.start();
        rl::Nanoseconds next = 0;
        ASSERT_TRUE(rl::RunLoop::current().nextFireTime(next));
        const double widened = double(float(ms) * 0.001f);
        EXPECT_EQ(next - now, std::llround(widened * 1e9));
        timer.stop();
    }
    // 200 ms is 0.2000000030 s.
    EXPECT_NEAR(double(float(200) * 0.001f), 0.2000000030, 1e-10);
}

TEST_F(TimerTest, SetFireTimeAndStopAnswers)
{
    Target target;
    CGUITimer timer(&target, 50);
    EXPECT_FALSE(timer.stop());                  // stopped already
    EXPECT_TRUE(timer.setFireTime(1000));        // stopped: takes it, stays stopped
    EXPECT_FALSE(timer.isRunning());
    timer.start();
    run(500);
    EXPECT_FALSE(timer.setFireTime(1000));       // unchanged: keeps running on its grid
    EXPECT_TRUE(timer.isRunning());
    run(500);
    EXPECT_EQ(target.firesMs, (std::vector<std::int64_t>{1000}));
    run(500);
    EXPECT_TRUE(timer.setFireTime(10));          // running: restarts one new interval from now
    run(30);
    EXPECT_EQ(target.firesMs, (std::vector<std::int64_t>{1000, 1520, 1530}));
    EXPECT_TRUE(timer.stop());
    EXPECT_FALSE(timer.stop());
    run(100);
    EXPECT_EQ(target.firesMs.size(), 3u);
}

TEST_F(TimerTest, LatePumpFiresOnce)
{
    Target target;
    CGUITimer timer(&target, 20);
    timer.start();
    clock_.advance(500);
    rl::RunLoop::current().pump();
    rl::RunLoop::current().pump();
    EXPECT_EQ(target.firesMs.size(), 1u);
    run(20);
    EXPECT_EQ(target.firesMs.size(), 2u);
}

TEST_F(TimerTest, ZeroOrNegativeIntervalFiresOnceAndCanStartAgain)
{
    for (int ms : {0, -5}) {
        SCOPED_TRACE(ms);
        Target target;
        CGUITimer timer(&target, ms);
        timer.start();
        run(50);
        EXPECT_EQ(target.firesMs.size(), 1u);
        EXPECT_FALSE(timer.isRunning());
        EXPECT_TRUE(timer.start());
        run(50);
        EXPECT_EQ(target.firesMs.size(), 2u);
    }
}

TEST_F(TimerTest, CallbackMayStopRestartOrReleaseItsTimer)
{
    struct Case {
        const char* name;
        std::function<void(CGUITimer*)> action;
        std::size_t fires;   // in 100 ms of a 10 ms timer
    };
    const Case cases[] = {
        {"stop", [](CGUITimer* t) { t->stop(); }, 1},
        // Each restart waits a little more than 10 ms: every other pump.
        {"stop and start", [](CGUITimer* t) { t->stop(), t->start(); }, 5},
        // At 20, then a little more than 20 ms later (50), then 30 (90).
        {"new fire time", [](CGUITimer* t) { t->setFireTime(t->getFireTime() + 10); }, 3},
        {"release", [](CGUITimer* t) { t->forget(); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Target target;
        auto* timer = new CGUITimer(&target, 10);
        bool released = false;
        target.action = [&](CGUITimer* t) {
            if (std::string(c.name) == "release")
                released = true;
            c.action(t);
        };
        timer->start();
        run(100);
        EXPECT_EQ(target.firesMs.size(), c.fires);
        if (!released)
            timer->forget();
    }
}

TEST_F(TimerTest, DestroyingARunningTimerStopsIt)
{
    Target target;
    auto* timer = new CGUITimer(&target, 10);
    timer->start();
    run(20);
    timer->forget();
    run(50);
    EXPECT_EQ(target.firesMs.size(), 1u);
}
