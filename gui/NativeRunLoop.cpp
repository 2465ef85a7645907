#include "NativeRunLoop.h"

#include "RunLoop.h"

// A build without a windowing layer: timers only, nothing to read or show.
namespace GUI {

void runNativeEventLoop()
{
    platform::runloop::RunLoop::current().pump();
}

void presentNativeViews() {}

} // namespace GUI
