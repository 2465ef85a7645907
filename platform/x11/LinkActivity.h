#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include <sys/types.h>

namespace platform {
namespace x11 {

// What the kernel shows of the traffic on the socket of an X connection, for a watch that must
// tell a slow server from a stalled one without reading the socket itself (ServerWait,
// connectWithin). The client library's own counts miss a slow link: a large write of ours waits
// in the kernel until the server has drained most of the send queue, and a long reply is read
// to its end in one go. What moves meanwhile:
// - the socket's send and receive queues (ioctl), which a server that reads drains and one that
//   writes fills. A local socket's send queue moves only as the server takes whole buffers of
//   up to some 32 KB, so
// - for a local server, its end of the socket too (sock_diag), whose receive queue drains byte
//   by byte as it reads;
// - the thread that waits on the socket, which wakes each time bytes come: a reader that takes
//   them at once (as xcb does) leaves the receive queue empty, but not its thread asleep. Its
//   wake-ups mean traffic only while that thread does nothing but wait on the socket, which the
//   caller knows.
// A server that moves nothing moves none of them. What cannot be read (no /proc, no sock_diag,
// a server in another network namespace) counts as not moving.
//
// One thread looks; the socket and the waiting thread must outlive it.
class LinkActivity {
public:
    // How often a watch looks: a stall or a dismissal is acted on at most this long late.
    static constexpr std::chrono::milliseconds lookEvery{50};

    // socket: the connection's socket; waiter: the id (gettid) of the thread that waits on it.
    LinkActivity(int socket, pid_t waiter);
    ~LinkActivity();
    LinkActivity(const LinkActivity&) = delete;
    LinkActivity& operator=(const LinkActivity&) = delete;

    // True when the queues have moved since the last look, or, when wakeupsCount, the waiting
    // thread has woken. The first look only takes the counts.
    bool moved(bool wakeupsCount);

private:
    struct Counts {
        int sendQueue = 0;
        int receiveQueue = 0;
        std::uint32_t serverReceiveQueue = 0;
        std::uint32_t serverSendQueue = 0;
        long long wakeups = -1;
    };
    // The waiting thread's voluntary context switches so far; -1 when they cannot be read.
    long long wakeups() const;
    // Asks sock_diag about the local socket inode for its peer and queues; false without an answer.
    bool describe(std::uint32_t inode, std::uint32_t* peer, std::uint32_t* receiveQueue, std::uint32_t* sendQueue);

    int socket_;
    std::string statusFile_;
    int diag_ = -1;             // the sock_diag socket; -1 for none
    std::uint32_t server_ = 0;  // the inode of the server's side of a local socket; 0 for none
    std::uint32_t sequence_ = 0;
    bool looked_ = false;
    Counts last_;
};

} // namespace x11
} // namespace platform
