/*
 * Gives the generated view class that hosts a CFrame its behaviour. It provides an initialiser
 * that stores the frame in "_guiframe" and registers for drags and tracking, yes-answers for
 * flipping and focus, an opacity answer, and drawing, mouse, wheel, key and drag handlers. The
 * handlers turn headless events into calls on that frame; each finds the frame through guiFrameOf
 * and does nothing, or answers the default, without one. Drags share the global gDragContainer,
 * created on entry and released on exit or drop. The dealloc also deletes a "_private" menu
 * record, so the menu class uses it too.
 */
#include "CocoaView.h"

#include "CocoaConversions.h"
#include "CocoaDragContainer.h"
#include "CocoaEvents.h"
#include "SystemWindow.h"

#include "CBitmap.h"
#include "CDrawContext.h"
#include "CFrame.h"

#include "ClassRegistry.h"
#include "EventInjection.h"
#include "HeadlessView.h"
#include "HostView.h"
#include "Message.h"

#include <cstring>

namespace GUI {

// The container of the drag in progress, shared by every view; at most one exists at a time.
CocoaDragContainer* gDragContainer = nullptr;

namespace {

using platform::headless::DraggingInfo;
using platform::headless::Event;
using platform::headless::HostWindow;
using platform::objc::Object;
using platform::objc::Selector;
using platform::objc::sendSuper;

// NSDragOperationGeneric.
constexpr unsigned long dragOperationGeneric = 4;
// Tracking options: entered and exited, moved, active in the active application, in the
// visible rectangle.
constexpr unsigned long trackingOptions = 0x243;

// Starts dispatch at the superclass of the object's own class, so the handlers can reach the
// inherited behaviour.
platform::objc::Super superOf(Object* self)
{
    return {self, self->getClass()->superclass()};
}

// A point in the window, as the view sees it.
CPoint viewPoint(Object* self, platform::headless::Point inWindow)
{
    return pointFromNSPoint(platform::headless::convertFromWindow(self, inWindow));
}

// Where the pointer is now, outside the event stream, as the view sees it.
CPoint pointerInView(Object* self)
{
    const HostWindow* window = platform::headless::window(self);
    return window ? viewPoint(self, window->mouseLocationOutsideOfEventStream()) : CPoint();
}

// Buttons and modifiers are combined into the one mask that the frame's mouse calls take.
long mouseButtons(const Event& event)
{
    return buttonsFromEvent(event) | modifiersFromEvent(event);
}

// The global is cleared before the container is forgotten, so it never points at a released
// container.
void releaseDragContainer()
{
    if (CocoaDragContainer* container = gDragContainer) {
        gDragContainer = nullptr;
        container->forget();
    }
}

// Initialisation, answers, drawing --------------------------------------------------------

Object* GUI_NSView_Init(Object* self, const Selector&, CFrame* frame, const CRect* size)
{
    // A null size gives a default CRect.
    const CRect rect = size ? *size : CRect();
    self = sendSuper<Object*(platform::headless::Rect)>(superOf(self), "initWithFrame:", nsRectFromCRect(rect));
    if (!self)
        return nullptr;
    // Joins the frame's system window when there is one; on failure the view is released and null
    // returned.
    if (void* parent = frame ? frame->getSystemWindow() : nullptr) {
        if (!joinSystemWindow(self, parent)) {
            self->release();
            return nullptr;
        }
    }
    // Stored after the superclass's init, which replaces self, so guiFrameOf finds the frame in
    // every handler.
    self->setIvar(self->getClass()->getInstanceVariable("_guiframe"), frame);
    platform::headless::registerForDraggedTypes(
        self, {platform::headless::PasteboardType::string, platform::headless::PasteboardType::fileNames});
    // The tracking area covers the view's frame at initialisation, with the options in
    // trackingOptions.
    platform::headless::addTrackingArea(self, {platform::headless::viewFrame(self), trackingOptions, self});
    platform::headless::setFocusRingType(self, platform::headless::focusRingNone);
    return self;
}

bool GUI_NSView_yes(Object*, const Selector&)
{
    return true;
}

// A view with no frame answers opaque. A transparent frame is never opaque. A background bitmap
// decides by whether it has alpha. Otherwise the view is opaque only when the background colour's
// alpha is 255.
bool GUI_NSView_isOpaque(Object* self, const Selector&)
{
    CFrame* frame = guiFrameOf(self);
    if (!frame)
        return true;
    if (frame->getTransparency())
        return false;
    if (const CBitmap* background = frame->getBackground())
        return background->isWithoutAlpha();
    return frame->getBackgroundColor().alpha == 255;
}

void GUI_NSView_drawRect(Object* self, const Selector&, platform::headless::Rect)
{
    CFrame* frame = guiFrameOf(self);
    if (!frame)
        return;
    // On the stack: the frame remembers and forgets it around each rectangle.
    CDrawContext context(frame, platform::headless::currentGraphicsContext(), nullptr);
    // Each rectangle being drawn gets its own drawRect call with the same context.
    for (const platform::headless::Rect& r : platform::headless::rectsBeingDrawn())
        frame->drawRect(&context, rectFromNSRect(r));
}

// Mouse -----------------------------------------------------------------------------------

bool GUI_NSView_onMouseDown(Object* self, const Selector&, const Event* event)
{
    CFrame* frame = guiFrameOf(self);
    if (!frame || !event)
        return false;
    // A click makes the view first responder, so later key events reach keyDown:.
    if (HostWindow* window = platform::headless::window(self))
        window->makeFirstResponder(self);
    long buttons = mouseButtons(*event);
    // Any click count of 2 or more adds kClickDouble; a triple click is flagged the same as a
    // double.
    if (event->clickCount >= 2)
        buttons |= kClickDouble;
    CPoint where = viewPoint(self, event->locationInWindow);
    return frame->onMouseDown(where, buttons) == kMouseHandled;
}

bool GUI_NSView_onMouseUp(Object* self, const Selector&, const Event* event)
{
    CFrame* frame = guiFrameOf(self);
    if (!frame || !event)
        return false;
    CPoint where = viewPoint(self, event->locationInWindow);
    return frame->onMouseUp(where, mouseButtons(*event)) == kMouseHandled;
}

bool GUI_NSView_onMouseMoved(Object* self, const Selector&, const Event* event)
{
    CFrame* frame = guiFrameOf(self);
    if (!frame || !event)
        return false;
    CPoint where = viewPoint(self, event->locationInWindow);
    return frame->onMouseMoved(where, mouseButtons(*event)) == kMouseHandled;
}

bool endsWith(const Selector& selector, const char* tail)
{
    const std::size_t n = std::strlen(tail);
    return selector.size() >= n && selector.compare(selector.size() - n, n, tail) == 0;
}

// "mouseDown:", "rightMouseUp:", "otherMouseDragged:" ...: the handler for the kind of event;
// what it does not take goes on to the superclass's method of the same selector.
void GUI_NSView_mouseEvent(Object* self, const Selector& selector, const Event* event)
{
    // "rightMouseDown:" ends with "Down:" and "otherMouseUp:" with "Up:". Any other installed
    // selector, such as "mouseDragged:", goes to onMouseMoved:.
    const char* handler = endsWith(selector, "Down:") ? "onMouseDown:"
                          : endsWith(selector, "Up:") ? "onMouseUp:"
                                                      : "onMouseMoved:";
    if (!platform::objc::send<bool(const Event*)>(self, handler, event))
        sendSuper<void(const Event*)>(superOf(self), selector, event);
}

// Entering does nothing; the frame learns of the pointer through moves.
void GUI_NSView_mouseEntered(Object*, const Selector&, const Event*) {}

void GUI_NSView_mouseExited(Object* self, const Selector&, const Event* event)
{
    CFrame* frame = guiFrameOf(self);
    if (!frame || !event)
        return;
    // Uses where the pointer is now, not where the exit event says it was.
    CPoint where = pointerInView(self);
    frame->onMouseExited(where, mouseButtons(*event));
}

void GUI_NSView_scrollWheel(Object* self, const Selector&, const Event* event)
{
    CFrame* frame = guiFrameOf(self);
    if (!frame || !event)
        return;
    // Wheel calls get only the modifiers, with no button bits.
    const long buttons = modifiersFromEvent(*event);
    const CPoint where = viewPoint(self, event->locationInWindow);
    // A NaN delta compares unequal to zero and is passed on as it is.
    if (!(event->deltaX == 0))
        frame->onWheel(where, kWheelHorizontal, float(event->deltaX), buttons);
    if (!(event->deltaY == 0))
        frame->onWheel(where, kWheelVertical, float(event->deltaY), buttons);
}

// Keys ------------------------------------------------------------------------------------

void GUI_NSView_keyDown(Object* self, const Selector&, const Event* event)
{
    CFrame* frame = guiFrameOf(self);
    if (!frame || !event)
        return;
    VstKeyCode key = CreateVstKeyCodeFromNSEvent(*event);
    // The frame's onKeyDown returning 1 ends handling here.
    if (frame->onKeyDown(key) == 1)
        return;
    // An unhandled key whose virt is 2 moves the window's key view, backwards when bit 1 of its
    // modifier is set, and is not passed on. Any other unhandled key goes to the next responder.
    if (key.virt == 2) {
        if (HostWindow* window = platform::headless::window(self)) {
            if (key.modifier & 1)
                window->selectPreviousKeyView();
            else
                window->selectNextKeyView();
        }
        return;
    }
    platform::headless::passToNextResponder(self, "keyDown:", *event);
}

void GUI_NSView_keyUp(Object* self, const Selector&, const Event* event)
{
    CFrame* frame = guiFrameOf(self);
    if (!frame || !event)
        return;
    VstKeyCode key = CreateVstKeyCodeFromNSEvent(*event);
    if (frame->onKeyUp(key) != 1)
        platform::headless::passToNextResponder(self, "keyUp:", *event);
}

bool GUI_NSView_performKeyEquivalent(Object* self, const Selector&, const Event* event)
{
    CFrame* frame = guiFrameOf(self);
    if (!frame || !event)
        return false;
    VstKeyCode key = CreateVstKeyCodeFromNSEvent(*event);
    // Answers true only when the frame's onKeyDown returns 1, leaving the event to others
    // otherwise.
    return frame->onKeyDown(key) == 1;
}

// Drag and drop ---------------------------------------------------------------------------

unsigned long GUI_NSView_draggingEntered(Object* self, const Selector&, const DraggingInfo* info)
{
    // Without a frame the drag is refused with 0; otherwise the generic operation is always
    // offered.
    CFrame* frame = guiFrameOf(self);
    if (!frame)
        return 0;
    // A drag that entered without leaving or dropping ended unseen: its container goes first.
    releaseDragContainer();
    gDragContainer = new CocoaDragContainer(info ? info->pasteboard : nullptr);
    const CPoint where = pointerInView(self);
    // The cursor starts as not-allowed on entry, before the frame sees the drag.
    frame->setCursor(kCursorNotAllowed);
    frame->onDragEnter(gDragContainer, where);
    return dragOperationGeneric;
}

unsigned long GUI_NSView_draggingUpdated(Object* self, const Selector&, const DraggingInfo*)
{
    CFrame* frame = guiFrameOf(self);
    if (!frame)
        return 0;
    // Without a container, updates are ignored.
    if (gDragContainer)
        frame->onDragMove(gDragContainer, pointerInView(self));
    return dragOperationGeneric;
}

void GUI_NSView_draggingExited(Object* self, const Selector&, const DraggingInfo*)
{
    CFrame* frame = guiFrameOf(self);
    if (!frame || !gDragContainer)
        return;
    // Exit and drop both reset the cursor and release the container once the frame has seen it.
    frame->onDragLeave(gDragContainer, pointerInView(self));
    frame->setCursor(kCursorDefault);
    releaseDragContainer();
}

bool GUI_NSView_performDragOperation(Object* self, const Selector&, const DraggingInfo*)
{
    CFrame* frame = guiFrameOf(self);
    if (!frame || !gDragContainer)
        return false;
    // The drop's result is the frame's own answer.
    const bool dropped = frame->onDrop(gDragContainer, pointerInView(self));
    frame->setCursor(kCursorDefault);
    releaseDragContainer();
    return dropped;
}

// Shared with the menu class --------------------------------------------------------------

void GUI_NSObject_dealloc(Object* self, const Selector&)
{
    // The record is deleted and the ivar cleared; a class without "_private" goes straight to the
    // superclass's dealloc.
    if (const platform::objc::Ivar* record = self->getClass()->getInstanceVariable("_private")) {
        delete static_cast<NSMenuPrivate*>(self->getIvar(record));
        self->setIvar(record, nullptr);
    }
    sendSuper<void()>(superOf(self), "dealloc");
}

} // namespace

// A null view gives a null frame.
CFrame* guiFrameOf(const Object* view)
{
    if (!view)
        return nullptr;
    return static_cast<CFrame*>(view->getIvar(view->getClass()->getInstanceVariable("_guiframe")));
}

void addViewMethods(platform::objc::RuntimeClass* viewClass)
{
    // The initialiser's selector is "initWithFrame:andSize:" (frame, size), not the plain
    // "initWithFrame:".
    viewClass->addMethod("initWithFrame:andSize:", &GUI_NSView_Init);
    addSharedDealloc(viewClass);
    // All four selectors answer yes through one function.
    for (const char* selector : {"isFlipped", "acceptsFirstResponder", "becomeFirstResponder", "canBecomeKeyView"})
        viewClass->addMethod(selector, &GUI_NSView_yes);
    viewClass->addMethod("isOpaque", &GUI_NSView_isOpaque);
    viewClass->addMethod("drawRect:", &GUI_NSView_drawRect);
    viewClass->addMethod("onMouseDown:", &GUI_NSView_onMouseDown);
    viewClass->addMethod("onMouseUp:", &GUI_NSView_onMouseUp);
    viewClass->addMethod("onMouseMoved:", &GUI_NSView_onMouseMoved);
    // These ten selectors share one function, which picks its handler from the selector it was
    // called with.
    for (const char* selector : {"mouseDown:", "rightMouseDown:", "otherMouseDown:", "mouseUp:", "rightMouseUp:",
                                 "otherMouseUp:", "mouseMoved:", "mouseDragged:", "rightMouseDragged:",
                                 "otherMouseDragged:"})
        viewClass->addMethod(selector, &GUI_NSView_mouseEvent);
    viewClass->addMethod("scrollWheel:", &GUI_NSView_scrollWheel);
    viewClass->addMethod("mouseEntered:", &GUI_NSView_mouseEntered);
    viewClass->addMethod("mouseExited:", &GUI_NSView_mouseExited);
    viewClass->addMethod("performKeyEquivalent:", &GUI_NSView_performKeyEquivalent);
    viewClass->addMethod("keyDown:", &GUI_NSView_keyDown);
    viewClass->addMethod("keyUp:", &GUI_NSView_keyUp);
    viewClass->addMethod("draggingEntered:", &GUI_NSView_draggingEntered);
    viewClass->addMethod("draggingUpdated:", &GUI_NSView_draggingUpdated);
    viewClass->addMethod("draggingExited:", &GUI_NSView_draggingExited);
    viewClass->addMethod("performDragOperation:", &GUI_NSView_performDragOperation);
}

void addSharedDealloc(platform::objc::RuntimeClass* cls)
{
    cls->addMethod("dealloc", &GUI_NSObject_dealloc);
}

} // namespace GUI
