#pragma once

// Turning the GUI thread's run loop inside a host, where nothing else turns it: the editor's
// idle calls this before the frame redraws, and modal loops (menus) call it while they wait.
// GUI thread only.
namespace GUI {

// Fires the due timers of the calling thread's run loop.
void runNativeEventLoop();

} // namespace GUI
