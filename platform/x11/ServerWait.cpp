#include "ServerWait.h"

#include <pthread.h>
#include <sys/socket.h>

#include <system_error>

namespace platform {
namespace x11 {

namespace {

using Clock = std::chrono::steady_clock;

// How often the counts are looked at: a stall is seen at most this long after the limit.
constexpr std::chrono::milliseconds lookEvery{50};

sigset_t pipeSignal()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    return set;
}

bool pipePending()
{
    sigset_t pending;
    sigemptyset(&pending);
    return sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
}

} // namespace

ServerWait::ServerWait(xcb_connection_t* connection, std::chrono::milliseconds limit)
    : connection_(connection), movedAt_(Clock::now().time_since_epoch().count())
{
    const sigset_t pipe = pipeSignal();
    pthread_sigmask(SIG_BLOCK, &pipe, &savedMask_);
    pipePending_ = pipePending();
    if (xcb_connection_has_error(connection_))
        return;
    try {
        counter_ = std::thread([this] { count(); });
        watcher_ = std::thread([this, limit] { watch(limit); });
    } catch (const std::system_error&) {
        // No thread to be had: the work goes on unwatched, as it did before there was a watch.
    }
}

ServerWait::~ServerWait()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ended_ = true;
    }
    wake_.notify_all();
    if (watcher_.joinable())
        watcher_.join();
    if (counter_.joinable())
        counter_.join();   // xcb's lock is free: its only user is this thread, which is not inside xcb
    if (!pipePending_ && pipePending()) {
        // Raised by a write to the socket this wait shut down (or to a server that went away).
        const sigset_t pipe = pipeSignal();
        const timespec none{};
        sigtimedwait(&pipe, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &savedMask_, nullptr);
}

bool ServerWait::stalled() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return stalled_;
}

bool ServerWait::pause()
{
    std::unique_lock<std::mutex> lock(mutex_);
    return !wake_.wait_for(lock, lookEvery, [this] { return ended_ || stalled_; });
}

void ServerWait::count()
{
    std::uint64_t seen = 0;
    do {
        // Both take xcb's I/O lock, which xcb holds while it reads the rest of a long packet.
        const std::uint64_t now = xcb_total_read(connection_) + xcb_total_written(connection_);
        if (now != seen) {
            seen = now;
            movedAt_.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
        }
    } while (pause());
}

void ServerWait::watch(std::chrono::milliseconds limit)
{
    while (pause()) {
        const Clock::time_point movedAt{Clock::duration(movedAt_.load(std::memory_order_relaxed))};
        if (Clock::now() - movedAt < limit)
            continue;
        std::lock_guard<std::mutex> lock(mutex_);
        if (ended_ || xcb_connection_has_error(connection_))
            return;   // over, or broken by the server itself
        // Under the lock, so that the wait has not ended: the socket is still xcb's.
        shutdown(xcb_get_file_descriptor(connection_), SHUT_RDWR);
        stalled_ = true;
        wake_.notify_all();
        return;
    }
}

} // namespace x11
} // namespace platform
