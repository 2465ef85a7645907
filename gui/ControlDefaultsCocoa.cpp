#include "CControl.h"

namespace GUI {

long defaultDoubleClickDelay()
{
    return 500;
}

} // namespace GUI
