/*
 * Mirrors the headless tooltip windows as X windows. update() drops entries whose source is gone
 * and unmaps those that are off screen or have no image. It then creates a window for each new
 * source, and places and paints every one still shown. Each Shown entry pairs a source with its X
 * window, its cairo surface and the last frame, alpha and mapping sent, so place() sends requests
 * only for what changed. Placement goes through placed(), which picks the monitor and applies
 * placeTooltip.
 */
#include "TooltipWindows.h"

#include "Connection.h"
#include "Monitors.h"
#include "WindowPicture.h"

#include "ImageSurface.h"
#include "TooltipWindow.h"

#include <cairo-xcb.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>

namespace platform {
namespace x11 {

// Take a monitor at 0,0 of 1920x1080 and a tip 200x40 at 1800,1060, with its subject at y 1030 and
// 20 high. x becomes min(1800, 1720) = 1720. The tip's bottom, 1100, passes 1080, so y = 1030 -
// (1060 - 1050) - 40 = 980, which keeps the 10-pixel gap, now above the subject.
Box placeTooltip(const Box& tip, const Box& subject, const Box& monitor)
{
    Box placed = tip;
    // A tip wider than the monitor ends up at the monitor's left edge, since the max is applied
    // last.
    placed.x = std::max(monitor.x, std::min(tip.x, monitor.right() - tip.width));
    if (tip.bottom() > monitor.bottom()) {
        if (subject.height > 0)
            placed.y = subject.y - std::max(0, tip.y - subject.bottom()) - tip.height;
        else
            placed.y = monitor.bottom() - tip.height;
    }
    // This clamp also applies after moving above the subject, so a tall tip may cover the subject
    // rather than leave the monitor.
    placed.y = std::max(monitor.y, placed.y);
    return placed;
}

namespace {

// Position rounded to the nearest pixel, size rounded up with at least 1: Rect{5.6, 0, 10.4, 20.2}
// gives Box{6, 0, 11, 21}.
Box boxOf(const headless::Rect& r)
{
    return Box{int(std::lround(r.x)), int(std::lround(r.y)), std::max(1, int(std::ceil(r.width))),
               std::max(1, int(std::ceil(r.height)))};
}

} // namespace

TooltipWindows::TooltipWindows(Connection& connection) : connection_(connection)
{
    // Looked up once; place() sets it on each window whose alpha changes.
    opacityAtom_ = connection_.atom("_NET_WM_WINDOW_OPACITY");
}

TooltipWindows::~TooltipWindows()
{
    for (Shown& shown : windows_)
        destroy(shown);
}

// Unmapped entries keep their window but are not listed.
std::vector<std::uint32_t> TooltipWindows::shown() const
{
    std::vector<std::uint32_t> out;
    for (const Shown& shown : windows_)
        if (shown.mapped)
            out.push_back(shown.window);
    return out;
}

void TooltipWindows::update()
{
    if (connection_.broken())
        return;
    const std::vector<headless::TooltipWindow*>& sources = headless::tooltipWindows();
    // Windows whose tooltip window has gone.
    for (auto it = windows_.begin(); it != windows_.end();) {
        // destroy runs before the erase so the window goes with its entry; erase's returned
        // iterator keeps the loop valid.
        if (std::find(sources.begin(), sources.end(), it->source) == sources.end()) {
            destroy(*it);
            it = windows_.erase(it);
        } else {
            ++it;
        }
    }
    for (const headless::TooltipWindow* source : sources) {
        auto found = std::find_if(windows_.begin(), windows_.end(), [source](const Shown& s) { return s.source == source; });
        // The entry is kept while off screen, so it can be mapped again without being created
        // anew.
        if (!source->isOnScreen() || !source->image()) {
            if (found != windows_.end() && found->mapped) {
                xcb_unmap_window(connection_.xcb(), found->window);
                found->mapped = false;
            }
            continue;
        }
        if (found == windows_.end()) {
            // push_back may reallocate, so the new entry is reached through end() - 1.
            windows_.push_back(Shown{});
            found = windows_.end() - 1;
            found->source = source;
            create(*found);
        }
        place(*found);
        paint(*found);
    }
    // One flush covers every request of the pass.
    xcb_flush(connection_.xcb());
}

void TooltipWindows::create(Shown& shown)
{
    xcb_connection_t* c = connection_.xcb();
    xcb_screen_t* screen = connection_.screen();
    // requested is set here so the first place() sees no change and does not configure the window
    // again; the window is already created at the placed box.
    shown.requested = boxOf(shown.source->frame());
    const Box at = placed(*shown.source);
    shown.x = at.x;
    shown.y = at.y;
    shown.width = at.width;
    shown.height = at.height;
    shown.window = xcb_generate_id(c);
    // Values follow the mask bits: no background, override-redirect on so no window manager
    // reparents or moves it, and exposure events.
    const std::uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 1, XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, shown.window, screen->root, std::int16_t(shown.x), std::int16_t(shown.y),
                      std::uint16_t(shown.width), std::uint16_t(shown.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    const std::uint32_t type = connection_.atom("_NET_WM_WINDOW_TYPE");
    const std::uint32_t tooltip = connection_.atom("_NET_WM_WINDOW_TYPE_TOOLTIP");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, shown.window, type, XCB_ATOM_ATOM, 32, 1, &tooltip);
    // No input: the pointer goes through to what lies under the tooltip.
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, shown.window, 0, 0, 0,
                         nullptr);
    shown.target = cairo_xcb_surface_create(c, shown.window, connection_.visualType(screen->root_visual), shown.width,
                                            shown.height);
    connection_.noteCairoDevice(cairo_surface_get_device(shown.target));
}

void TooltipWindows::place(Shown& shown)
{
    xcb_connection_t* c = connection_.xcb();
    // The monitor is asked only when the tooltip moves.
    const Box requested = boxOf(shown.source->frame());
    // The rounded frames are compared, so sub-pixel moves of the source send no request.
    if (requested.x != shown.requested.x || requested.y != shown.requested.y ||
        requested.width != shown.requested.width || requested.height != shown.requested.height) {
        shown.requested = requested;
        const Box at = placed(*shown.source);
        shown.x = at.x;
        shown.y = at.y;
        shown.width = at.width;
        shown.height = at.height;
        const std::uint32_t values[] = {std::uint32_t(at.x), std::uint32_t(at.y), std::uint32_t(at.width),
                                        std::uint32_t(at.height)};
        xcb_configure_window(c, shown.window,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             values);
        cairo_xcb_surface_set_size(shown.target, at.width, at.height);
    }
    // alpha starts at -1 in Shown, so the first call always sets the property.
    const double alpha = std::clamp(shown.source->alphaValue(), 0.0, 1.0);
    if (alpha != shown.alpha) {
        shown.alpha = alpha;
        // Opacity over the property's full 32-bit range: alpha 0.5 gives 2147483648.
        const std::uint32_t opacity = std::uint32_t(std::lround(alpha * 4294967295.0));
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, shown.window, opacityAtom_, XCB_ATOM_CARDINAL, 32, 1, &opacity);
    }
    if (!shown.mapped) {
        xcb_map_window(c, shown.window);
        // Mapping comes with a raise above the siblings, so a new or reshown tip lies over other
        // windows.
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c, shown.window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        shown.mapped = true;
    }
}

Box TooltipWindows::placed(const headless::TooltipWindow& source)
{
    const Box tip = boxOf(source.frame());
    const headless::Rect subject = source.subjectFrame();
    // A subject with no area counts as unknown: an empty Box whose height of 0 makes placeTooltip
    // drop the tip onto the monitor's bottom edge.
    const Box about = subject.width > 0 && subject.height > 0 ? boxOf(subject) : Box{};
    // The monitor under the subject's centre, or, with no subject, the one under the middle of the
    // tip's top edge.
    const Box monitor =
        monitorAt(connection_, about.height > 0 ? about.x + about.width / 2 : tip.x + tip.width / 2,
                  about.height > 0 ? about.y + about.height / 2 : tip.y);
    return placeTooltip(tip, about, monitor);
}

void TooltipWindows::paint(Shown& shown)
{
    // Every update repaints every shown tip, changed or not.
    const draw::ImageSurface* image = shown.source->image();
    if (image)
        showPicture(shown.target, *image);
}

void TooltipWindows::destroy(Shown& shown)
{
    finishSurface(shown.target);
    if (shown.window && !connection_.broken())
        xcb_destroy_window(connection_.xcb(), shown.window);
    // Zeroing window and mapped lets a later destroy of the same entry skip the X request.
    shown.window = 0;
    shown.mapped = false;
}

} // namespace x11
} // namespace platform
