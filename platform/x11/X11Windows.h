#pragma once

#include "DrawTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {
namespace objc {
class Object;
}
namespace headless {
class HostWindow;
}

// Headless native views shown in X11 windows of the host (ViewWindow.h), and the back-end's
// tooltip windows (TooltipWindows.h), on one connection of the plug-in's own that the first
// view opens and the last one closes. Nothing here runs until a view joins: loading and
// scanning the plug-in never touch the display. There is no thread: the editor's idle reads the
// events before it pumps the run loop and presents the views after the frame has drawn
// (gui/NativeRunLoop.h); modal loops read the events too. GUI thread only.
namespace x11 {

struct MenuModel;
struct MenuRequest;

// Shows view in a child of the X window parent; false when there is no display, the parent is
// no window of it, or the child cannot be made.
bool attachView(objc::Object* view, std::uint32_t parent);
// Takes view out of its window and destroys the window; the last one closes the connection.
void detachView(objc::Object* view);

// A window of its own for a host to reparent into one of the host's windows (an Audio Unit's
// editor view): width x height, under the root, unmapped (the host maps it where it put it), with
// the screen's visual. It counts as a
// view window (the connection stays open while it exists). 0 when there is no display or the
// window cannot be made. Destroying it is the plug-in's, never the host's.
std::uint32_t createHostedWindow(int width, int height);
void resizeHostedWindow(std::uint32_t window, int width, int height);
// Destroys a window of createHostedWindow; the last window closes the connection.
void destroyHostedWindow(std::uint32_t window);

// Reads the pending X events and sends them to the views; X errors are dropped. Once the server
// breaks the connection the views stand still (their frames go on without a window).
void readEvents();
// Displays every view and shows what changed in its window.
void presentViews();

// Runs model as a menu on the connection (MenuSession.h) until a choice or a dismissal and
// answers the path to the chosen entry (empty: none). Meanwhile the views' windows get their
// Expose and other non-input events, the run loop's timers fire and the views are shown. Empty
// at once without a connection.
std::vector<int> runMenu(const MenuModel& model, const MenuRequest& request);
// Starts dragging the file at path (UTF-8) out of view to other clients (FileDrag.h) from where
// the pointer is, the drag icon's top left at (iconDx, iconDy) from the pointer, and returns:
// the events read later carry the drag on. A drag still under way is cancelled first. False
// when view is not shown or the pointer cannot be grabbed.
bool startFileDrag(const objc::Object* view, const std::string& path, int iconDx, int iconDy);
// Whether a drag started here is still under way (its drop not yet finished).
bool fileDragActive();

// The X window of the host that a view's host window stands for; 0 for none of ours.
std::uint32_t hostWindowOf(const headless::HostWindow* window);
// For modal waits: reads the pending events, answers Expose (input to the views is dropped, as
// a modal dialog holds it), fires the run loop's due timers and shows the views.
void repaintViews();

// The root coordinates of view's top left; false when it is not shown.
bool screenOrigin(const objc::Object* view, draw::Point& origin);

// For tests and tools: whether the connection is open, how many views are shown, a view's
// window id (0 for none), and the connection's file descriptor for waiting (-1 when closed).
bool isConnected();
std::size_t viewCount();
std::uint32_t windowOf(const objc::Object* view);
// The tooltip windows mapped now.
std::vector<std::uint32_t> tooltipWindows();
int connectionFd();

} // namespace x11
} // namespace platform
