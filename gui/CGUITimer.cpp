/*
 * Holds at most one run-loop timer: start adds a repeating one to the current thread's run loop,
 * timerCallback passes each firing to the target's notify, and stop detaches, invalidates and
 * releases it. setFireTime restarts the timer through stop and start.
 */
#include "CGUITimer.h"

#include "RunLoop.h"

#include <cmath>

namespace GUI {

using platform::runloop::RunLoop;
using platform::runloop::Timer;

const char* const CGUITimer::kMsgTimer = "timer fired";

CGUITimer::CGUITimer(CBaseObject* target, int fireTime) : fireTime_(fireTime), target_(target) {}

CGUITimer::~CGUITimer()
{
    CGUITimer::stop();
}

bool CGUITimer::start()
{
    // A timer of 0 ms or less fires once; the run loop has invalidated it since.
    if (runLoopTimer_ && !runLoopTimer_->isValid())
        stop();
    if (runLoopTimer_)
        return true;
    // For 200 ms this gives 0.2f, about 0.2000000030 s, so the first firing lands
    // llround(200000002.98) = 200000003 ns after now.
    const double interval = double(float(fireTime_) * 0.001f);
    const platform::runloop::Nanoseconds first =
        platform::runloop::clock().now() + std::llround(interval * double(platform::runloop::nanosecondsPerSecond));
    Timer* timer = Timer::create(first, interval, &CGUITimer::timerCallback, this);
    if (!RunLoop::current().addTimer(timer)) {
        // When the run loop refuses the timer, its creation reference is dropped and runLoopTimer_
        // stays null, so a later start tries again.
        timer->release();
        return false;
    }
    runLoopTimer_ = timer;
    return true;
}

bool CGUITimer::stop()
{
    if (!runLoopTimer_)
        return false;
    Timer* timer = runLoopTimer_;
    runLoopTimer_ = nullptr;
    // This is read before invalidate, so a one-shot timer the run loop already invalidated answers
    // false.
    const bool wasRunning = timer->isValid();
    if (RunLoop* loop = timer->runLoop())
        loop->removeTimer(timer);
    timer->invalidate();
    timer->release();
    return wasRunning;
}

bool CGUITimer::setFireTime(int ms)
{
    if (ms == fireTime_)
        return false;
    const bool wasRunning = stop();
    fireTime_ = ms;
    return wasRunning ? start() : true;
}

bool CGUITimer::isRunning() const
{
    return runLoopTimer_ && runLoopTimer_->isValid();
}

void CGUITimer::timerCallback(Timer*, void* context)
{
    auto* self = static_cast<CGUITimer*>(context);
    // With a null target, firings are ignored.
    if (self->target_)
        self->target_->notify(self, kMsgTimer);
}

} // namespace GUI
