// What the watch of an X connection sees of a slow link without reading the socket, on a pair of
// local sockets (our end and the server's): the server reading our queued bytes a hundred at a
// time, and bytes that a reader takes as they come.

#include "LinkActivity.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::x11::LinkActivity;

struct SocketPair {
    SocketPair()
    {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0) {
            ours = ends[0];
            theirs = ends[1];
        }
    }
    ~SocketPair()
    {
        if (ours >= 0)
            close(ours);
        if (theirs >= 0)
            close(theirs);
    }
    int ours = -1;
    int theirs = -1;
};

// Whether the thread is asleep (waiting), as /proc tells.
bool asleep(pid_t thread)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/status", int(thread));
    FILE* file = std::fopen(path, "r");
    if (!file)
        return false;
    char line[256];
    bool sleeping = false;
    while (std::fgets(line, sizeof line, file))
        if (std::strncmp(line, "State:", 6) == 0)
            sleeping = std::strstr(line, "(sleeping)") != nullptr;
    std::fclose(file);
    return sleeping;
}

bool waitFor(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Our end has written until the kernel takes no more (a large request waiting to go on), and the
// server reads a hundred bytes at a time, as a slow link passes them: each read shows, far below
// the size of the buffers the kernel frees at once; a server that reads nothing shows nothing.
TEST(LinkActivity, SeesTheServerReadOurQueuedBytesAHundredAtATime)
{
    SocketPair link;
    ASSERT_GE(link.ours, 0);
    ASSERT_EQ(fcntl(link.ours, F_SETFL, O_NONBLOCK), 0);
    const std::vector<char> block(65536, 'x');
    while (write(link.ours, block.data(), block.size()) > 0) {
    }
    LinkActivity activity(link.ours, gettid());
    EXPECT_FALSE(activity.moved(false)) << "the first look only takes the counts";
    char buffer[100];
    for (int step = 0; step < 20; ++step) {
        SCOPED_TRACE(step);
        EXPECT_FALSE(activity.moved(false)) << "nothing was read";
        ASSERT_EQ(read(link.theirs, buffer, sizeof buffer), ssize_t(sizeof buffer));
        EXPECT_TRUE(activity.moved(false));
    }
}

// A reader that takes each byte as it comes (as xcb reads the rest of a long reply) leaves no
// queue behind: only its wake-ups show the bytes, and only when the caller counts them. Nothing
// sent, nothing shows.
TEST(LinkActivity, SeesTheWaitingThreadWakeForEachByteItTakes)
{
    SocketPair link;
    ASSERT_GE(link.ours, 0);
    std::atomic<int> taken{0};
    std::atomic<pid_t> readerId{0};
    std::thread reader([&] {
        readerId = gettid();
        char byte;
        while (read(link.ours, &byte, 1) == 1)
            ++taken;
    });
    ASSERT_TRUE(waitFor([&] { return readerId != 0 && asleep(readerId); }));
    LinkActivity activity(link.ours, readerId);
    activity.moved(true);
    int sent = 0;
    for (const bool wakeupsCount : {false, true, true, true}) {
        SCOPED_TRACE(sent);
        ASSERT_EQ(write(link.theirs, "x", 1), 1);
        ++sent;
        ASSERT_TRUE(waitFor([&] { return taken == sent && asleep(readerId); }));
        EXPECT_EQ(activity.moved(wakeupsCount), wakeupsCount);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(activity.moved(true));
    shutdown(link.theirs, SHUT_RDWR);
    reader.join();
}

} // namespace
