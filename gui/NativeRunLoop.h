#pragma once

// Turning the GUI thread's run loop inside a host, where nothing else turns it: the editor's
// idle calls runNativeEventLoop before the frame redraws and presentNativeViews after, and modal
// loops (menus) call runNativeEventLoop while they wait. Each build links one definition: the
// native layer's (which also reads its window system's events and shows the redrawn views),
// else NativeRunLoop.cpp (timers only). GUI thread only.
namespace GUI {

// Reads pending window-system events into the views, then fires the due timers of the calling
// thread's run loop.
void runNativeEventLoop();
// Shows what the views drew in their windows.
void presentNativeViews();

} // namespace GUI
