/*
 * Finds the screen rectangle of the monitor under a root point by asking RandR (1.5 or later) for
 * its active monitors. When the extension is missing or too old, or gives no reply, the whole root
 * window is used instead. Among monitors of positive size, the one that contains the point wins;
 * if none does, the first one listed is used.
 */
#include "Monitors.h"

#include "Connection.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace platform {
namespace x11 {

namespace {

Box rootBox(Connection& connection)
{
    const xcb_screen_t* s = connection.screen();
    return Box{0, 0, s->width_in_pixels, s->height_in_pixels};
}

} // namespace

Box monitorAt(Connection& connection, int x, int y)
{
    xcb_connection_t* c = connection.xcb();
    const Box screen = rootBox(connection);
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    if (!randr || !randr->present)
        return screen;
    xcb_randr_query_version_reply_t* version =
        xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr);
    // Any major version above 1 counts, whatever its minor; 1.4 or below cannot list monitors.
    const bool monitors = version && (version->major_version > 1 || version->minor_version >= 5);
    std::free(version);
    if (!monitors)
        return screen;
    xcb_randr_get_monitors_reply_t* reply =
        xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, connection.screen()->root, 1), nullptr);
    if (!reply)
        return screen;
    Box found = screen;
    bool first = true;
    // first goes false only after a monitor of positive size. Example: A(0,0,1920,1080),
    // B(1920,0,1280,1024) and point (2000,10): A is taken as the first, then B contains the point,
    // replaces it and ends the loop. With no sized monitor at all, the screen stays.
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply); it.rem; xcb_randr_monitor_info_next(&it)) {
        const Box m{it.data->x, it.data->y, it.data->width, it.data->height};
        if (m.width <= 0 || m.height <= 0)
            continue;
        if (first || m.contains(x, y))
            found = m;
        if (m.contains(x, y))
            break;
        first = false;
    }
    std::free(reply);
    return found;
}

} // namespace x11
} // namespace platform
