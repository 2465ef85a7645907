/*
 * Implements reference-counted timers and the per-thread list that fires them. The loop holds one
 * reference per entry of timers_: addTimer takes it, and removeTimer gives it back, reached from
 * invalidate through loop_. pump takes an extra reference on each due timer, so a callback that
 * releases one cannot delete it mid-loop, and firing_ keeps nested pumps from firing it again.
 */
#include "RunLoop.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace runloop {

Timer* Timer::create(Nanoseconds firstFire, double intervalSeconds, Callback callback, void* context)
{
    return new Timer(firstFire, intervalSeconds, callback, context);
}

Timer::Timer(Nanoseconds firstFire, double intervalSeconds, Callback callback, void* context)
    : nextFire_(firstFire),
      intervalSeconds_(intervalSeconds),
      intervalNanoseconds_(0),
      callback_(callback),
      context_(context)
{
    // Beyond about 292 years the grid could not be counted in nanoseconds; such a timer is as
    // good as one that fires once.
    if (std::isfinite(intervalSeconds) && intervalSeconds > 0 && intervalSeconds < 9.0e9)
        intervalNanoseconds_ = std::max<Nanoseconds>(1, std::llround(intervalSeconds * double(nanosecondsPerSecond)));
}

void Timer::release()
{
    if (--references_ == 0)
        delete this;
}

void Timer::invalidate()
{
    if (!valid_)
        return;
    valid_ = false;
    if (loop_)
        loop_->removeTimer(this);
}

RunLoop::~RunLoop()
{
    // Each invalidate removes the last entry through removeTimer, so the vector shrinks every
    // turn.
    while (!timers_.empty())
        timers_.back()->invalidate();
}

RunLoop& RunLoop::current()
{
    static thread_local RunLoop loop;
    return loop;
}

bool RunLoop::addTimer(Timer* timer)
{
    if (!timer || !timer->valid_)
        return false;
    if (timer->loop_)
        return timer->loop_ == this;
    timer->retain();
    timer->loop_ = this;
    timers_.push_back(timer);
    return true;
}

bool RunLoop::removeTimer(Timer* timer)
{
    const auto found = std::find(timers_.begin(), timers_.end(), timer);
    if (found == timers_.end())
        return false;
    timers_.erase(found);
    timer->loop_ = nullptr;
    timer->release();
    return true;
}

bool RunLoop::containsTimer(const Timer* timer) const
{
    return std::find(timers_.begin(), timers_.end(), timer) != timers_.end();
}

int RunLoop::pump()
{
    const Nanoseconds now = clock().now();
    // Due timers are copied out first because callbacks may add or remove timers, which would
    // upset iteration over timers_.
    std::vector<Timer*> due;
    for (Timer* timer : timers_)
        if (!timer->firing_ && timer->nextFire_ <= now) {
            timer->retain();
            due.push_back(timer);
        }
    std::stable_sort(due.begin(), due.end(),
                     [](const Timer* a, const Timer* b) { return a->nextFire_ < b->nextFire_; });

    int fired = 0;
    for (Timer* timer : due) {
        // An earlier callback may have stopped, moved or re-timed this one.
        if (timer->valid_ && timer->loop_ == this && !timer->firing_ && timer->nextFire_ <= now) {
            if (timer->repeats()) {
                const Nanoseconds late = now - timer->nextFire_;
                // Moves to the first grid point after now, before the callback runs. For a fire
                // time of 100, an interval of 30 and now at 175: late is 75, 75/30+1 is 3, and the
                // next fire is 190.
                timer->nextFire_ += (late / timer->intervalNanoseconds_ + 1) * timer->intervalNanoseconds_;
            }
            timer->firing_ = true;
            if (timer->callback_)
                timer->callback_(timer, timer->context_);
            timer->firing_ = false;
            ++fired;
            if (!timer->repeats())
                timer->invalidate();
        }
        timer->release();
    }
    return fired;
}

bool RunLoop::nextFireTime(Nanoseconds& when) const
{
    bool any = false;
    for (const Timer* timer : timers_)
        if (!timer->firing_ && (!any || timer->nextFire_ < when)) {
            when = timer->nextFire_;
            any = true;
        }
    return any;
}

void RunLoop::runUntil(Nanoseconds deadline)
{
    for (;;) {
        pump();
        const Nanoseconds now = clock().now();
        if (now >= deadline)
            return;
        Nanoseconds wake = deadline;
        Nanoseconds next = 0;
        if (nextFireTime(next) && next < wake)
            wake = std::max(next, now);
        // The 1 ns minimum keeps a fake clock moving, so the loop always reaches the deadline.
        clock().sleepFor(std::max<Nanoseconds>(wake - now, 1));
    }
}

} // namespace runloop
} // namespace platform
