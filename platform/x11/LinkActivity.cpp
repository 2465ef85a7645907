/*
 * Reports whether traffic moved on an X connection's socket between two looks, without reading the
 * socket's data. The constructor asks sock_diag, over a netlink socket, for the peer inode of a
 * Unix socket. Each call to moved() gathers a fresh Counts: the local queue sizes by ioctl, the
 * peer's queues through describe(), and the waiting thread's voluntary context switches. It
 * compares them against the previous call's Counts. Anything unreadable reads as 0 or -1, so it
 * stays equal between looks.
 */
#include "LinkActivity.h"

#include <fcntl.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/sockios.h>
#include <linux/unix_diag.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace platform {
namespace x11 {

LinkActivity::LinkActivity(int socket, pid_t waiter)
    : socket_(socket), statusFile_("/proc/self/task/" + std::to_string(waiter) + "/status")
{
    struct stat status {};
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    // Only a Unix socket has a server end that sock_diag can describe. For others, diag_ stays -1
    // and server_ 0, and moved() uses just the local queues and wake-ups.
    if (fstat(socket_, &status) != 0 || getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        address.ss_family != AF_UNIX)
        return;
    diag_ = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (diag_ < 0)
        return;
    std::uint32_t receiveQueue = 0;
    std::uint32_t sendQueue = 0;
    // st_ino names our end of the socket, and its peer is the server's inode. Without an answer or
    // a peer, the netlink socket is closed so no later look queries it.
    if (!describe(std::uint32_t(status.st_ino), &server_, &receiveQueue, &sendQueue) || server_ == 0) {
        server_ = 0;
        close(diag_);
        diag_ = -1;
    }
}

LinkActivity::~LinkActivity()
{
    if (diag_ >= 0)
        close(diag_);
}

bool LinkActivity::describe(std::uint32_t inode, std::uint32_t* peer, std::uint32_t* receiveQueue,
                            std::uint32_t* sendQueue)
{
    struct {
        nlmsghdr header;
        unix_diag_req request;
    } ask{};
    ask.header.nlmsg_len = sizeof ask;
    ask.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    ask.header.nlmsg_flags = NLM_F_REQUEST;
    // A fresh sequence number lets this request's answer be told from a late answer to an earlier
    // one.
    ask.header.nlmsg_seq = ++sequence_;
    ask.request.sdiag_family = AF_UNIX;
    // Every state matches, so the inode alone picks the socket.
    ask.request.udiag_states = ~0u;
    ask.request.udiag_ino = inode;
    ask.request.udiag_show = UDIAG_SHOW_PEER | UDIAG_SHOW_RQLEN;
    ask.request.udiag_cookie[0] = INET_DIAG_NOCOOKIE;
    ask.request.udiag_cookie[1] = INET_DIAG_NOCOOKIE;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (sendto(diag_, &ask, sizeof ask, 0, reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel) !=
        ssize_t(sizeof ask))
        return false;
    // The kernel answers within sendto; an older answer that came late is passed over.
    alignas(nlmsghdr) char answer[1024];
    for (;;) {
        // MSG_DONTWAIT: with nothing queued the look ends with false instead of blocking the
        // watching thread.
        const ssize_t size = recv(diag_, answer, sizeof answer, MSG_DONTWAIT);
        if (size <= 0)
            return false;
        const auto* header = reinterpret_cast<const nlmsghdr*>(answer);
        // Malformed or stale messages are passed over, and the next recv takes the one after.
        if (!NLMSG_OK(header, std::uint32_t(size)) || header->nlmsg_seq != sequence_)
            continue;
        if (header->nlmsg_type != SOCK_DIAG_BY_FAMILY || header->nlmsg_len < NLMSG_LENGTH(sizeof(unix_diag_msg)))
            return false;   // an error: no such socket (gone, or not in this namespace)
        // The attributes follow the aligned unix_diag_msg; left counts their bytes for RTA_OK and
        // RTA_NEXT.
        int left = int(header->nlmsg_len - NLMSG_LENGTH(sizeof(unix_diag_msg)));
        const auto* attribute = reinterpret_cast<const rtattr*>(
            static_cast<const char*>(NLMSG_DATA(header)) + NLMSG_ALIGN(sizeof(unix_diag_msg)));
        for (; RTA_OK(attribute, left); attribute = RTA_NEXT(attribute, left)) {
            // An attribute is copied only when its payload is big enough. A missing one leaves the
            // caller's value as it was.
            if (attribute->rta_type == UNIX_DIAG_PEER && RTA_PAYLOAD(attribute) >= sizeof *peer) {
                std::memcpy(peer, RTA_DATA(attribute), sizeof *peer);
            } else if (attribute->rta_type == UNIX_DIAG_RQLEN && RTA_PAYLOAD(attribute) >= sizeof(unix_diag_rqlen)) {
                unix_diag_rqlen queues{};
                std::memcpy(&queues, RTA_DATA(attribute), sizeof queues);
                *receiveQueue = queues.udiag_rqueue;
                *sendQueue = queues.udiag_wqueue;
            }
        }
        return true;
    }
}

long long LinkActivity::wakeups() const
{
    const int file = open(statusFile_.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return -1;
    char text[4096];
    const ssize_t size = read(file, text, sizeof text - 1);
    close(file);
    if (size <= 0)
        return -1;
    text[size] = '\0';
    // The leading newline ties the match to a line's start, so the nonvoluntary_ctxt_switches line
    // cannot match.
    static const char key[] = "\nvoluntary_ctxt_switches:";
    const char* at = std::strstr(text, key);
    if (at == nullptr)
        return -1;
    // strtoll skips the tab after the colon, so "voluntary_ctxt_switches:\t152" gives 152.
    return std::strtoll(at + sizeof key - 1, nullptr, 10);
}

bool LinkActivity::moved(bool wakeupsCount)
{
    Counts now;
    // A queue whose ioctl always fails stays 0 and so never counts as movement.
    if (ioctl(socket_, SIOCOUTQ, &now.sendQueue) != 0)
        now.sendQueue = 0;
    if (ioctl(socket_, SIOCINQ, &now.receiveQueue) != 0)
        now.receiveQueue = 0;
    if (server_ != 0) {
        std::uint32_t peer = 0;
        // The result is not checked. Without an answer, the server fields keep 0 from Counts'
        // defaults.
        describe(server_, &peer, &now.serverReceiveQueue, &now.serverSendQueue);
    }
    now.wakeups = wakeups();
    const bool queuesMoved = now.sendQueue != last_.sendQueue || now.receiveQueue != last_.receiveQueue ||
                             now.serverReceiveQueue != last_.serverReceiveQueue ||
                             now.serverSendQueue != last_.serverSendQueue;
    // Wake-ups count only when the caller says the thread does nothing but wait; otherwise the
    // thread's own work would look like traffic.
    const bool threadWoke = wakeupsCount && now.wakeups != last_.wakeups;
    const bool first = !looked_;
    looked_ = true;
    last_ = now;
    // The first call only records a baseline, so queues already full at that look are not
    // movement. Each later call compares with the call just before it.
    return !first && (queuesMoved || threadWoke);
}

} // namespace x11
} // namespace platform
