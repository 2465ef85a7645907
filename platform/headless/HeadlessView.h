#pragma once

#include "Event.h"

#include <vector>

namespace platform {
namespace draw {
class GraphicsContext;
class ImageSurface;
} // namespace draw
namespace objc {
class ClassRegistry;
class Object;
} // namespace objc

namespace headless {

class HostView;
class HostWindow;

// Native views on the headless back-end. A view is an instance of the run-time class "NSView"
// (or of a subclass the GUI layer generates) whose state lives in its instance variable
// "_headless": its frame inside the host's view, an image surface of the frame's size holding
// its pixels, the rectangles waiting to be drawn, the drag types it takes, its tracking areas,
// focus-ring type and autoresizing mask.
//
// The base class answers the messages of a plain view: "initWithFrame:" (Object*(Rect)) makes the
// state (nil, with the instance released, when the frame is larger than a surface can be);
// "isFlipped", "isOpaque", "acceptsFirstResponder" and "canBecomeKeyView" answer false,
// "becomeFirstResponder" true; "drawRect:" (void(Rect)) draws nothing; every mouse, wheel and
// key message (void(const Event*)) passes the event on to the next responder, the host's view;
// "performKeyEquivalent:" answers false; the drag messages answer no operation.
//
// display() draws the rectangles recorded since the last display, in the order they were
// recorded, through the view's "drawRect:" while the view's surface is the current graphics
// context. A new view and a resized one need display in their whole bounds. Coordinates grow
// downwards, in the view's bounds (its own top left is 0, 0). Main thread only.

// A view may also sit inside another view (a text field in its container): the parent holds a
// reference to it, dealloc lets go of what it still holds, and the view's frame is in the
// parent's coordinates, counted from the parent's bottom when the parent is not flipped. The
// base class answers "removeFromSuperview" (void()) as removeFromSuperview() does.
//
// Adds "NSView" and the other base classes the GUI layer derives from ("NSMenu" under the root,
// "NSTextField" under "NSView", TextField.h) to registry, unless "NSView" is there already.
void registerViewClasses(objc::ClassRegistry& registry);

// The view's place in its host view; (0, 0, 0, 0) for an instance that was never initialised.
Rect viewFrame(const objc::Object* view);
// A new size gets a new surface (the old pixels kept at the top left) and needs display.
void setViewFrame(objc::Object* view, Rect frame);
unsigned long autoresizingMask(const objc::Object* view);
void setAutoresizingMask(objc::Object* view, unsigned long mask);

// The host's view holding the view (which holds a reference to it), or null.
HostView* superview(const objc::Object* view);
// The window of the host's view holding the view or its outermost parent view; null for none.
HostWindow* window(const objc::Object* view);
void addSubview(HostView& host, objc::Object* view);
// Takes view out of a host's view or a parent view first.
void addSubview(objc::Object* parent, objc::Object* view);
// The view holding view; null for a view in a host's view or in none.
objc::Object* parentView(const objc::Object* view);
const std::vector<objc::Object*>& subviews(const objc::Object* view);
// Out of its host's view or parent view, which lets go of its reference. The view and the views
// inside it stop being their window's first responder.
void removeFromSuperview(objc::Object* view);
// A point in the window into the view's coordinates.
Point convertFromWindow(const objc::Object* view, Point inWindow);

void setNeedsDisplayInRect(objc::Object* view, Rect rect);
const std::vector<Rect>& rectsNeedingDisplay(const objc::Object* view);
// What the last display() drew (each rectangle clipped to the bounds).
const std::vector<Rect>& lastDisplayedRects(const objc::Object* view);
void display(objc::Object* view);
// Copies the pixels of rect to rect moved by delta (whole pixels; clipped to the bounds). The
// strips left behind keep their old pixels until they are drawn again.
void scrollRect(objc::Object* view, Rect rect, Point delta);
// The view's pixels; null for a view without a surface.
const draw::ImageSurface* surface(const objc::Object* view);
// Where the view's pixels changed since the last call (what display() drew, where scrollRect
// moved pixels to, the whole of a resized view), and the list starts over: what a windowing
// layer showing the surface must copy out.
std::vector<Rect> takeChangedRects(objc::Object* view);

// Inside "drawRect:" during display(): the graphics context on the view's surface and the
// rectangles being drawn. Null and empty at any other time.
draw::GraphicsContext* currentGraphicsContext();
const std::vector<Rect>& rectsBeingDrawn();

void registerForDraggedTypes(objc::Object* view, std::vector<PasteboardType> types);
const std::vector<PasteboardType>& registeredDraggedTypes(const objc::Object* view);

struct TrackingArea {
    Rect rect;
    unsigned long options = 0;
    const objc::Object* owner = nullptr;
};
void addTrackingArea(objc::Object* view, const TrackingArea& area);
const std::vector<TrackingArea>& trackingAreas(const objc::Object* view);

enum FocusRingType { focusRingDefault = 0, focusRingNone = 1, focusRingExterior = 2 };
void setFocusRingType(objc::Object* view, int type);
int focusRingType(const objc::Object* view);

// What the base class's event methods do: the host's view logs the event.
void passToNextResponder(objc::Object* view, const char* selector, const Event& event);

} // namespace headless
} // namespace platform
