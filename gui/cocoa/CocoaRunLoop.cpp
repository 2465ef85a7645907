// The run loop's turn in the native layer (NativeRunLoop.h): the system window's events first,
// then the timers; the views shown after the frame has drawn.
#include "NativeRunLoop.h"
#include "SystemWindow.h"

#include "RunLoop.h"

namespace GUI {

void runNativeEventLoop()
{
    readSystemWindowEvents();
    platform::runloop::RunLoop::current().pump();
}

void presentNativeViews()
{
    presentSystemWindows();
}

} // namespace GUI
