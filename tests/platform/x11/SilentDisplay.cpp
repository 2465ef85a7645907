/*
 * Listens on an abstract local socket named like an X display (:700 to :799) and, on a thread of
 * its own, answers the X clients that connect: with silence, with a fixed set-up reply for one
 * screen, or by relaying to the real display named in DISPLAY at a pace the stages set. The
 * constructor finds the real socket and its cookie, binds the listener and starts serve. serve
 * reads each client's set-up request and then replies or calls relay, which authenticates on its
 * own connection and copies bytes both ways. The destructor sets ending_, which both loops check,
 * joins the thread and closes every socket kept in peers_.
 */
#include "SilentDisplay.h"

#include <xcb/xproto.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>
#include <utility>

namespace x11test {

namespace {

// Moves exactly size bytes through a blocking socket, transfer (a read or a send) at a time; false
// at the socket's end or on an error.
template <typename Byte, typename Transfer> bool transferAll(Byte* at, std::size_t size, Transfer transfer)
{
    // A short transfer advances the pointer and loops, and EINTR retries without moving. A result
    // of 0 (the peer closed) or any other error answers false. For example, 40 bytes arriving as
    // 12 and then 28 take two calls.
    while (size > 0) {
        const ssize_t n = transfer(at, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
        size -= std::size_t(n);
    }
    return true;
}

bool readAll(int fd, void* data, std::size_t size)
{
    return transferAll(static_cast<char*>(data), size, [fd](char* at, std::size_t n) { return read(fd, at, n); });
}

// A peer that has gone raises no SIGPIPE: the test's process stays.
bool sendAll(int fd, const void* data, std::size_t size)
{
    return transferAll(static_cast<const char*>(data), size,
                       [fd](const char* at, std::size_t n) { return send(fd, at, n, MSG_NOSIGNAL); });
}

// Rounds up to a multiple of four, the protocol's unit: 5 gives 8, 8 stays 8, and 0 stays 0.
std::size_t padded(std::size_t size)
{
    return (size + 3) & ~std::size_t(3);
}

// The client's set-up request: byte order, protocol version, then its authorisation's name and
// data, each padded to four bytes. False when it did not come whole.
bool readSetUpRequest(int fd)
{
    // The fixed part is read first because the two lengths it holds decide how much follows. A
    // name of 18 bytes and data of 16 bytes mean 20 + 16 = 36 more bytes.
    xcb_setup_request_t request{};
    if (!readAll(fd, &request, sizeof request))
        return false;
    std::string authorisation(padded(request.authorization_protocol_name_len) + padded(request.authorization_protocol_data_len), '\0');
    return readAll(fd, authorisation.data(), authorisation.size());
}

// Appends the object's bytes as they lie in memory, which is how the xcb structures line up with
// the wire format.
template <typename T> void append(std::string& out, const T& part)
{
    out.append(reinterpret_cast<const char*>(&part), sizeof part);
}

} // namespace

SilentDisplay::SilentDisplay(Answer answer, std::vector<Stage> stages) : answer_(answer), stages_(std::move(stages))
{
    // Relay needs a local display ":N". With anything else the constructor returns before making a
    // listener, so listener_ stays -1 and no thread starts.
    if (answer_ == Answer::relay) {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || display[0] != ':')
            return;
        // atoi stops at the first non-digit, so ":1.0" gives "1".
        const std::string number = std::to_string(std::atoi(display + 1));
        realSocket_ = "/tmp/.X11-unix/X" + number;
        // "host/unix:N  MIT-MAGIC-COOKIE-1  <hex>"
        std::string listed;
        // Only the first line of xauth's output is read. With no line, or no cookie named in it,
        // cookie_ stays empty and relay sends no authorisation.
        if (FILE* pipe = popen(("xauth list :" + number + " 2>/dev/null").c_str(), "r")) {
            char line[512];
            if (std::fgets(line, sizeof line, pipe))
                listed = line;
            pclose(pipe);
        }
        const std::size_t at = listed.find("MIT-MAGIC-COOKIE-1");
        if (at != std::string::npos) {
            // 18 is the length of the name "MIT-MAGIC-COOKIE-1", so the stream starts just after
            // it. The hex is decoded two digits to a byte, and an odd last digit is dropped.
            std::istringstream words(listed.substr(at + 18));
            std::string hex;
            words >> hex;
            for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
                cookie_.push_back(char(std::stoi(hex.substr(i, 2), nullptr, 16)));
        }
    }
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0)
        return;
    // Tries 700 through 799 in turn and keeps the first number that binds. number_ stays 0 when
    // all are taken, which the next check treats as failure.
    for (int n = 700; n < 800 && number_ == 0; ++n) {
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(n);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // address{} zeroes sun_path, and the length passed to bind counts only the leading NUL and
        // the path, with no trailing zero.
        std::memcpy(address.sun_path + 1, path.data(), path.size());   // an abstract name starts with a NUL
        if (bind(listener_, reinterpret_cast<const sockaddr*>(&address),
                 socklen_t(offsetof(sockaddr_un, sun_path) + 1 + path.size())) == 0)
            number_ = n;
    }
    // On failure the listener is closed and no thread starts, so the destructor only closes what
    // exists.
    if (number_ == 0 || listen(listener_, 8) != 0) {
        close(listener_);
        listener_ = -1;
        return;
    }
    // Started last, once listener_ and number_ are set, because serve reads them.
    server_ = std::thread([this] { serve(); });
}

SilentDisplay::~SilentDisplay()
{
    // ending_ must be set before the join, since both loops run until it turns true. Polls and
    // sleeps notice it within about 20 ms, but a blocked transfer can take up to its 5 s timeout.
    // peers_ is closed only after the join because the thread adds to it.
    ending_ = true;
    if (server_.joinable())
        server_.join();
    for (const int peer : peers_)
        close(peer);
    if (listener_ >= 0)
        close(listener_);
}

void SilentDisplay::serve()
{
    // Built once and sent whole to each answered client.
    const std::string reply = setUpReply();
    while (!ending_) {
        pollfd wait{listener_, POLLIN, 0};
        // The 20 ms timeout lets the loop see ending_ even when no client comes.
        if (poll(&wait, 1, 20) <= 0)
            continue;
        const int peer = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0)
            continue;
        // Each accepted socket stays open until the destructor. In nothing mode the client is
        // never answered and waits on an open, silent connection.
        peers_.push_back(peer);
        if (answer_ == Answer::nothing)
            continue;
        // Neither a client that sends no set-up nor one that reads nothing holds this thread.
        const timeval patience{5, 0};
        setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        setsockopt(peer, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
        // A short or timed-out set-up request drops the client without a reply. Its socket stays
        // in peers_.
        if (!readSetUpRequest(peer))
            continue;
        // relay keeps this thread until it returns, so no other client is accepted meanwhile.
        if (answer_ == Answer::relay)
            relay(peer);
        else if (sendAll(peer, reply.data(), reply.size()))
            ++answered_;
    }
}

void SilentDisplay::relay(int client)
{
    const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (server < 0)
        return;
    peers_.push_back(server);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copies at most sun_path's size minus one, so the zeroed last byte ends the path.
    std::memcpy(address.sun_path, realSocket_.data(), std::min(realSocket_.size(), sizeof address.sun_path - 1));
    if (connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return;
    const timeval patience{5, 0};
    setsockopt(server, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    setsockopt(server, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
    // Our own set-up, with the real display's cookie; its answer goes to the client as it is.
    const std::string name = cookie_.empty() ? "" : "MIT-MAGIC-COOKIE-1";
    // The request is the fixed part in 'l' byte order and version 11, followed by the name and the
    // cookie, each padded. For example, a 16-byte cookie gives 12 + 20 + 16 = 48 bytes.
    xcb_setup_request_t request{};
    request.byte_order = 'l';
    request.protocol_major_version = 11;
    request.authorization_protocol_name_len = std::uint16_t(name.size());
    request.authorization_protocol_data_len = std::uint16_t(cookie_.size());
    std::string out;
    append(out, request);
    out += name + std::string(padded(name.size()) - name.size(), '\0');
    out += cookie_ + std::string(padded(cookie_.size()) - cookie_.size(), '\0');
    std::string head(8, '\0');
    if (!sendAll(server, out.data(), out.size()) || !readAll(server, head.data(), head.size()))
        return;
    // Bytes 6 and 7 of any set-up answer give the length of the rest in four-byte words, so the
    // whole answer is 8 + 4 × words bytes. It is read in full before any client data moves.
    std::uint16_t words = 0;   // after the answer's first 8 bytes
    std::memcpy(&words, head.data() + 6, sizeof words);
    std::string toClient(std::size_t(words) * 4, '\0');
    if (!readAll(server, toClient.data(), toClient.size()))
        return;
    // The answer waits in toClient and goes out under the pace like any other bytes, but it is not
    // counted in passed.
    toClient = head + toClient;   // the set-up answer, at the first stage's pace
    ++answered_;

    using Clock = std::chrono::steady_clock;
    constexpr std::size_t unlimited = std::numeric_limits<std::size_t>::max();
    std::size_t passed = 0;   // the server's bytes after its set-up answer
    std::size_t stage = 0;
    std::size_t up = 0;       // what may still pass this step, client to server
    std::size_t down = 0;     // and server to client
    Clock::time_point nextStep = Clock::now();
    char buffer[4096];
    while (!ending_) {
        // Each stage applies until passed reaches its until, and then the next one takes over.
        // Past the last stage, or in a stage whose pace is 0 bytes, nothing more passes while both
        // sockets stay open.
        while (stage < stages_.size() && passed >= stages_[stage].until)
            ++stage;
        if (stage == stages_.size() || stages_[stage].pace.bytes == 0) {
            // Stopped: both sockets stay open, and nothing more passes.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        const Pace pace = stages_[stage].pace;
        int timeoutMs = 20;
        // every of 0 means no limit. Otherwise each interval refills both allowances to
        // pace.bytes, and once either is used up the poll waits only until the next refill,
        // between 1 and 20 ms. With 100 bytes every 50 ms, at most 100 bytes pass each way per 50
        // ms. Unused allowance does not carry over.
        if (pace.every.count() == 0) {
            up = down = unlimited;
        } else {
            const Clock::time_point now = Clock::now();
            if (now >= nextStep) {
                up = down = pace.bytes;
                nextStep = now + pace.every;
            }
            if (up == 0 || down == 0)
                timeoutMs = int(std::clamp<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(nextStep - now).count() + 1, 1, 20));
        }
        // The waiting set-up answer goes first, in pieces no larger than the allowance. continue
        // keeps the server unread until the answer is gone.
        if (!toClient.empty() && down > 0) {
            const std::size_t n = std::min(down, toClient.size());
            if (!sendAll(client, toClient.data(), n))
                return;
            toClient.erase(0, n);
            down -= n;
            continue;
        }
        // A direction with no allowance left is not polled, so its bytes stay queued in the kernel
        // until the next refill.
        pollfd ends[2] = {{client, short(up > 0 ? POLLIN : 0), 0},
                          {server, short(down > 0 && toClient.empty() ? POLLIN : 0), 0}};
        if (poll(ends, 2, timeoutMs) <= 0)
            continue;
        if (ends[0].events != 0 && ends[0].revents != 0) {
            // Reading no more than up allows means a client's request may reach the server in
            // pieces.
            const ssize_t n = read(client, buffer, std::min(sizeof buffer, up));
            // Any failed read or send ends relay. Its sockets stay in peers_ until the destructor
            // closes them.
            if (n <= 0 || !sendAll(server, buffer, std::size_t(n)))
                return;
            up -= std::size_t(n);
        }
        if (ends[1].events != 0 && ends[1].revents != 0) {
            // The read is also capped by what the stage has left, so a stage ends exactly at its
            // until. With until 1000 and 900 passed, at most 100 bytes are read.
            const std::size_t stageLeft = stages_[stage].until - passed;
            const ssize_t n = read(server, buffer, std::min({sizeof buffer, down, stageLeft}));
            if (n <= 0 || !sendAll(client, buffer, std::size_t(n)))
                return;
            down -= std::size_t(n);
            passed += std::size_t(n);
            passed_ = passed;
        }
    }
}

// The body is appended structure by structure, so these sizes must match the wire layout. The
// answer describes one 1280×1024 TrueColor screen of depth 24 with one visual.
std::string SilentDisplay::setUpReply()
{
    static_assert(sizeof(xcb_setup_t) == 40 && sizeof(xcb_format_t) == 8 && sizeof(xcb_screen_t) == 40 &&
                      sizeof(xcb_depth_t) == 8 && sizeof(xcb_visualtype_t) == 24,
                  "the protocol's sizes");
    const std::string vendor = "silent";
    constexpr std::uint32_t root = 0x100;
    constexpr std::uint32_t visualId = 0x21;

    xcb_format_t format{};
    format.depth = 24;
    format.bits_per_pixel = 32;
    format.scanline_pad = 32;

    xcb_screen_t screen{};
    screen.root = root;
    screen.default_colormap = 0x20;
    screen.white_pixel = 0xffffff;
    screen.width_in_pixels = 1280;
    screen.height_in_pixels = 1024;
    screen.width_in_millimeters = 338;
    screen.height_in_millimeters = 270;
    screen.min_installed_maps = 1;
    screen.max_installed_maps = 1;
    screen.root_visual = visualId;
    screen.root_depth = 24;
    screen.allowed_depths_len = 1;

    xcb_depth_t depth{};
    depth.depth = 24;
    depth.visuals_len = 1;

    xcb_visualtype_t visual{};
    visual.visual_id = visualId;
    visual._class = XCB_VISUAL_CLASS_TRUE_COLOR;
    visual.bits_per_rgb_value = 8;
    visual.colormap_entries = 256;
    visual.red_mask = 0xff0000;
    visual.green_mask = 0xff00;
    visual.blue_mask = 0xff;

    // The body is the vendor padded to four bytes, then the formats, then the screen followed by
    // its depth and that depth's visual. "silent" is 6 bytes padded to 8, so the body is 8 + 8 +
    // 40 + 8 + 24 = 88 bytes.
    std::string body;
    body.append(vendor);
    body.resize(padded(body.size()), '\0');
    append(body, format);
    append(body, screen);
    append(body, depth);
    append(body, visual);

    xcb_setup_t setup{};
    setup.status = 1;   // success
    setup.protocol_major_version = 11;
    // (40 - 8 + 88) / 4 = 30 words.
    setup.length = std::uint16_t((sizeof setup - 8 + body.size()) / 4);   // words after the first 8 bytes
    setup.release_number = 1;
    setup.resource_id_base = 0x00200000;
    setup.resource_id_mask = 0x001fffff;
    setup.vendor_len = std::uint16_t(vendor.size());
    setup.maximum_request_length = 0xffff;
    setup.roots_len = 1;
    setup.pixmap_formats_len = 1;
    setup.image_byte_order = XCB_IMAGE_ORDER_LSB_FIRST;
    setup.bitmap_format_bit_order = XCB_IMAGE_ORDER_LSB_FIRST;
    setup.bitmap_format_scanline_unit = 32;
    setup.bitmap_format_scanline_pad = 32;
    // 8 to 255 is the widest keycode range X allows.
    setup.min_keycode = 8;
    setup.max_keycode = 255;

    std::string out;
    append(out, setup);
    return out + body;
}

} // namespace x11test
