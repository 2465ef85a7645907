#include "DisplayConnect.h"

#include "LinkActivity.h"

#include <X11/X.h>
#include <X11/Xauth.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

namespace platform {
namespace x11 {

namespace {

using Clock = std::chrono::steady_clock;

// Finishes a connect() begun without blocking (its result given); false when it failed, or the
// deadline passed or a dismissal came first.
bool finishConnect(int fd, int result, Clock::time_point deadline, const std::function<bool()>& dismissed)
{
    if (result == 0)
        return true;
    if (errno != EINPROGRESS)
        return false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || (dismissed && dismissed()))
            return false;
        pollfd wait{fd, POLLOUT, 0};
        const int ready = poll(&wait, 1, int(std::min<long long>(left, LinkActivity::lookEvery.count())));
        if ((ready < 0 && errno == EINTR) || ready == 0)
            continue;
        if (ready < 0)
            return false;
        int error = 0;
        socklen_t length = sizeof error;
        return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
}

// The local server's socket: its abstract name first, then the file, as xcb tries them.
int localSocket(int display, Clock::time_point deadline, const std::function<bool()>& dismissed)
{
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(display);
    for (const bool abstract : {true, false}) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return -1;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::size_t offset = abstract ? 1 : 0;   // an abstract name starts with a NUL
        std::memcpy(address.sun_path + offset, path.data(), path.size());
        const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
        if (finishConnect(fd, connect(fd, reinterpret_cast<const sockaddr*>(&address), length), deadline, dismissed))
            return fd;
        close(fd);
    }
    return -1;
}

int tcpSocket(const std::string& host, int display, Clock::time_point deadline, const std::function<bool()>& dismissed)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(6000 + display).c_str(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    for (const addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0)
            continue;
        if (finishConnect(fd, connect(fd, a->ai_addr, a->ai_addrlen), deadline, dismissed)) {
            const int on = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        } else {
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    return fd;
}

// The user's MIT-MAGIC-COOKIE-1 for the server at the other end of fd, looked up as xcb does: a
// local socket or a loopback address by this host's name, any other address by itself. Null
// when there is none (the server may not want one).
Xauth* cookieFor(int fd, int display)
{
    sockaddr_storage peer{};
    socklen_t peerLength = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0)
        return nullptr;
    unsigned short family = FamilyLocal;
    const char* address = nullptr;
    std::size_t addressLength = 0;
    if (peer.ss_family == AF_INET) {
        const in_addr& in = reinterpret_cast<const sockaddr_in*>(&peer)->sin_addr;
        if ((ntohl(in.s_addr) >> 24) != 127) {
            family = FamilyInternet;
            address = reinterpret_cast<const char*>(&in);
            addressLength = 4;
        }
    } else if (peer.ss_family == AF_INET6) {
        const in6_addr& in = reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_addr;
        if (IN6_IS_ADDR_V4MAPPED(&in)) {
            if (in.s6_addr[12] != 127) {
                family = FamilyInternet;
                address = reinterpret_cast<const char*>(in.s6_addr + 12);
                addressLength = 4;
            }
        } else if (!IN6_IS_ADDR_LOOPBACK(&in)) {
            family = FamilyInternet6;
            address = reinterpret_cast<const char*>(in.s6_addr);
            addressLength = 16;
        }
    }
    char hostName[256] = {};
    if (family == FamilyLocal) {
        if (gethostname(hostName, sizeof hostName - 1) != 0)
            return nullptr;
        address = hostName;
        addressLength = std::strlen(hostName);
    }
    const std::string number = std::to_string(display);
    char cookieName[] = "MIT-MAGIC-COOKIE-1";
    char* names[] = {cookieName};
    const int nameLengths[] = {int(sizeof cookieName - 1)};
    return XauGetBestAuthByAddr(family, static_cast<unsigned short>(addressLength), address,
                                static_cast<unsigned short>(number.size()), number.c_str(), 1, names, nameLengths);
}

// The set-up exchange on fd, run by xcb on a thread of its own. When nothing has moved on the
// socket for limit (LinkActivity: its queues, the set-up thread's wake-ups), or once dismissed()
// answers true, fd is shut down, which ends xcb's wait with a broken connection. xcb gets a copy
// of fd and closes it with its connection (also a failed one); ours stays open until xcb is
// done, so that the shutdown never reaches a descriptor that another thread has reused
// meanwhile. Null when it was given up.
xcb_connection_t* setUpWithin(int fd, int display, std::chrono::milliseconds limit,
                              const std::function<bool()>& dismissed)
{
    Xauth* cookie = cookieFor(fd, display);
    xcb_auth_info_t auth{};
    if (cookie)
        auth = {cookie->name_length, cookie->name, cookie->data_length, cookie->data};
    struct Attempt {
        std::mutex mutex;
        std::condition_variable done;
        pid_t thread = 0;   // the set-up thread, once it runs
        bool finished = false;
        xcb_connection_t* connection = nullptr;
    } attempt;
    xcb_connection_t* connection = nullptr;
    const int theirs = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (theirs >= 0) {
        try {
            std::thread setUp([&] {
                // A write to the socket once it is shut down ends xcb's set-up, not the host.
                sigset_t pipe;
                sigemptyset(&pipe);
                sigaddset(&pipe, SIGPIPE);
                pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
                {
                    std::lock_guard<std::mutex> lock(attempt.mutex);
                    attempt.thread = gettid();
                    attempt.done.notify_all();
                }
                xcb_connection_t* made = xcb_connect_to_fd(theirs, cookie ? &auth : nullptr);
                std::lock_guard<std::mutex> lock(attempt.mutex);
                attempt.connection = made;
                attempt.finished = true;
                attempt.done.notify_all();
            });
            bool inTime = false;
            {
                std::unique_lock<std::mutex> lock(attempt.mutex);
                attempt.done.wait(lock, [&] { return attempt.thread != 0; });
                LinkActivity link(fd, attempt.thread);
                Clock::time_point movedAt = Clock::now();
                for (;;) {
                    if (attempt.done.wait_for(lock, LinkActivity::lookEvery, [&] { return attempt.finished; })) {
                        inTime = true;
                        break;
                    }
                    const Clock::time_point now = Clock::now();
                    if (link.moved(true))
                        movedAt = now;
                    else if (now - movedAt >= limit)
                        break;
                    if (dismissed && dismissed())
                        break;
                }
            }
            if (!inTime)
                shutdown(fd, SHUT_RDWR);
            setUp.join();
            if (inTime)
                connection = attempt.connection;
            else
                xcb_disconnect(attempt.connection);
        } catch (const std::system_error&) {
            close(theirs);   // no thread: xcb never had it
        }
    }
    close(fd);
    if (cookie)
        XauDisposeAuth(cookie);
    return connection;
}

} // namespace

xcb_connection_t* connectWithin(std::chrono::milliseconds limit, int* screen, const std::function<bool()>& dismissed)
{
    const Clock::time_point deadline = Clock::now() + limit;
    char* hostName = nullptr;
    int display = 0;
    if (!xcb_parse_display(nullptr, &hostName, &display, screen))
        return xcb_connect(nullptr, screen);   // which reports the bad name on its connection
    const std::string host = hostName;
    std::free(hostName);
    int fd = -1;
    if (host.empty() || host == "unix")
        fd = localSocket(display, deadline, dismissed);
    else if (host.find('/') == std::string::npos)
        fd = tcpSocket(host, display, deadline, dismissed);
    else
        return xcb_connect(nullptr, screen);   // a protocol or a socket path: xcb's own forms
    if (fd < 0) {
        if (Clock::now() >= deadline || (dismissed && dismissed()))
            return nullptr;
        return xcb_connect(nullptr, screen);   // refused: xcb says so
    }
    return setUpWithin(fd, display, limit, dismissed);
}

} // namespace x11
} // namespace platform
