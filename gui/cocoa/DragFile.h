#pragma once

namespace GUI {

// Starts a drag of the file at path (UTF-8) out of nsView, the frame's native view
// (CFrame::getNativeView). Call it while a mouse event is being handled (from a view's
// mouse-moved handler while the button is down): the drag starts at that event's location. On
// the headless back-end the drag is recorded (platform::headless::fileDrags) and has ended when
// the call returns; outside event handling, or with a null view or path, nothing starts. The
// file need not exist. Main thread only.
void DragFile(void* nsView, const char* path);

} // namespace GUI
