#include "ServerWait.h"

#include "LinkActivity.h"

#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>
#include <utility>

namespace platform {
namespace x11 {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds lookEvery = LinkActivity::lookEvery;

Clock::rep stamp(Clock::time_point at)
{
    return at.time_since_epoch().count();
}

Clock::time_point fromStamp(Clock::rep stamp)
{
    return Clock::time_point(Clock::duration(stamp));
}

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

ServerWait::ServerWait(xcb_connection_t* connection, std::chrono::milliseconds limit, std::function<bool()> dismissed)
    : connection_(connection),
      socket_(xcb_get_file_descriptor(connection)),
      user_(gettid()),
      dismissed_(std::move(dismissed)),
      movedAt_(stamp(Clock::now()))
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
        inXcbSince_.store(stamp(Clock::now()), std::memory_order_relaxed);
        const std::uint64_t now = xcb_total_read(connection_) + xcb_total_written(connection_);
        inXcbSince_.store(0, std::memory_order_relaxed);
        if (now != seen) {
            seen = now;
            movedAt_.store(stamp(Clock::now()), std::memory_order_relaxed);
        }
    } while (pause());
}

void ServerWait::watch(std::chrono::milliseconds limit)
{
    LinkActivity link(socket_, user_);
    Clock::time_point linkMovedAt = Clock::now();
    bool dismissalSeen = false;
    Clock::time_point dismissedAt;
    while (pause()) {
        const Clock::time_point now = Clock::now();
        // The counting thread held up in xcb: xcb holds its lock in a read, so the thread that
        // made the wait is woken by nothing but the socket.
        const Clock::rep inXcbSince = inXcbSince_.load(std::memory_order_relaxed);
        const bool reading = inXcbSince != 0 && now - fromStamp(inXcbSince) >= lookEvery;
        if (link.moved(reading))
            linkMovedAt = now;
        if (!dismissalSeen && dismissed_ && dismissed_()) {
            dismissalSeen = true;
            dismissedAt = now;
        }
        const bool dismissedLongEnough = dismissalSeen && now - dismissedAt >= dismissalGrace;
        const Clock::time_point movedAt = std::max(fromStamp(movedAt_.load(std::memory_order_relaxed)), linkMovedAt);
        const bool silent = now - movedAt >= limit;
        if (!dismissedLongEnough && !silent)
            continue;
        std::lock_guard<std::mutex> lock(mutex_);
        if (ended_ || xcb_connection_has_error(connection_))
            return;   // over, or broken by the server itself
        // Under the lock, so that the wait has not ended: the socket is still xcb's.
        shutdown(socket_, SHUT_RDWR);
        stalled_ = !dismissedLongEnough;
        wake_.notify_all();
        return;
    }
}

} // namespace x11
} // namespace platform
