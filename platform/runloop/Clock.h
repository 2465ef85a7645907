#pragma once

#include <cstdint>

// The process's time base: monotonic nanoseconds from an arbitrary start, and a sleep on the same
// clock. Tests and picture tools install a FakeClock, which moves only when told to (or slept
// on), so every timer, tick count and idle deadline in the process follows it exactly.
namespace platform {
namespace runloop {

using Nanoseconds = std::int64_t;

constexpr Nanoseconds nanosecondsPerMillisecond = 1000000;
constexpr Nanoseconds nanosecondsPerSecond = 1000000000;

class Clock {
public:
    virtual ~Clock() = default;
    // Any thread. Never goes back.
    virtual Nanoseconds now() const = 0;
    // The calling thread waits at least duration; nothing happens for 0 or less.
    virtual void sleepFor(Nanoseconds duration) = 0;
};

// The monotonic clock of the system (steady_clock).
class SystemClock : public Clock {
public:
    Nanoseconds now() const override;
    void sleepFor(Nanoseconds duration) override;
};

// A clock that starts at 0 and moves only by advance, or by sleeping on it (which advances it by
// the sleep and returns at once). Not thread-safe: one thread drives it.
class FakeClock : public Clock {
public:
    Nanoseconds now() const override { return now_; }
    void sleepFor(Nanoseconds duration) override;
    void advance(long milliseconds) { advanceNanoseconds(Nanoseconds(milliseconds) * nanosecondsPerMillisecond); }
    void advanceNanoseconds(Nanoseconds duration);

private:
    Nanoseconds now_ = 0;
};

// The clock every reader in the process uses: the one installed, else the system clock.
Clock& clock();
// Installs a clock (not owned; it must outlive its installation); null goes back to the system
// clock. Main thread, before the readers start.
void setClock(Clock* clock);

// Whole milliseconds of clock().now().
std::int64_t nowMilliseconds();

// Installs a FakeClock for the lifetime of the object and puts back the previous clock after.
class ScopedFakeClock {
public:
    ScopedFakeClock();
    ~ScopedFakeClock();
    ScopedFakeClock(const ScopedFakeClock&) = delete;
    ScopedFakeClock& operator=(const ScopedFakeClock&) = delete;

    FakeClock& fake() { return fake_; }
    void advance(long milliseconds) { fake_.advance(milliseconds); }

private:
    FakeClock fake_;
    Clock* previous_;
};

} // namespace runloop
} // namespace platform
