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

ServerWait::ServerWait(xcb_connection_t* connection, std::chrono::milliseconds limit) : connection_(connection)
{
    const sigset_t pipe = pipeSignal();
    pthread_sigmask(SIG_BLOCK, &pipe, &savedMask_);
    pipePending_ = pipePending();
    if (xcb_connection_has_error(connection_))
        return;
    try {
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

void ServerWait::watch(std::chrono::milliseconds limit)
{
    // xcb's counters take its I/O lock, which xcb lets go of while it waits on the socket.
    const auto traffic = [this] { return xcb_total_read(connection_) + xcb_total_written(connection_); };
    std::uint64_t seen = traffic();
    Clock::time_point moved = Clock::now();
    std::unique_lock<std::mutex> lock(mutex_);
    while (!ended_) {
        wake_.wait_for(lock, lookEvery, [this] { return ended_; });
        if (ended_ || xcb_connection_has_error(connection_))
            return;
        const std::uint64_t now = traffic();
        if (now != seen) {
            seen = now;
            moved = Clock::now();
        } else if (Clock::now() - moved >= limit) {
            // Under the lock, so that the wait has not ended: the socket is still xcb's.
            shutdown(xcb_get_file_descriptor(connection_), SHUT_RDWR);
            stalled_ = true;
            return;
        }
    }
}

} // namespace x11
} // namespace platform
