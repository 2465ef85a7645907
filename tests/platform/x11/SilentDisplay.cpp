#include "SilentDisplay.h"

#include <xcb/xproto.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace x11test {

namespace {

// Reads exactly size bytes from a blocking socket; false at its end or on an error.
bool readAll(int fd, void* data, std::size_t size)
{
    auto* at = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = read(fd, at, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
        size -= std::size_t(n);
    }
    return true;
}

std::size_t padded(std::size_t size)
{
    return (size + 3) & ~std::size_t(3);
}

template <typename T> void append(std::string& out, const T& part)
{
    out.append(reinterpret_cast<const char*>(&part), sizeof part);
}

} // namespace

SilentDisplay::SilentDisplay(Answer answer) : answer_(answer)
{
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0)
        return;
    for (int n = 700; n < 800 && number_ == 0; ++n) {
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(n);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + 1, path.data(), path.size());   // an abstract name starts with a NUL
        if (bind(listener_, reinterpret_cast<const sockaddr*>(&address),
                 socklen_t(offsetof(sockaddr_un, sun_path) + 1 + path.size())) == 0)
            number_ = n;
    }
    if (number_ == 0 || listen(listener_, 8) != 0) {
        close(listener_);
        listener_ = -1;
        return;
    }
    server_ = std::thread([this] { serve(); });
}

SilentDisplay::~SilentDisplay()
{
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
    const std::string reply = setUpReply();
    while (!ending_) {
        pollfd wait{listener_, POLLIN, 0};
        if (poll(&wait, 1, 20) <= 0)
            continue;
        const int peer = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0)
            continue;
        peers_.push_back(peer);
        if (answer_ == Answer::nothing)
            continue;
        const timeval patience{5, 0};   // a client that sends no set-up does not hold this thread
        setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        // The client's set-up request: byte order, protocol version, then its authorisation's
        // name and data, each padded to four bytes.
        xcb_setup_request_t request{};
        if (!readAll(peer, &request, sizeof request))
            continue;
        std::string authorisation(padded(request.authorization_protocol_name_len) +
                                      padded(request.authorization_protocol_data_len),
                                  '\0');
        if (!readAll(peer, authorisation.data(), authorisation.size()))
            continue;
        if (write(peer, reply.data(), reply.size()) == ssize_t(reply.size()))
            ++answered_;
    }
}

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
    setup.min_keycode = 8;
    setup.max_keycode = 255;

    std::string out;
    append(out, setup);
    return out + body;
}

} // namespace x11test
