#pragma once

namespace platform {
namespace objc {
class Object;
}
namespace headless {
struct PopUpCell;
struct Event;
class Pasteboard;
} // namespace headless
namespace draw {
struct Point;
}
} // namespace platform

// Where the frame's native view meets the frame's system window, the parent handle the host
// gave. Each program links one of two sources, chosen at link time: HeadlessSystemWindow.cpp,
// where the handle is a platform::headless::HostView (tests and tools), or X11SystemWindow.cpp,
// where it is the id of the host's X11 window (the shipped plug-in and the X11 tests).
// GUI thread only.
namespace GUI {

// Puts view into systemWindow; false when it cannot be shown there (no display, a failed
// window): the view is then left out and the frame gets no native view.
bool joinSystemWindow(platform::objc::Object* view, void* systemWindow);
// Takes view out of its system window again; nothing for a view that joined none.
void leaveSystemWindow(platform::objc::Object* view);
// The editor's idle: reads the window system's pending events into the views. Nothing where
// the events are injected by the caller.
void readSystemWindowEvents();
// Draws what the views need drawn and shows it in their windows. Nothing where the caller
// displays the views itself.
void presentSystemWindows();
// Runs a menu of the headless back-end (platform/headless/Menu.h) in cell over view, until a
// choice or a dismissal: the headless run of queued answers, or menu windows on the X server.
// True when an item was chosen (its action has been sent then).
// Starts a drag of the pasteboard's file out of view from event (a mouse event being handled),
// the drag image's top left at imageLocation in the view, sliding back when no one takes it:
// recorded on the headless back-end (platform::headless::fileDrags), an XDND drag on the X
// server that the events read later carry on. Either way the call returns at once.
void startSystemDrag(platform::objc::Object* view, platform::draw::Point imageLocation,
                     const platform::headless::Event& event, const platform::headless::Pasteboard& pasteboard);
bool runSystemPopUpMenu(platform::objc::Object* menu, const platform::headless::PopUpCell& cell,
                        const platform::objc::Object* view);

} // namespace GUI
