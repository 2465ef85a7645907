#pragma once

// The Carbon side of a frame: the user-pane view it lives in inside the host's window and what
// the frame keeps beside it. The frame's native view (CFrame::getNativeView) is this record.
// Main thread only.

#include "Carbon.h"

namespace GUI {

class CDrawContext;
class CFrame;

struct CarbonFrame {
    CFrame* frame = nullptr;
    WindowRef window = nullptr;
    ControlRef view = nullptr;
    EventHandlerRef viewHandler = nullptr;
    EventHandlerRef windowTextHandler = nullptr;
    EventHandlerRef windowMouseHandler = nullptr;
    CDrawContext* currentDrawContext = nullptr;   // the context drawing into the frame now
    int32_t scrollX = 0;
    int32_t scrollY = 0;
    bool keyboardFocus = false;
};

// The record of a frame, null without one.
CarbonFrame* carbonFrameOf(const CFrame* frame);
bool isCompositingWindow(WindowRef window);

// Process-wide: the system version read by the frames (Gestalt 'sysv') and whether focus events
// are answered.
extern int32_t gCarbonSystemVersion;
extern bool gCarbonKeyboardFocusEnabled;

} // namespace GUI
