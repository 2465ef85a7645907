#pragma once

#include <chrono>

#include <xcb/xcb.h>

namespace platform {
namespace x11 {

// Connects to the display that DISPLAY names, as xcb_connect does (the local socket, abstract
// name first, or TCP port 6000 + display; the MIT-MAGIC-COOKIE-1 of the user's authority file),
// but gives up once limit has passed: a server that takes the connection and never answers its
// set-up (a stuck display, a forwarded port with nothing behind it) would otherwise keep an
// alert, and with it a host's plug-in scan, waiting for ever. Null after the time limit;
// otherwise xcb's connection, which may carry an error like xcb_connect's. *screen is the screen
// DISPLAY names. A display name of another form goes to xcb_connect as it is. Any thread.
xcb_connection_t* connectWithin(std::chrono::milliseconds limit, int* screen);

} // namespace x11
} // namespace platform
