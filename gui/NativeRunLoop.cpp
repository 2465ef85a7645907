#include "NativeRunLoop.h"

#include "RunLoop.h"

namespace GUI {

void runNativeEventLoop()
{
    platform::runloop::RunLoop::current().pump();
}

} // namespace GUI
