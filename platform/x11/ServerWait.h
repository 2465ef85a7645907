#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include <signal.h>
#include <sys/types.h>
#include <xcb/xcb.h>

namespace platform {
namespace x11 {

// A stretch of work that waits on the X server (xcb's replies and flushes, cairo's and
// xkbcommon's requests, a wait for events) and must not wait for ever, nor once it has been
// dismissed. While it lives, one thread of its own reads how much xcb has read from the server
// and written to it, and another watches those counts and what the kernel shows of the socket
// (LinkActivity): when nothing has moved for limit, the server counts as stalled and the watch
// shuts the socket down, which ends the wait xcb is in, and every later one, as a server that
// went away would (a broken connection, null replies). Two threads, because xcb reads the rest
// of a long packet holding the lock its counts are read under: a server that stops inside one
// holds the counting thread too; meanwhile the thread that made the wait does nothing but read
// the socket, so its wake-ups count as traffic. A wait that lasts longer than limit on a server
// that answers needs traffic of its own (a round trip now and then) to keep the counts moving.
//
// A dismissal (the plug-in closing while its alert waits) ends the work as a stall does, however
// the server moves: dismissed is asked on the watching thread every LinkActivity::lookEvery, and
// once it answers true the work has dismissalGrace to end by itself (an alert's own loop asks
// too, and takes its window down cleanly) before the socket is shut down.
//
// Made and ended on one thread, the one that uses the connection, and ended before the
// connection is closed (the socket is xcb's). Meanwhile a write to the shut socket raises no
// SIGPIPE on that thread: it would end the host.
class ServerWait {
public:
    static constexpr std::chrono::milliseconds dismissalGrace{200};

    // dismissed: any thread may ask it; empty for work that nobody dismisses.
    ServerWait(xcb_connection_t* connection, std::chrono::milliseconds limit, std::function<bool()> dismissed = {});
    ~ServerWait();
    ServerWait(const ServerWait&) = delete;
    ServerWait& operator=(const ServerWait&) = delete;

    // True once the server was given up for its silence (not for a dismissal).
    bool stalled() const;

private:
    void count();
    void watch(std::chrono::milliseconds limit);
    // Until the end (false) or for lookEvery (true).
    bool pause();

    xcb_connection_t* connection_;
    int socket_;
    pid_t user_;   // the thread that made the wait
    std::function<bool()> dismissed_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool ended_ = false;
    bool stalled_ = false;
    // When the counts last moved, as the counting thread saw them (steady clock).
    std::atomic<std::chrono::steady_clock::rep> movedAt_;
    // Since when the counting thread has been inside xcb (steady clock); 0 while it is not.
    std::atomic<std::chrono::steady_clock::rep> inXcbSince_{0};
    std::thread counter_;
    std::thread watcher_;
    sigset_t savedMask_;
    bool pipePending_ = false;   // a SIGPIPE was pending before: not ours to take
};

} // namespace x11
} // namespace platform
