#pragma once

#include "Box.h"

namespace platform {
namespace x11 {

class Connection;

// The monitor that holds the root point (x, y): RandR's monitors (version 1.5), the first of them
// when none holds it, else the whole screen. In root coordinates. The connection's thread.
Box monitorAt(Connection& connection, int x, int y);

} // namespace x11
} // namespace platform
