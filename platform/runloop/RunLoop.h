#pragma once

#include "Clock.h"

#include <cstddef>
#include <vector>

// Repeating timers on a thread's run loop. A timer is created with its first fire time on the
// process clock (Clock.h) and an interval; added to a run loop, it fires each time the loop is
// pumped at or after its fire time, then moves on to the next point of its interval grid that
// lies in the future: a timer pumped late fires once and resumes on its grid, never in a burst.
// An interval of 0 or less makes a one-shot timer, invalidated after it fires.
//
// Callbacks may stop, restart, re-time or release their own timer or any other: a pump holds a
// reference to each timer it is about to fire and checks before firing that the timer is still
// valid, still on this loop and still due. Each pump fires a timer at most once, so a callback
// that re-arms a timer for "now" cannot spin the loop.
//
// Nothing turns a loop by itself. The GUI thread's loop is pumped by the editor's idle, by a
// host program's event loop and by modal loops (menus); pumping it from inside a callback is
// allowed and skips the timers already firing.
//
// A run loop belongs to one thread and its timers are used on that thread only; nothing here
// locks.
namespace platform {
namespace runloop {

class RunLoop;

class Timer {
public:
    using Callback = void (*)(Timer* timer, void* context);

    // A valid timer, on no loop yet, with one reference for the caller. intervalSeconds is kept as
    // given and also rounded to whole nanoseconds for the grid.
    static Timer* create(Nanoseconds firstFire, double intervalSeconds, Callback callback, void* context);

    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void retain() { ++references_; }
    // Deletes the timer when the last reference goes. A timer on a loop is also held by the loop.
    void release();
    long referenceCount() const { return references_; }

    // Takes the timer off its loop (giving back the loop's reference) and stops it for good: it
    // never fires or joins a loop again.
    void invalidate();
    bool isValid() const { return valid_; }
    bool repeats() const { return intervalNanoseconds_ > 0; }

    double interval() const { return intervalSeconds_; }
    Nanoseconds intervalNanoseconds() const { return intervalNanoseconds_; }
    Nanoseconds nextFireTime() const { return nextFire_; }
    void setNextFireTime(Nanoseconds when) { nextFire_ = when; }
    void* context() const { return context_; }
    // The loop the timer is on, or null.
    RunLoop* runLoop() const { return loop_; }

private:
    friend class RunLoop;
    Timer(Nanoseconds firstFire, double intervalSeconds, Callback callback, void* context);
    ~Timer() = default;

    long references_ = 1;
    bool valid_ = true;
    bool firing_ = false;
    Nanoseconds nextFire_;
    double intervalSeconds_;
    Nanoseconds intervalNanoseconds_;
    Callback callback_;
    void* context_;
    RunLoop* loop_ = nullptr;
};

class RunLoop {
public:
    RunLoop() = default;
    // Invalidates the timers still on the loop.
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // The calling thread's loop, made on first use and kept until the thread ends.
    static RunLoop& current();

    // Puts a valid timer on this loop with one more reference held by the loop. False for null,
    // an invalid timer or one on another loop; true and no change when it is on this loop already.
    bool addTimer(Timer* timer);
    // Takes the timer off this loop and gives back the loop's reference; false when not on it.
    bool removeTimer(Timer* timer);
    bool containsTimer(const Timer* timer) const;
    std::size_t timerCount() const { return timers_.size(); }

    // Fires each timer due at the clock's present time once, earliest fire time first (the order
    // they were added among equals). Answers how many fired.
    int pump();

    // The earliest fire time of the loop's timers; false when it has none.
    bool nextFireTime(Nanoseconds& when) const;

    // Pumps until the clock reaches deadline, sleeping on the clock until each next fire time (or
    // the deadline). For host programs and tools; with a fake clock it runs without waiting.
    void runUntil(Nanoseconds deadline);

private:
    std::vector<Timer*> timers_; // in the order added; each holds one reference
};

} // namespace runloop
} // namespace platform
