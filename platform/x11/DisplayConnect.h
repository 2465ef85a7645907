#pragma once

#include <chrono>
#include <functional>

#include <xcb/xcb.h>

namespace platform {
namespace x11 {

// Connects to the display that DISPLAY names, as xcb_connect does (the local socket, abstract
// name first, or TCP port 6000 + display; the MIT-MAGIC-COOKIE-1 of the user's authority file),
// but gives up on a server that has not taken the connection within limit, or then has moved
// no byte of its set-up for limit (a slow link may take longer as long as bytes move): a server
// that takes the connection and never answers its set-up (a stuck display, a forwarded port
// with nothing behind it) would otherwise keep an alert, and with it a host's plug-in scan,
// waiting for ever. Gives up as well once dismissed() answers true (asked every
// LinkActivity::lookEvery on the calling thread; empty for never). Null when it gave up;
// otherwise xcb's connection, which may carry an error like xcb_connect's. *screen is the screen
// DISPLAY names. A display name of another form goes to xcb_connect as it is. Any thread.
xcb_connection_t* connectWithin(std::chrono::milliseconds limit, int* screen,
                                const std::function<bool()>& dismissed = {});

} // namespace x11
} // namespace platform
