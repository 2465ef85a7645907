#pragma once

#include <atomic>

namespace bn {

// Wakes the loader thread from any thread without blocking the caller: the audio thread serving
// the handshake, and whoever requests a kit or the thread's end. One thread waits on it (the
// loader thread, in its request wait or its handshake wait); wakes do not queue up, one wake
// frees the next wait, and a wake before the wait is not lost.
// The waiter re-checks its condition after every return: a wake meant for the other wait, or
// one left over from before, only costs a look.
class WakeSignal {
public:
    WakeSignal() = default;
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    // Any thread, the audio thread too: no lock, no allocation, at most one system call.
    void wake() noexcept;
    // The waiting thread only: returns once a wake has come since the previous return.
    void wait() noexcept;

private:
    std::atomic<int> signalled_{0};   // 1 while a wake has not been taken by wait()
};

} // namespace bn
