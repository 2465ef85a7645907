#include "CControl.h"

#include "Carbon.h"

namespace GUI {

// The system's double-click time, taken as milliseconds, but never below 250.
long defaultDoubleClickDelay()
{
    const long delay = long(GetDblTime());
    return delay < 250 ? 250 : delay;
}

} // namespace GUI
