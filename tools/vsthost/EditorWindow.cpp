/*
 * Opens an X connection through xcb, makes and maps a titled top-level window that offers
 * WM_DELETE_WINDOW, then waits up to five seconds for it to become viewable. After that,
 * `pumpEvents` polls the connection and notices a close request or a destroy. `windowImage` reads
 * any window's geometry and Z-pixmap pixels and copies them into an ImageSurface as opaque ARGB.
 * Every reply xcb returns is allocated with malloc and freed right after use, and the window and
 * connection live until the destructor.
 */
#include "EditorWindow.h"

#include "DrawTypes.h"
#include "ImageSurface.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

namespace rdx::vsthost {

namespace {

// With only_if_exists set to 0 the server creates the atom if needed; a failed request gives
// XCB_ATOM_NONE.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace

std::unique_ptr<platform::draw::ImageSurface> windowImage(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (!geometry)
        return nullptr;
    const int width = geometry->width;
    const int height = geometry->height;
    const int depth = geometry->depth;
    std::free(geometry);
    // Only these depths arrive as 4-byte pixels, which the copy below relies on.
    if (depth != 24 && depth != 32)
        return nullptr;
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, std::uint16_t(width), std::uint16_t(height),
                      ~0u),
        nullptr);
    if (!reply)
        return nullptr;
    std::unique_ptr<platform::draw::ImageSurface> surface;
    // Depths 24 and 32 come as 32-bit pixels 0x??RRGGBB in the server's (here little-endian)
    // byte order; the alpha byte of a depth-32 window is not what is seen, so it is set opaque.
    const std::uint8_t* data = xcb_get_image_data(reply);
    const int length = xcb_get_image_data_length(reply);
    // The row stride comes from the reply, so padded rows are handled; for example, 100x50 with
    // 20000 bytes gives a stride of 400. If the data is short or the surface cannot be made, the
    // answer is null.
    if (length >= width * height * 4 && (surface = platform::draw::ImageSurface::create(width, height))) {
        const int stride = length / height;
        std::vector<std::uint8_t> argb(std::size_t(width) * std::size_t(height) * 4);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = data + y * stride + x * 4;
                std::uint8_t* q = &argb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
                q[0] = 255;
                q[1] = p[2];
                q[2] = p[1];
                q[3] = p[0];
            }
        surface->writeArgb(argb.data(), std::ptrdiff_t(width) * 4, platform::draw::AlphaMode::straight);
    }
    std::free(reply);
    return surface;
}

EditorWindow::EditorWindow(const std::string& title, int width, int height)
{
    int screenNumber = 0;
    connection_ = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns a connection object even on failure, and it must still be disconnected.
    if (xcb_connection_has_error(connection_)) {
        xcb_disconnect(connection_);
        connection_ = nullptr;
        throw std::runtime_error("no X display to open the editor on");
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    // Advances to the screen that xcb_connect reported for the display.
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    xcb_screen_t* screen = screens.data;

    window_ = xcb_generate_id(connection_);
    // The values must follow the bit order of the mask, BACK_PIXEL before EVENT_MASK.
    // STRUCTURE_NOTIFY selects the DestroyNotify that `pumpEvents` watches for.
    const std::uint32_t values[] = {screen->black_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, std::uint16_t(width),
                      std::uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    // The title is set twice: WM_NAME as STRING and _NET_WM_NAME as UTF8_STRING.
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        std::uint32_t(title.size()), title.data());
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, internAtom(connection_, "_NET_WM_NAME"),
                        internAtom(connection_, "UTF8_STRING"), 8, std::uint32_t(title.size()), title.data());
    const xcb_atom_t protocols = internAtom(connection_, "WM_PROTOCOLS");
    deleteWindow_ = internAtom(connection_, "WM_DELETE_WINDOW");
    // Listing WM_DELETE_WINDOW makes the window manager send a client message to close the window,
    // instead of killing the connection.
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, protocols, XCB_ATOM_ATOM, 32, 1, &deleteWindow_);
    xcb_map_window(connection_, window_);
    xcb_flush(connection_);

    // A window manager may take a while to map it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Polls every 5 ms. When the five seconds run out, the constructor returns anyway and does not
    // throw.
    for (;;) {
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window_), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        if (viewable || std::chrono::steady_clock::now() > end)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

EditorWindow::~EditorWindow()
{
    if (!connection_)
        return;
    xcb_destroy_window(connection_, window_);
    xcb_disconnect(connection_);
}

bool EditorWindow::pumpEvents()
{
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        // The top bit marks events delivered through SendEvent, which is how the window manager's
        // close message arrives; masking it lets those match.
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if (message->format == 32 && message->data.data32[0] == deleteWindow_)
                closed_ = true;
        } else if (type == XCB_DESTROY_NOTIFY) {
            closed_ = true;
        }
        std::free(event);
    }
    // `closed_` never resets, so once the window is closed every later call answers false.
    return !closed_ && !xcb_connection_has_error(connection_);
}

std::unique_ptr<platform::draw::ImageSurface> EditorWindow::image()
{
    return windowImage(connection_, window_);
}

} // namespace rdx::vsthost
