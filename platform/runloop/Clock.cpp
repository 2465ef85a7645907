/*
 * Supplies the process clock: an atomically read pointer to an installed Clock, falling back to a
 * function-local SystemClock, so clock() works before anything is installed. ScopedFakeClock
 * remembers the pointer installed at its construction and puts it back on destruction, so nested
 * scopes unwind properly only in reverse order. Sleeping on a FakeClock just advances it.
 */
#include "Clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace platform {
namespace runloop {

namespace {

// Read from any thread; written by the main thread while no reader runs.
std::atomic<Clock*> installedClock{nullptr};

SystemClock& systemClock()
{
    static SystemClock clock;
    return clock;
}

} // namespace

Nanoseconds SystemClock::now() const
{
    const auto sinceEpoch = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count();
}

void SystemClock::sleepFor(Nanoseconds duration)
{
    if (duration > 0)
        std::this_thread::sleep_for(std::chrono::nanoseconds(duration));
}

void FakeClock::sleepFor(Nanoseconds duration)
{
    advanceNanoseconds(duration);
}

void FakeClock::advanceNanoseconds(Nanoseconds duration)
{
    // Zero and negative durations are ignored, so the fake clock never goes back.
    if (duration > 0)
        now_ += duration;
}

Clock& clock()
{
    Clock* installed = installedClock.load(std::memory_order_acquire);
    return installed ? *installed : systemClock();
}

void setClock(Clock* clock)
{
    installedClock.store(clock, std::memory_order_release);
}

std::int64_t nowMilliseconds()
{
    return clock().now() / nanosecondsPerMillisecond;
}

ScopedFakeClock::ScopedFakeClock() : previous_(installedClock.load(std::memory_order_acquire))
{
    setClock(&fake_);
}

ScopedFakeClock::~ScopedFakeClock()
{
    setClock(previous_);
}

} // namespace runloop
} // namespace platform
