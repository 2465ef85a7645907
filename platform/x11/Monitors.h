#pragma once

#include "Box.h"

namespace platform {
namespace x11 {

class Connection;

// The monitor that holds root point (x, y), in root coordinates: RandR's monitors (version 1.5),
// the first one when none holds the point, else the whole screen. GUI thread.
Box monitorAt(Connection& connection, int x, int y);

} // namespace x11
} // namespace platform
