/*
 * Implements the base view class of the headless back-end on the runtime, together with the free
 * functions that act on its instances. Each view keeps a heap ViewState behind one pointer-sized
 * instance variable, created by initWithFrame: and deleted by dealloc. Every function looks that
 * state up through stateOf and does nothing, or answers an empty value, for an object without one.
 * Views form a tree: a top view sits in a HostView, a nested one in its parent's subviews list,
 * and a view is in at most one of the two. Drawing goes from setNeedsDisplayInRect through display
 * into the view's ImageSurface, and the areas touched collect in changed until takeChangedRects
 * hands them out.
 */
#include "HeadlessView.h"
#include "Menu.h"
#include "TextField.h"

#include "HostView.h"

#include "ClassRegistry.h"
#include "GraphicsContext.h"
#include "ImageSurface.h"
#include "Message.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

namespace platform {
namespace headless {

using objc::Object;
using objc::Selector;

namespace {

// Name of the pointer-sized instance variable that holds each view's ViewState.
constexpr const char* stateIvar = "_headless";

struct ViewState {
    Rect frame;
    HostView* superview = nullptr;
    Object* parent = nullptr;        // holds a reference to this view
    std::vector<Object*> subviews;   // one reference each
    // Null while the frame is under one pixel on either side; otherwise sized to the frame rounded
    // up.
    std::unique_ptr<draw::ImageSurface> surface;
    // Requested areas in view coordinates, unclipped; display clips them and clears the list.
    std::vector<Rect> needsDisplay;
    // The clipped areas of the last display that drew something.
    std::vector<Rect> lastDisplayed;
    // Surface areas changed since the last takeChangedRects, whether drawn, scrolled or reset by a
    // resize.
    std::vector<Rect> changed;
    std::vector<PasteboardType> draggedTypes;
    std::vector<TrackingArea> trackingAreas;
    int focusRingType = focusRingDefault;
    unsigned long autoresizingMask = 0;
};

// Null for a null view, and for a view before initWithFrame: has stored its state or after dealloc
// has cleared it.
ViewState* stateOf(const Object* view)
{
    if (!view)
        return nullptr;
    return static_cast<ViewState*>(view->getIvar(view->getClass()->getInstanceVariable(stateIvar)));
}

// The drawing pass in progress, for currentGraphicsContext and rectsBeingDrawn.
draw::GraphicsContext* gCurrentContext = nullptr;
// Both are non-null only during display. They are saved and restored around it, so a display
// started from inside drawRect: gives the outer pass back afterwards.
const std::vector<Rect>* gRectsBeingDrawn = nullptr;

const std::vector<Rect> noRects;
const std::vector<Object*> noViews;
const std::vector<PasteboardType> noTypes;
const std::vector<TrackingArea> noAreas;

Rect bounds(const ViewState& state)
{
    return Rect{0, 0, state.frame.width, state.frame.height};
}

// Edges that only touch count as empty: {0,0,10,10} and {10,0,5,5} give Rect{}, while {0,0,10,10}
// and {5,5,10,10} give {5,5,5,5}.
Rect intersection(const Rect& a, const Rect& b)
{
    const double left = std::max(a.x, b.x);
    const double top = std::max(a.y, b.y);
    const double right = std::min(a.x + a.width, b.x + b.width);
    const double bottom = std::min(a.y + a.height, b.y + b.height);
    if (right <= left || bottom <= top)
        return Rect{};
    return Rect{left, top, right - left, bottom - top};
}

bool isEmpty(const Rect& r)
{
    // Written as a negation so that a NaN width or height also counts as empty.
    return !(r.width > 0 && r.height > 0);
}

Rect unite(const Rect& a, const Rect& b)
{
    const double left = std::min(a.x, b.x);
    const double top = std::min(a.y, b.y);
    const double right = std::max(a.x + a.width, b.x + b.width);
    const double bottom = std::max(a.y + a.height, b.y + b.height);
    return Rect{left, top, right - left, bottom - top};
}

// A surface for a frame's size: none for an empty size.
std::unique_ptr<draw::ImageSurface> surfaceFor(const Rect& frame)
{
    // Sizes round up: a 10.2 by 3 frame gets an 11 by 3 surface and a 10 by 0.4 frame a 10 by 1
    // one, while a zero or negative side gives none.
    const auto width = std::int64_t(std::ceil(frame.width));
    const auto height = std::int64_t(std::ceil(frame.height));
    if (width < 1 || height < 1)
        return nullptr;
    return draw::ImageSurface::create(width, height);
}

bool fitsSurface(const Rect& frame)
{
    // Only the upper bound is checked; a negative side passes here and then gets no surface.
    return frame.width <= double(draw::maxSurfaceSide) && frame.height <= double(draw::maxSurfaceSide);
}

// Base class methods ------------------------------------------------------------------------

Object* viewInitWithFrame(Object* self, const Selector&, Rect frame)
{
    // init is sent past NSView to its superclass, whatever subclass self belongs to.
    objc::RuntimeClass* base = self->getClass()->registry().lookUpClass("NSView");
    self = objc::sendSuper<Object*()>({self, base ? base->superclass() : nullptr}, "init");
    // A view that already has state, when initWithFrame: runs twice, keeps its state and frame.
    if (!self || stateOf(self))
        return self;
    // A frame too large for a surface fails the initializer: the object is released and null
    // returned.
    if (!fitsSurface(frame)) {
        self->release();
        return nullptr;
    }
    auto state = std::make_unique<ViewState>();
    state->frame = frame;
    state->surface = surfaceFor(frame);
    // A new view starts with its whole bounds waiting to be drawn.
    state->needsDisplay.push_back(bounds(*state));
    self->setIvar(self->getClass()->getInstanceVariable(stateIvar), state.release());
    return self;
}

// view and the views inside it stop being first responder of window.
void resignAll(HostWindow* window, const Object* view)
{
    if (!window)
        return;
    // Walks the whole subtree, so no view inside can stay first responder once it leaves the
    // window.
    window->resignIfFirstResponder(view);
    for (const Object* inside : subviews(view))
        resignAll(window, inside);
}

void viewDealloc(Object* self, const Selector&)
{
    if (ViewState* state = stateOf(self)) {
        // Resigns while the state, and with it the link to the window, still exists.
        resignAll(window(self), self);
        std::vector<Object*> inside;
        // The list is emptied, and each child's parent cleared, before the child is released. A
        // child that deallocates then finds no parent and leaves this view's list alone.
        inside.swap(state->subviews);
        for (Object* view : inside) {
            if (ViewState* child = stateOf(view))
                child->parent = nullptr;
            view->release();
        }
        delete state;
        // Cleared after the delete so stateOf answers null for the rest of deallocation.
        self->setIvar(self->getClass()->getInstanceVariable(stateIvar), nullptr);
    }
    objc::disposeInstance(self);
}

bool answerNo(Object*, const Selector&)
{
    // The base answer for isFlipped as well, so convertFromWindow treats a plain parent as
    // measuring y upward.
    return false;
}

bool answerYes(Object*, const Selector&)
{
    return true;
}

void drawNothing(Object*, const Selector&, Rect) {}

void removeSelf(Object* self, const Selector&)
{
    removeFromSuperview(self);
}

// A plain view hands each event it gets to its next responder; a null event is dropped.
void passEventOn(Object* self, const Selector& selector, const Event* event)
{
    if (event)
        passToNextResponder(self, selector.c_str(), *event);
}

bool noKeyEquivalent(Object*, const Selector&, const Event*)
{
    return false;
}

unsigned long noDragOperation(Object*, const Selector&, const DraggingInfo*)
{
    return 0;
}

void ignoreDragExit(Object*, const Selector&, const DraggingInfo*) {}

bool refuseDrop(Object*, const Selector&, const DraggingInfo*)
{
    return false;
}

// The fifteen messages postEvent can send, all answered by passEventOn on the base class.
const char* const eventSelectors[] = {
    "mouseDown:",    "rightMouseDown:",    "otherMouseDown:",    "mouseUp:",     "rightMouseUp:",
    "otherMouseUp:", "mouseMoved:",        "mouseDragged:",      "rightMouseDragged:",
    "otherMouseDragged:", "mouseEntered:", "mouseExited:",       "scrollWheel:", "keyDown:",
    "keyUp:",
};

} // namespace

void registerViewClasses(objc::ClassRegistry& registry)
{
    // A second call on the same registry changes nothing, NSTextField and NSMenu included.
    if (registry.lookUpClass("NSView"))
        return;
    objc::RuntimeClass* view = registry.allocateClassPair(registry.rootClass(), "NSView", 0);
    view->addIvar(stateIvar, sizeof(void*), alignof(void*));
    view->addMethod("initWithFrame:", &viewInitWithFrame);
    view->addMethod("dealloc", &viewDealloc);
    for (const char* selector : {"isFlipped", "isOpaque", "acceptsFirstResponder", "canBecomeKeyView"})
        view->addMethod(selector, &answerNo);
    view->addMethod("becomeFirstResponder", &answerYes);
    view->addMethod("drawRect:", &drawNothing);
    view->addMethod("removeFromSuperview", &removeSelf);
    for (const char* selector : eventSelectors)
        view->addMethod(selector, &passEventOn);
    view->addMethod("performKeyEquivalent:", &noKeyEquivalent);
    view->addMethod("draggingEntered:", &noDragOperation);
    view->addMethod("draggingUpdated:", &noDragOperation);
    view->addMethod("draggingExited:", &ignoreDragExit);
    view->addMethod("performDragOperation:", &refuseDrop);
    registry.registerClassPair(view);

    if (objc::RuntimeClass* textField = registry.allocateClassPair(view, "NSTextField", 0)) {
        addTextFieldMethods(textField);
        registry.registerClassPair(textField);
    }
    // NSMenu derives from the root class, so it gets none of the view methods or state.
    if (objc::RuntimeClass* menu = registry.allocateClassPair(registry.rootClass(), "NSMenu", 0)) {
        addMenuMethods(menu);
        registry.registerClassPair(menu);
    }
}

Rect viewFrame(const Object* view)
{
    const ViewState* state = stateOf(view);
    return state ? state->frame : Rect{};
}

void setViewFrame(Object* view, Rect frame)
{
    ViewState* state = stateOf(view);
    // A frame too large for a surface is ignored as a whole, position included.
    if (!state || !fitsSurface(frame))
        return;
    const bool resized = frame.width != state->frame.width || frame.height != state->frame.height;
    state->frame = frame;
    // A move that keeps the size changes only the frame: the surface, pending areas and changed
    // areas stay as they are.
    if (!resized)
        return;
    std::unique_ptr<draw::ImageSurface> old = std::move(state->surface);
    state->surface = surfaceFor(frame);
    // The old pixels are kept at the top-left at their own size, and the whole bounds are then
    // queued for redrawing.
    if (old && state->surface) {
        draw::GraphicsContext gc(*state->surface);
        gc.drawImage(old->snapshot(), Rect{0, 0, double(old->width()), double(old->height())}, 1.0);
        gc.flush();
    }
    state->needsDisplay.push_back(bounds(*state));
    // Replaces rather than appends, since the whole bounds covers every earlier area.
    state->changed.assign(1, bounds(*state));
}

unsigned long autoresizingMask(const Object* view)
{
    const ViewState* state = stateOf(view);
    return state ? state->autoresizingMask : 0;
}

void setAutoresizingMask(Object* view, unsigned long mask)
{
    if (ViewState* state = stateOf(view))
        state->autoresizingMask = mask;
}

HostView* superview(const Object* view)
{
    const ViewState* state = stateOf(view);
    return state ? state->superview : nullptr;
}

HostWindow* window(const Object* view)
{
    // Climbs to the top of the parent chain, because only the topmost view's host knows the
    // window.
    while (Object* parent = parentView(view))
        view = parent;
    HostView* host = superview(view);
    return host ? &host->window() : nullptr;
}

void addSubview(HostView& host, Object* view)
{
    ViewState* state = stateOf(view);
    if (!state || state->superview == &host)
        return;
    view->retain();   // stays alive while it moves
    removeFromSuperview(view);
    state->superview = &host;
    host.addSubview(view);
    view->release();
}

void addSubview(Object* parent, Object* view)
{
    ViewState* state = stateOf(view);
    ViewState* parentState = stateOf(parent);
    // Refuses a view or parent without state, a view already in this parent, and a view as its own
    // parent.
    if (!state || !parentState || state->parent == parent || view == parent)
        return;
    view->retain();   // stays alive while it moves
    removeFromSuperview(view);
    state->parent = parent;
    // The retain above stays as the parent's reference; removeFromSuperview or the parent's
    // dealloc drops it.
    parentState->subviews.push_back(view);
}

Object* parentView(const Object* view)
{
    const ViewState* state = stateOf(view);
    return state ? state->parent : nullptr;
}

const std::vector<Object*>& subviews(const Object* view)
{
    const ViewState* state = stateOf(view);
    return state ? state->subviews : noViews;
}

void removeFromSuperview(Object* view)
{
    ViewState* state = stateOf(view);
    if (!state)
        return;
    // Runs before the links are cut, while window can still reach the window through them.
    resignAll(window(view), view);
    if (Object* parent = state->parent) {
        state->parent = nullptr;
        auto& list = stateOf(parent)->subviews;
        list.erase(std::find(list.begin(), list.end(), view));
        view->release();   // the parent's reference, last: view may be gone after it
        return;
    }
    if (!state->superview)
        return;
    HostView* host = state->superview;
    state->superview = nullptr;
    host->removeSubview(view);   // drops the host's reference last: view may be gone after it
}

Point convertFromWindow(const Object* view, Point inWindow)
{
    const ViewState* state = stateOf(view);
    if (!state)
        return inWindow;
    Point origin{state->frame.x, state->frame.y};
    if (Object* parent = state->parent) {
        // A parent that is not flipped measures y upward, so the child's top in downward
        // coordinates is parent height minus y minus height: parent height 100, y 10 and height 20
        // give 70.
        if (!objc::send<bool()>(parent, "isFlipped"))
            origin.y = viewFrame(parent).height - state->frame.y - state->frame.height;
        // Converting the parent's (0, 0) gives minus the parent's window origin, so subtracting it
        // adds that origin. For a parent at (5, 5) with a child at (10, 10) in a flipped parent,
        // the child's origin is (15, 15).
        const Point parentOrigin = convertFromWindow(parent, Point{0, 0});
        origin.x -= parentOrigin.x;
        origin.y -= parentOrigin.y;
    } else if (state->superview) {
        origin.x += state->superview->originInWindow().x;
        origin.y += state->superview->originInWindow().y;
    }
    // A view with neither parent nor host is taken to sit at its frame origin in the window.
    return Point{inWindow.x - origin.x, inWindow.y - origin.y};
}

void setNeedsDisplayInRect(Object* view, Rect rect)
{
    if (ViewState* state = stateOf(view))
        state->needsDisplay.push_back(rect);
}

const std::vector<Rect>& rectsNeedingDisplay(const Object* view)
{
    const ViewState* state = stateOf(view);
    return state ? state->needsDisplay : noRects;
}

const std::vector<Rect>& lastDisplayedRects(const Object* view)
{
    const ViewState* state = stateOf(view);
    return state ? state->lastDisplayed : noRects;
}

void display(Object* view)
{
    ViewState* state = stateOf(view);
    if (!state)
        return;
    std::vector<Rect> rects;
    // Each request is clipped to the bounds and dropped when nothing is left.
    for (const Rect& r : state->needsDisplay) {
        const Rect visible = intersection(r, bounds(*state));
        if (!isEmpty(visible))
            rects.push_back(visible);
    }
    // Cleared even when nothing is drawn, so requests on a view without a surface are discarded
    // rather than kept for a later resize.
    state->needsDisplay.clear();
    if (rects.empty() || !state->surface)
        return;

    // drawRect: receives the union of all areas, while rectsBeingDrawn gives the separate ones:
    // {0,0,10,10} and {20,20,5,5} give a dirty rect of {0,0,25,25}.
    Rect dirty = rects.front();
    for (const Rect& r : rects)
        dirty = unite(dirty, r);

    // The view stays alive through its own drawing even if it is released from inside it.
    view->retain();
    draw::GraphicsContext gc(*state->surface);
    draw::GraphicsContext* const outerContext = gCurrentContext;
    const std::vector<Rect>* const outerRects = gRectsBeingDrawn;
    gCurrentContext = &gc;
    gRectsBeingDrawn = &rects;
    gc.save();
    gc.clipToRect(dirty);
    objc::send<void(Rect)>(view, "drawRect:", dirty);
    gc.restore();
    gc.flush();
    gCurrentContext = outerContext;
    gRectsBeingDrawn = outerRects;
    // The state is fetched again after drawRect:, and the results are recorded only if it is still
    // there.
    if (ViewState* after = stateOf(view)) {
        after->lastDisplayed = rects;
        after->changed.insert(after->changed.end(), rects.begin(), rects.end());
    }
    view->release();
}

void scrollRect(Object* view, Rect rect, Point delta)
{
    ViewState* state = stateOf(view);
    if (!state || !state->surface)
        return;
    draw::ImageSurface& surface = *state->surface;
    const int width = surface.width();
    const int height = surface.height();
    // The offset is rounded to whole pixels, half away from zero: 2.5 gives 3 and -2.5 gives -3.
    const auto dx = long(std::lround(delta.x));
    const auto dy = long(std::lround(delta.y));
    const Rect source = intersection(rect, Rect{0, 0, double(width), double(height)});
    if (isEmpty(source))
        return;
    // The target is the clipped source shifted by the offset and clipped again. On a 100 by 50
    // surface, rect {0,0,100,50} with delta (0,10) gives target {0,10,100,40}.
    const Rect target = intersection(Rect{source.x + dx, source.y + dy, source.width, source.height},
                                     Rect{0, 0, double(width), double(height)});
    if (isEmpty(target))
        return;

    const std::ptrdiff_t rowBytes = std::ptrdiff_t(width) * 4;
    std::vector<std::uint8_t> before(std::size_t(rowBytes) * std::size_t(height));
    surface.readArgb(before.data(), rowBytes, draw::AlphaMode::premultiplied);
    // Reading from an untouched copy lets source and target overlap, since every row reads pixels
    // from before the scroll; pixels outside the target keep their old values.
    std::vector<std::uint8_t> after = before;
    const long left = long(target.x);
    const long top = long(target.y);
    const long right = long(target.x + target.width);
    const long bottom = long(target.y + target.height);
    // Row y of the target takes row y minus dy: in the example, rows 10 to 49 take rows 0 to 39.
    for (long y = top; y < bottom; ++y)
        std::copy_n(&before[std::size_t((y - dy) * rowBytes + (left - dx) * 4)], std::size_t((right - left) * 4),
                    &after[std::size_t(y * rowBytes + left * 4)]);
    surface.writeArgb(after.data(), rowBytes, draw::AlphaMode::premultiplied);
    // Only the target is reported as changed; the uncovered strip keeps its old pixels until it is
    // redrawn.
    state->changed.push_back(target);
}

const draw::ImageSurface* surface(const Object* view)
{
    const ViewState* state = stateOf(view);
    return state ? state->surface.get() : nullptr;
}

std::vector<Rect> takeChangedRects(Object* view)
{
    ViewState* state = stateOf(view);
    // Hands the areas out and leaves the list empty, so each change is reported once.
    return state ? std::exchange(state->changed, {}) : std::vector<Rect>{};
}

draw::GraphicsContext* currentGraphicsContext()
{
    return gCurrentContext;
}

const std::vector<Rect>& rectsBeingDrawn()
{
    return gRectsBeingDrawn ? *gRectsBeingDrawn : noRects;
}

void registerForDraggedTypes(Object* view, std::vector<PasteboardType> types)
{
    // Replaces the earlier registration; an empty list clears it.
    if (ViewState* state = stateOf(view))
        state->draggedTypes = std::move(types);
}

const std::vector<PasteboardType>& registeredDraggedTypes(const Object* view)
{
    const ViewState* state = stateOf(view);
    return state ? state->draggedTypes : noTypes;
}

void addTrackingArea(Object* view, const TrackingArea& area)
{
    if (ViewState* state = stateOf(view))
        state->trackingAreas.push_back(area);
}

const std::vector<TrackingArea>& trackingAreas(const Object* view)
{
    const ViewState* state = stateOf(view);
    return state ? state->trackingAreas : noAreas;
}

void setFocusRingType(Object* view, int type)
{
    if (ViewState* state = stateOf(view))
        state->focusRingType = type;
}

int focusRingType(const Object* view)
{
    const ViewState* state = stateOf(view);
    return state ? state->focusRingType : focusRingDefault;
}

void passToNextResponder(Object* view, const char* selector, const Event& event)
{
    // Only a view placed directly in a host has a superview, so an event passed on from a nested
    // view goes nowhere.
    if (HostView* host = superview(view))
        host->receiveFromSubview(selector, event);
}

} // namespace headless
} // namespace platform
