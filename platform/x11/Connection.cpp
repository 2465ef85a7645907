/*
 * Opens and holds the plug-in's xcb connection and the helpers built on it, and routes its events.
 * open checks DISPLAY, connects within answerLimit, picks the screen the display name asked for,
 * then builds keyboard, cursors and selections under a ServerWait; a connection that broke
 * meanwhile is dropped. Events that waitForEvent reads but does not want wait in keptBack_, and
 * nextEvent hands them out before new ones, so a wait never loses or reorders them.
 */
#include "Connection.h"

#include "Cursors.h"
#include "DisplayConnect.h"
#include "Keyboard.h"
#include "Selections.h"
#include "ServerWait.h"

#include <cairo.h>
#include <xcb/xcb.h>

#include <poll.h>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace platform {
namespace x11 {

std::unique_ptr<Connection> Connection::open(std::function<bool()> dismissed)
{
    // Without a display name xcb would report the failure on the connection object; asking
    // first keeps a process with no display from trying at all.
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return nullptr;
    int screenNumber = 0;
    xcb_connection_t* connection = connectWithin(answerLimit, &screenNumber, dismissed);
    if (!connection)
        return nullptr;
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // screenNumber counts roots from 0; a display naming a screen past the last leaves rem at 0
    // and the open fails, e.g. ":0.2" on a server with two roots.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(connection);
        return nullptr;
    }
    std::unique_ptr<Connection> made(new Connection(connection, screens.data, std::move(dismissed)));
    if (made->broken())
        return nullptr;   // the server stalled, or a dismissal came, in the keyboard's map or the cursors
    return made;
}

Connection::Connection(xcb_connection_t* connection, xcb_screen_t* screen, std::function<bool()> dismissed)
    : connection_(connection), screen_(screen), dismissed_(std::move(dismissed))
{
    // Making the keyboard, cursors and selections sends requests and may wait for answers; the
    // ServerWait bounds those waits by answerLimit and dismissed.
    const ServerWait wait(connection_, answerLimit, dismissed_);
    keyboard_ = std::make_unique<Keyboard>(connection);
    cursors_ = std::make_unique<Cursors>(connection, screen);
    selections_ = std::make_unique<Selections>(*this);
}

Connection::~Connection()
{
    // Events kept back and never fetched belong to the connection, so they are freed here.
    for (xcb_generic_event_t* event : keptBack_)
        std::free(event);
    {
        const ServerWait wait(connection_, answerLimit, dismissed_);
        // The helpers go in the reverse of their making, still under a bounded wait, and cairo's
        // device is finished before xcb_disconnect, as noteCairoDevice requires.
        selections_.reset();
        cursors_.reset();
        keyboard_.reset();
        if (cairoDevice_) {
            cairo_device_finish(cairoDevice_);
            cairo_device_destroy(cairoDevice_);
        }
    }
    xcb_disconnect(connection_);
}

bool Connection::broken() const
{
    return xcb_connection_has_error(connection_) != 0;
}

xcb_visualtype_t* Connection::visualType(std::uint32_t visualId) const
{
    for (xcb_depth_iterator_t depths = xcb_screen_allowed_depths_iterator(screen_); depths.rem; xcb_depth_next(&depths))
        for (xcb_visualtype_iterator_t visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals))
            if (visuals.data->visual_id == visualId)
                return visuals.data;
    return nullptr;
}

xcb_generic_event_t* Connection::nextEvent()
{
    if (!keptBack_.empty()) {
        xcb_generic_event_t* event = keptBack_.front();
        keptBack_.pop_front();
        return event;
    }
    return xcb_poll_for_event(connection_);
}

xcb_generic_event_t* Connection::waitForEvent(const std::function<bool(const xcb_generic_event_t*)>& matches,
                                              std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    xcb_flush(connection_);
    while (!broken()) {
        // Every event read while waiting is the one asked for, a selection request the request
        // server takes (freed here), or appended to keptBack_ in arrival order. The mask drops the
        // bit that marks events sent by another client, so such requests are served too.
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            if (matches(event))
                return event;
            if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST && server_ && server_(event)) {
                std::free(event);
                continue;
            }
            keptBack_.push_back(event);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
        // left is truncated to whole milliseconds; the extra one keeps poll from waking just
        // before the deadline and looping once more.
        poll(&fd, 1, int(left.count()) + 1);
    }
    return nullptr;
}

std::uint32_t Connection::atom(const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const std::uint32_t atom = reply ? reply->atom : 0;
    std::free(reply);
    return atom;
}

void Connection::noteCairoDevice(cairo_device_t* device)
{
    // Only the first device is referenced; later calls, and null, change nothing.
    if (device && !cairoDevice_)
        cairoDevice_ = cairo_device_reference(device);
}

} // namespace x11
} // namespace platform
