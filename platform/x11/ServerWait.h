#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include <signal.h>
#include <xcb/xcb.h>

namespace platform {
namespace x11 {

// A stretch of work that waits on the X server (xcb's replies and flushes, cairo's and
// xkbcommon's requests, a wait for events) and must not wait for ever. While it lives, one thread
// of its own reads how much xcb has read from the server and written to it, and another shuts the
// socket down when neither count has moved for limit: the server counts as stalled, and the wait
// xcb is in ends, and every later one, as a server that went away would (a broken connection,
// null replies). Two threads, because xcb reads the rest of a long packet holding the lock its
// counts are read under: a server that stops inside one holds the reading thread too, which then
// counts as no traffic. (A single packet that takes longer than limit to arrive counts so too.)
// A wait that lasts longer than limit on a server that answers needs traffic of its own (a round
// trip now and then) to keep the counts moving.
//
// Made and ended on one thread, the one that uses the connection, and ended before the
// connection is closed (the socket is xcb's). Meanwhile a write to the shut socket raises no
// SIGPIPE on that thread: it would end the host.
class ServerWait {
public:
    ServerWait(xcb_connection_t* connection, std::chrono::milliseconds limit);
    ~ServerWait();
    ServerWait(const ServerWait&) = delete;
    ServerWait& operator=(const ServerWait&) = delete;

    // True once the server was given up.
    bool stalled() const;

private:
    void count();
    void watch(std::chrono::milliseconds limit);
    // Until the end (false) or for lookEvery (true).
    bool pause();

    xcb_connection_t* connection_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool ended_ = false;
    bool stalled_ = false;
    // When the counts last moved, as the counting thread saw them (steady clock).
    std::atomic<std::chrono::steady_clock::rep> movedAt_;
    std::thread counter_;
    std::thread watcher_;
    sigset_t savedMask_;
    bool pipePending_ = false;   // a SIGPIPE was pending before: not ours to take
};

} // namespace x11
} // namespace platform
