#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include <xcb/xcb.h>

struct _cairo_device;

namespace platform {
namespace x11 {

class Cursors;
class Keyboard;
class Selections;

// The plug-in's own connection to the X server: never Xlib's, whose error handler is process
// wide and ends the process. Made with the first view window and closed with the last; X
// errors arrive as events and are dropped, and a connection the server broke only stops the
// windows (broken()), never the process. GUI thread only.
class Connection {
public:
    // How long the server may leave a new connection, or a wait on it (ServerWait), without
    // moving a byte before it counts as unreachable.
    static constexpr std::chrono::milliseconds answerLimit{5000};

    // Null when no display can be reached (no DISPLAY, a refused connection, a server that has
    // been silent for answerLimit, in the set-up or in the requests that follow it) or when
    // dismissed() answered true meanwhile. dismissed (empty for never) also ends the waits of
    // the connection's end: it is asked on other threads too (ServerWait).
    static std::unique_ptr<Connection> open(std::function<bool()> dismissed = {});
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    xcb_connection_t* xcb() const { return connection_; }
    xcb_screen_t* screen() const { return screen_; }
    // True once the connection is lost: nothing more is sent on it.
    bool broken() const;

    // The description of a visual of any screen depth; null for an unknown id.
    xcb_visualtype_t* visualType(std::uint32_t visualId) const;

    Keyboard& keyboard() { return *keyboard_; }
    Cursors& cursors() { return *cursors_; }
    Selections& selections() { return *selections_; }

    // The next event (the caller frees it): one kept back during a wait first, else one the
    // server sent; null when none is waiting.
    xcb_generic_event_t* nextEvent();
    // Waits at most timeout for an event that matches (the caller frees it); the others read
    // meanwhile go to the server of requests when it takes them (selection requests of our own
    // windows, which a wait for our own selection needs answered), else they are kept, in
    // order, for nextEvent. Null when none came or the connection broke.
    xcb_generic_event_t* waitForEvent(const std::function<bool(const xcb_generic_event_t*)>& matches,
                                      std::chrono::milliseconds timeout);

    // What answers requests while a wait runs: true when it took the event.
    void setRequestServer(std::function<bool(const xcb_generic_event_t*)> server) { server_ = std::move(server); }

    // The atom of name (made when missing); 0 on failure.
    std::uint32_t atom(const char* name);

    // Remembers cairo's device for this connection, which must be finished before the
    // connection is closed.
    void noteCairoDevice(_cairo_device* device);

private:
    Connection(xcb_connection_t* connection, xcb_screen_t* screen, std::function<bool()> dismissed);

    xcb_connection_t* connection_;
    xcb_screen_t* screen_;
    std::unique_ptr<Keyboard> keyboard_;
    std::unique_ptr<Cursors> cursors_;
    std::unique_ptr<Selections> selections_;
    _cairo_device* cairoDevice_ = nullptr;
    std::deque<xcb_generic_event_t*> keptBack_;
    std::function<bool(const xcb_generic_event_t*)> server_;
    std::function<bool()> dismissed_;
};

} // namespace x11
} // namespace platform
