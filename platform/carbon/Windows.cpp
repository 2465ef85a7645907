// Host windows over QuickDraw ports, their view trees, drawing through draw events, and the
// injected mouse input.

#include "CarbonState.h"

#include "QuickDrawTest.h"

#include <algorithm>
#include <cmath>

// Keeps a table of host windows, each drawn into an offscreen QuickDraw port, and gives them trees
// of views with frames, bounds origins and pending-display regions. Points move between view and
// window space by walking up the parent frames and offsetting by each bounds origin.
// CarbonDrawWindow gathers the tree from the root and, for a window without compositing, first
// folds the port's update list into the views. It then sends one draw event to each view with a
// pending area and presents the window. Injected mouse input first updates tracking views and then
// goes to the window's target, while wheel input goes to the deepest view under the point. Each
// view lives in its window's controls list until destroyView frees it.
const HIViewID kHIViewWindowContentID = {fourCC("wind"), 1};

namespace {

// Owns every Window, keyed by its WindowRef; erasing an entry frees that Window, so no pointer
// from findWindow may be kept past CarbonDisposeWindow.
std::map<WindowRef, std::unique_ptr<carbon::Window>> windows;

// The new view belongs to window.controls but has no parent, so it is outside the tree until
// HIViewAddSubview places it. Its event target points back at the view itself, so events sent to
// that target reach the view's handlers.
ControlRef newView(carbon::Window& window, const HIRect& frame)
{
    auto* view = new OpaqueControlRef;
    view->window = window.ref;
    view->frame = frame;
    view->target.kind = OpaqueEventTargetRef::Kind::View;
    view->target.window = window.ref;
    view->target.view = view;
    window.controls.push_back(view);
    return view;
}

// Unlinks the view from its parent only and keeps its own children; a view with no parent is left
// as it is.
void detach(ControlRef view)
{
    if (!view->parent)
        return;
    auto& siblings = view->parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), view), siblings.end());
    view->parent = nullptr;
}

// Half-open test: a rect at (0,0) of size 10x10 holds (9.5,0) but not (10,0), so two views that
// share an edge never both claim a point.
bool contains(const HIRect& r, HIPoint p)
{
    return p.x >= r.origin.x && p.y >= r.origin.y && p.x < r.origin.x + r.size.width &&
           p.y < r.origin.y + r.size.height;
}

// Rounds outward so the whole rect is covered: origin.x 1.5 with width 2 gives x0 1 and x1
// ceil(3.5) = 4, so width 3; reversed edges clamp to 0.
cairo_rectangle_int_t toInt(const HIRect& r)
{
    const int x0 = int(std::floor(r.origin.x));
    const int y0 = int(std::floor(r.origin.y));
    const int x1 = int(std::ceil(r.origin.x + r.size.width));
    const int y1 = int(std::ceil(r.origin.y + r.size.height));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// The bounds take their origin from boundsOrigin and their size from the frame, so moving the
// bounds origin scrolls the content without moving the view in its parent.
HIRect boundsOf(ControlRef view)
{
    return HIRect{view->boundsOrigin, view->frame.size};
}

// The region is created on first use, and the rect is clipped to the view's bounds before the
// union, so the pending area never reaches past the view. A rect wholly outside still leaves an
// empty region behind, which CarbonDrawWindow drops.
void markNeedsDisplay(ControlRef view, const HIRect& rect)
{
    if (!view->needsDisplay)
        view->needsDisplay = cairo_region_create();
    cairo_rectangle_int_t r = toInt(rect);
    const cairo_rectangle_int_t bounds = toInt(boundsOf(view));
    cairo_region_t* add = cairo_region_create_rectangle(&r);
    cairo_region_intersect_rectangle(add, &bounds);
    cairo_region_union(view->needsDisplay, add);
    cairo_region_destroy(add);
}

// Hit test in window coordinates. Children are tried from the last added back, so a later subview
// wins where siblings overlap, and a child lying outside its parent's rect is never found because
// the parent test fails first.
ControlRef deepestViewAt(ControlRef view, HIPoint windowPoint)
{
    if (!contains(carbon::viewRectInWindow(view), windowPoint))
        return nullptr;
    for (auto it = view->children.rbegin(); it != view->children.rend(); ++it)
        if (ControlRef hit = deepestViewAt(*it, windowPoint))
            return hit;
    return view;
}

// Pre-order walk: each parent comes before its children, which is the order CarbonDrawWindow draws
// in.
void collectViews(ControlRef view, std::vector<ControlRef>& out)
{
    out.push_back(view);
    for (ControlRef child : view->children)
        collectViews(child, out);
}

// A window without compositing keeps what needs drawing in its port's update list
// (InvalWindowRect, window coordinates): each view under a listed rectangle needs that part of
// it drawn, and the list is emptied.
void takeUpdateList(carbon::Window& window, const std::vector<ControlRef>& views)
{
    const int32_t count = QDCountInvalRects(window.ref);
    for (int32_t i = 0; i < count; ++i) {
        Rect r{};
        // A rect that cannot be read is skipped rather than ending the loop.
        if (!QDGetInvalRect(window.ref, i, &r))
            continue;
        for (ControlRef view : views) {
            // The inval rect is moved from window space into the view's bounds space. For a view
            // whose bounds origin (0,0) sits at window (20,30), a rect with left 25 and top 40
            // becomes origin (5,10). markNeedsDisplay then clips it, so views it misses get only
            // an empty region.
            const HIPoint origin = carbon::viewToWindow(view, view->boundsOrigin);
            const HIRect inView{{r.left - origin.x + view->boundsOrigin.x, r.top - origin.y + view->boundsOrigin.y},
                                {double(r.right - r.left), double(r.bottom - r.top)}};
            markNeedsDisplay(view, inView);
        }
    }
    // The list is cleared only after every rect has reached every view, so the next draw does not
    // apply the same rects again.
    QDClearInvalRects(window.ref);
}

// Sends one draw event to view for area (view coordinates, taken over).
OSStatus sendDraw(ControlRef view, cairo_region_t* area, bool withContext)
{
    carbon::Window* window = carbon::findWindow(view->window);
    // The view is passed as the control parameter so a handler can tell which view it is asked to
    // draw.
    EventRef event = carbon::newEvent("cntl", 4);
    carbon::setParam(event, "----", "ctrl", view);
    RgnHandle region = nullptr;
    // A null area sends the event without any region. A compositing window keeps the rects in view
    // coordinates, while one without compositing shifts them into port space: with the bounds
    // origin at window (20,30), x 5 becomes 25.
    if (area) {
        region = NewRgn();
        const HIPoint origin = carbon::viewToWindow(view, view->boundsOrigin);
        const bool compositing = carbon::isCompositing(view->window);
        for (int i = 0; i < cairo_region_num_rectangles(area); ++i) {
            cairo_rectangle_int_t r;
            cairo_region_get_rectangle(area, i, &r);
            if (!compositing) {
                r.x += int(origin.x - view->boundsOrigin.x);
                r.y += int(origin.y - view->boundsOrigin.y);
            }
            // QuickDraw Rect fields run top, left, bottom, right, hence y before x.
            Rect qr{int16_t(r.y), int16_t(r.x), int16_t(r.y + r.height), int16_t(r.x + r.width)};
            RgnHandle piece = NewRgn();
            RectRgn(piece, &qr);
            UnionRgn(region, piece, region);
            DisposeRgn(piece);
        }
        carbon::setParam(event, "rgnh", "rgnh", region);
        // The area is taken over, so it is freed here and callers must not touch it after
        // sendDraw.
        cairo_region_destroy(area);
    }
    cairo_t* cr = nullptr;
    // The context is made only when asked for and when the window still exists. It is clipped to
    // the view's rect in the window, so a handler cannot paint over its neighbours.
    if (withContext && window) {
        cr = cairo_create(QDPortSurface(window->port));
        const cairo_rectangle_int_t clip = toInt(carbon::viewRectInWindow(view));
        cairo_rectangle(cr, clip.x, clip.y, clip.width, clip.height);
        cairo_clip(cr);
        carbon::setParam(event, "cntx", "cntx", cr);
    }
    const OSStatus result = SendEventToEventTarget(event, &view->target);
    ReleaseEvent(event);
    // The context is destroyed and the surface flushed after the event has been handled, so the
    // port holds the handler's pixels before the caller presents them; window is non-null here
    // because cr was made only with it.
    if (cr) {
        cairo_destroy(cr);
        cairo_surface_flush(QDPortSurface(window->port));
    }
    if (region)
        DisposeRgn(region);
    return result;
}

} // namespace

namespace carbon {

// Returns null for a ref that was never made or has been disposed; most entry points below turn
// that into paramErr.
Window* findWindow(WindowRef window)
{
    auto it = windows.find(window);
    return it == windows.end() ? nullptr : it->second.get();
}

// An unknown window counts as not compositing.
bool isCompositing(WindowRef window)
{
    Window* w = findWindow(window);
    return w && (w->attributes & kWindowCompositingAttribute) != 0;
}

// The view's frame origin is first placed in window space through its parent, then p is offset
// from the bounds origin. With a parent root at frame (10,10) and a child at frame (5,5) with
// bounds origin (2,0), the child's point (2,0) maps to (15,15). A view with no parent takes its
// frame origin as window coordinates.
HIPoint viewToWindow(ControlRef view, HIPoint p)
{
    HIPoint origin = view->frame.origin;
    if (view->parent)
        origin = viewToWindow(view->parent, origin);
    return HIPoint{origin.x + p.x - view->boundsOrigin.x, origin.y + p.y - view->boundsOrigin.y};
}

// Because viewToWindow is a pure translation, subtracting where the view's point (0,0) lands
// inverts it.
HIPoint windowToView(ControlRef view, HIPoint p)
{
    const HIPoint zero = viewToWindow(view, HIPoint{0, 0});
    return HIPoint{p.x - zero.x, p.y - zero.y};
}

// The bounds origin maps to the frame's top-left corner, so the rect has the frame's size at that
// position.
HIRect viewRectInWindow(ControlRef view)
{
    return HIRect{viewToWindow(view, view->boundsOrigin), view->frame.size};
}

void destroyView(ControlRef view)
{
    detach(view);
    // The children are walked over a copy, and each loses its parent first so that its own detach
    // leaves this list alone while the subtree is torn down.
    for (ControlRef child : std::vector<ControlRef>(view->children)) {
        child->parent = nullptr;
        destroyView(child);
    }
    // Handlers are only flagged as removed here, not freed.
    for (auto& handler : view->target.handlers)
        handler->removed = true;
    // The window must drop the view from its controls and from root and focus, or they would keep
    // pointing at freed memory.
    if (Window* w = findWindow(view->window)) {
        w->controls.erase(std::remove(w->controls.begin(), w->controls.end(), view), w->controls.end());
        if (w->root == view)
            w->root = nullptr;
        if (w->focus == view)
            w->focus = nullptr;
    }
    if (view->needsDisplay)
        cairo_region_destroy(view->needsDisplay);
    delete view;
}

void updateTracking(WindowRef window, HIPoint windowPoint)
{
    Window* w = findWindow(window);
    if (!w)
        return;
    const bool compositing = isCompositing(window);
    // A copy is walked because handlers run during the loop. Only tracking views whose inside
    // state changes get an event, one kind on entering and another on leaving. Compositing windows
    // get the point in view coordinates, others in window coordinates.
    for (ControlRef view : std::vector<ControlRef>(w->controls)) {
        if (!view->tracking)
            continue;
        const bool inside = contains(viewRectInWindow(view), windowPoint);
        if (inside == view->mouseInside)
            continue;
        view->mouseInside = inside;
        EventRef event = newEvent("cntl", inside ? 23 : 24);
        setParam(event, "----", "ctrl", view);
        const HIPoint where = compositing ? windowToView(view, windowPoint) : windowPoint;
        setParam(event, "mloc", "hipt", where);
        SendEventToEventTarget(event, &view->target);
        ReleaseEvent(event);
    }
}

} // namespace carbon

extern "C" {

// ---- Windows ----

WindowRef CarbonNewWindow(WindowAttributes attributes, int16_t left, int16_t top, int16_t width, int16_t height,
                          const char* title)
{
    // Returns null when no port can be made, before any Window exists.
    CGrafPtr port = QDNewOffscreenPort(width, height);
    if (!port)
        return nullptr;
    QDSetPortGlobalOrigin(port, left, top);
    auto window = std::make_unique<carbon::Window>();
    window->ref = GetWindowFromPort(port);
    window->port = port;
    window->attributes = attributes;
    window->left = left;
    window->top = top;
    window->title = title ? title : "";
    window->target.kind = OpaqueEventTargetRef::Kind::Window;
    window->target.window = window->ref;
    // The reference is taken before the move; the Window object stays put while ownership passes
    // to the map.
    carbon::Window& w = *window;
    windows[w.ref] = std::move(window);
    // A compositing window starts with a root and a content view of full size, the content view
    // tagged with kHIViewWindowContentID. A window without compositing has no root until
    // CreateRootControl, and until then CarbonDrawWindow draws nothing.
    if (attributes & kWindowCompositingAttribute) {
        w.root = newView(w, HIRect{{0, 0}, {double(width), double(height)}});
        w.root->features = kHIViewFeatureAllowsSubviews;
        ControlRef content = newView(w, HIRect{{0, 0}, {double(width), double(height)}});
        content->id = kHIViewWindowContentID;
        content->features = kHIViewFeatureAllowsSubviews;
        HIViewAddSubview(w.root, content);
    }
    return w.ref;
}

void CarbonDisposeWindow(WindowRef window)
{
    carbon::Window* w = carbon::findWindow(window);
    if (!w)
        return;
    carbon::forgetShownWindow(window);
    for (auto& handler : w->target.handlers)
        handler->removed = true;
    // destroyView removes each view and its subtree from controls, so the loop ends once the list
    // is empty.
    while (!w->controls.empty())
        carbon::destroyView(w->controls.back());
    // The port is saved first because erasing the entry frees the Window that holds it.
    CGrafPtr port = w->port;
    windows.erase(window);
    QDDisposeOffscreenPort(port);
}

void CarbonSetWindowActive(WindowRef window, Boolean active)
{
    if (carbon::Window* w = carbon::findWindow(window))
        w->active = active != 0;
}

const char* CarbonWindowTitle(WindowRef window)
{
    carbon::Window* w = carbon::findWindow(window);
    return w ? w->title.c_str() : nullptr;
}

OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* attributes)
{
    carbon::Window* w = carbon::findWindow(window);
    if (!w || !attributes)
        return paramErr;
    *attributes = w->attributes;
    return 0;
}

OSStatus ChangeWindowAttributes(WindowRef window, WindowAttributes set, WindowAttributes clear)
{
    carbon::Window* w = carbon::findWindow(window);
    if (!w)
        return paramErr;
    w->attributes = (w->attributes | set) & ~clear;
    return 0;
}

// Structure and content regions give the same rect: left 100 and top 50 with a 200x100 port give
// top 50, left 100, bottom 150, right 300.
OSStatus GetWindowBounds(WindowRef window, UInt32 region, Rect* bounds)
{
    carbon::Window* w = carbon::findWindow(window);
    if (!w || !bounds || (region != kWindowStructureRgn && region != kWindowContentRgn))
        return paramErr;
    Rect port{};
    GetPortBounds(w->port, &port);
    *bounds = Rect{w->top, w->left, int16_t(w->top + port.bottom - port.top), int16_t(w->left + port.right - port.left)};
    return 0;
}

Boolean IsWindowActive(WindowRef window)
{
    carbon::Window* w = carbon::findWindow(window);
    return w && w->active;
}

// Nothing changes if the port cannot be resized. After a resize only the root and its content-ID
// child take the new size; other views keep their frames. The last argument is ignored.
void SizeWindow(WindowRef window, int16_t width, int16_t height, Boolean)
{
    carbon::Window* w = carbon::findWindow(window);
    if (!w || !QDResizeOffscreenPort(w->port, width, height))
        return;
    if (w->root) {
        w->root->frame.size = HISize{double(width), double(height)};
        for (ControlRef child : w->root->children)
            if (child->id.signature == kHIViewWindowContentID.signature && child->id.id == kHIViewWindowContentID.id)
                child->frame.size = w->root->frame.size;
    }
}

OSStatus SetKeyboardFocus(WindowRef window, ControlRef control, ControlFocusPart part)
{
    carbon::Window* w = carbon::findWindow(window);
    if (!w || (control && control->window != window))
        return paramErr;
    // Returns the part the handler wrote back into the event's part parameter, which still holds
    // the part that was sent if the handler leaves it alone.
    auto sendPart = [](ControlRef view, ControlFocusPart sent) {
        EventRef event = carbon::newEvent("cntl", 7);
        carbon::setParam(event, "----", "ctrl", view);
        carbon::setParam(event, "cprt", "cprt", sent);
        SendEventToEventTarget(event, &view->target);
        ControlFocusPart answered = 0;
        GetEventParameter(event, fourCC("cprt"), fourCC("cprt"), nullptr, sizeof answered, nullptr, &answered);
        ReleaseEvent(event);
        return answered;
    };
    // The old focus is cleared before it is told it lost focus, so its handler already sees the
    // window without a focus.
    ControlRef old = w->focus;
    if (old && old != control) {
        w->focus = nullptr;
        sendPart(old, kControlFocusNoPart);
    }
    // A null control or the no-part value clears the focus. If the control was already the focus
    // it was not told above, so it is told here.
    if (!control || part == kControlFocusNoPart) {
        if (old == control && control)
            sendPart(control, kControlFocusNoPart);
        w->focus = nullptr;
        return 0;
    }
    // The view answers the part it took; none leaves the window without a focus.
    w->focus = sendPart(control, part) != kControlFocusNoPart ? control : nullptr;
    return 0;
}

OSStatus GetKeyboardFocus(WindowRef window, ControlRef* control)
{
    carbon::Window* w = carbon::findWindow(window);
    if (!w || !control)
        return paramErr;
    *control = w->focus;
    return 0;
}

EventTargetRef GetWindowEventTarget(WindowRef window)
{
    carbon::Window* w = carbon::findWindow(window);
    return w ? &w->target : nullptr;
}

// ---- Views ----

HIViewRef HIViewGetRoot(WindowRef window)
{
    carbon::Window* w = carbon::findWindow(window);
    return w ? w->root : nullptr;
}

OSStatus GetRootControl(WindowRef window, ControlRef* root)
{
    carbon::Window* w = carbon::findWindow(window);
    if (!w || !root)
        return paramErr;
    *root = w->root;
    // *root is written even when the window has no root, and then holds null alongside
    // errUnknownControl.
    return w->root ? 0 : errUnknownControl;
}

OSStatus CreateRootControl(WindowRef window, ControlRef* root)
{
    carbon::Window* w = carbon::findWindow(window);
    if (!w)
        return paramErr;
    // Calling this again keeps the existing root; a new root takes the port's size.
    if (!w->root) {
        Rect bounds{};
        GetPortBounds(w->port, &bounds);
        w->root = newView(*w, HIRect{{0, 0}, {double(bounds.right - bounds.left), double(bounds.bottom - bounds.top)}});
        w->root->features = kHIViewFeatureAllowsSubviews;
    }
    if (root)
        *root = w->root;
    return 0;
}

// Searches depth-first from start, including start itself, and returns the first match. On failure
// *found is set to null.
OSStatus HIViewFindByID(HIViewRef start, HIViewID id, HIViewRef* found)
{
    if (!start || !found)
        return paramErr;
    std::vector<ControlRef> all;
    collectViews(start, all);
    for (ControlRef view : all)
        if (view->id.signature == id.signature && view->id.id == id.id) {
            *found = view;
            return 0;
        }
    *found = nullptr;
    return errUnknownControl;
}

OSStatus CreateUserPaneControl(WindowRef window, const Rect* bounds, UInt32 features, ControlRef* control)
{
    carbon::Window* w = carbon::findWindow(window);
    if (!w || !bounds || !control)
        return paramErr;
    *control = newView(*w, HIRect{{double(bounds->left), double(bounds->top)},
                                  {double(bounds->right - bounds->left), double(bounds->bottom - bounds->top)}});
    (*control)->features = features;
    return 0;
}

OSStatus HIViewAddSubview(HIViewRef parent, HIViewRef child)
{
    if (!parent || !child || parent == child || parent->window != child->window)
        return paramErr;
    // Detaching first keeps a view in one children list only. Adding a view again to its own
    // parent moves it to the end, so it is drawn last and hit first.
    detach(child);
    child->parent = parent;
    parent->children.push_back(child);
    return 0;
}

OSStatus EmbedControl(ControlRef control, ControlRef container)
{
    return HIViewAddSubview(container, control);
}

OSStatus HIViewRemoveFromSuperview(HIViewRef view)
{
    if (!view || !view->parent)
        return paramErr;
    detach(view);
    return 0;
}

void DisposeControl(ControlRef control)
{
    if (!control)
        return;
    // The simple controls of the QuickDraw stand-in (NewControl) share the Control Manager's
    // names; one that is no view of a window here is one of theirs.
    const bool isView = std::any_of(windows.begin(), windows.end(), [control](const auto& entry) {
        const auto& controls = entry.second->controls;
        return std::find(controls.begin(), controls.end(), control) != controls.end();
    });
    if (!isView) {
        QDDisposeControl(control);
        return;
    }
    // Only a view that has no parent, belongs to a live window and is not its root is destroyed. A
    // view still in a tree is left alone.
    if (!control->parent && carbon::findWindow(control->window) && carbon::findWindow(control->window)->root != control)
        carbon::destroyView(control);
}

HIViewRef HIViewGetSuperview(HIViewRef view)
{
    return view ? view->parent : nullptr;
}

WindowRef GetControlOwner(ControlRef control)
{
    return control ? control->window : nullptr;
}

EventTargetRef GetControlEventTarget(ControlRef control)
{
    return control ? &control->target : nullptr;
}

UInt32 HIViewGetFeatures(HIViewRef view)
{
    return view ? view->features : 0;
}

OSStatus HIViewGetFrame(HIViewRef view, HIRect* frame)
{
    if (!view || !frame)
        return paramErr;
    *frame = view->frame;
    return 0;
}

// A new frame does not mark anything as needing display.
OSStatus HIViewSetFrame(HIViewRef view, const HIRect* frame)
{
    if (!view || !frame)
        return paramErr;
    view->frame = *frame;
    return 0;
}

OSStatus HIViewMoveBy(HIViewRef view, double dx, double dy)
{
    if (!view)
        return paramErr;
    view->frame.origin.x += dx;
    view->frame.origin.y += dy;
    return 0;
}

OSStatus HIViewGetBounds(HIViewRef view, HIRect* bounds)
{
    if (!view || !bounds)
        return paramErr;
    *bounds = boundsOf(view);
    return 0;
}

// Moves what the view shows and what boundsOf reports; the pending region is not shifted along
// with it.
OSStatus HIViewSetBoundsOrigin(HIViewRef view, double x, double y)
{
    if (!view)
        return paramErr;
    view->boundsOrigin = HIPoint{x, y};
    return 0;
}

// A null from takes the point as window coordinates, and a null to returns it in window
// coordinates, so passing only one of them converts to or from the window.
OSStatus HIViewConvertPoint(HIPoint* point, HIViewRef from, HIViewRef to)
{
    if (!point || (!from && !to))
        return paramErr;
    if (from && to && from->window != to->window)
        return paramErr;
    HIPoint p = from ? carbon::viewToWindow(from, *point) : *point;
    *point = to ? carbon::windowToView(to, p) : p;
    return 0;
}

OSStatus HIViewConvertRect(HIRect* rect, HIViewRef from, HIViewRef to)
{
    if (!rect)
        return paramErr;
    // Only the origin is converted; the size stays because every conversion is a translation.
    return HIViewConvertPoint(&rect->origin, from, to);
}

OSStatus HIViewSetNeedsDisplay(HIViewRef view, Boolean needs)
{
    if (!view)
        return paramErr;
    // Passing false drops the whole pending region; passing true marks the full bounds.
    if (!needs) {
        if (view->needsDisplay)
            cairo_region_destroy(view->needsDisplay);
        view->needsDisplay = nullptr;
        return 0;
    }
    markNeedsDisplay(view, boundsOf(view));
    return 0;
}

OSStatus HIViewSetNeedsDisplayInRect(HIViewRef view, const HIRect* rect, Boolean needs)
{
    if (!view || !rect)
        return paramErr;
    if (needs) {
        markNeedsDisplay(view, *rect);
    } else if (view->needsDisplay) {
        // Clearing rounds the rect outward, so it can also remove partly covered pixels at its
        // edges.
        const cairo_rectangle_int_t r = toInt(*rect);
        cairo_region_subtract_rectangle(view->needsDisplay, &r);
    }
    return 0;
}

OSStatus HIViewScrollRect(HIViewRef view, const HIRect* rect, double dx, double dy)
{
    carbon::Window* w = view ? carbon::findWindow(view->window) : nullptr;
    if (!w)
        return paramErr;
    // A null rect scrolls the whole bounds. The area is taken in view coordinates and moved into
    // port space for the pixel copy.
    const HIRect area = rect ? *rect : boundsOf(view);
    HIRect inWindow = area;
    inWindow.origin = carbon::viewToWindow(view, area.origin);
    const cairo_rectangle_int_t r = toInt(inWindow);
    cairo_surface_t* surface = QDPortSurface(w->port);
    // The pixels are copied out first so the paint back does not read pixels it has already moved.
    // The image size is kept at least 1 so an empty area still gets a valid surface.
    cairo_surface_t* copy = cairo_surface_create_similar_image(surface, CAIRO_FORMAT_RGB24, std::max(1, r.width),
                                                               std::max(1, r.height));
    cairo_t* cr = cairo_create(copy);
    cairo_set_source_surface(cr, surface, -r.x, -r.y);
    cairo_paint(cr);
    cairo_destroy(cr);
    // The copy is painted back shifted by the rounded delta and clipped to the area, so pixels
    // outside it stay unchanged.
    cr = cairo_create(surface);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    cairo_clip(cr);
    cairo_set_source_surface(cr, copy, r.x + std::lround(dx), r.y + std::lround(dy));
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(copy);
    cairo_surface_flush(surface);
    // What the move uncovered needs display.
    const cairo_rectangle_int_t whole = toInt(area);
    cairo_region_t* uncovered = cairo_region_create_rectangle(&whole);
    cairo_rectangle_int_t moved = whole;
    moved.x += int(std::lround(dx));
    moved.y += int(std::lround(dy));
    cairo_region_subtract_rectangle(uncovered, &moved);
    for (int i = 0; i < cairo_region_num_rectangles(uncovered); ++i) {
        cairo_rectangle_int_t u;
        cairo_region_get_rectangle(uncovered, i, &u);
        markNeedsDisplay(view, HIRect{{double(u.x), double(u.y)}, {double(u.width), double(u.height)}});
    }
    cairo_region_destroy(uncovered);
    return 0;
}

// The region and the number are ignored, so tracking covers the view's whole rect. mouseInside is
// reset so the next mouse position inside sends an enter event, and the returned area ref is the
// view itself.
OSStatus HIViewNewTrackingArea(HIViewRef view, RgnHandle, uint64_t, HIViewTrackingAreaRef* area)
{
    if (!view)
        return paramErr;
    view->tracking = true;
    view->mouseInside = false;
    if (area)
        *area = reinterpret_cast<HIViewTrackingAreaRef>(view);
    return 0;
}

OSStatus HIViewGetViewForMouseEvent(HIViewRef start, EventRef event, HIViewRef* view)
{
    if (!start || !event || !view)
        return paramErr;
    HIPoint where{};
    // The point is the window-space mouse location that CarbonSendMouse and CarbonSendWheel store.
    // A point outside start gives a null view with status 0.
    if (GetEventParameter(event, fourCC("wmou"), fourCC("hipt"), nullptr, sizeof where, nullptr, &where) != 0)
        return eventParameterNotFoundErr;
    *view = deepestViewAt(start, where);
    return 0;
}

OSStatus SetControlDragTrackingEnabled(ControlRef control, Boolean enabled)
{
    if (!control)
        return paramErr;
    control->dragTracking = enabled != 0;
    return 0;
}

OSStatus SetAutomaticControlDragTrackingEnabledForWindow(WindowRef window, Boolean enabled)
{
    carbon::Window* w = carbon::findWindow(window);
    if (!w)
        return paramErr;
    w->autoDragTracking = enabled != 0;
    return 0;
}

// ---- Drawing and pixels ----

int32_t CarbonDrawWindow(WindowRef window)
{
    carbon::Window* w = carbon::findWindow(window);
    if (!w || !w->root)
        return 0;
    std::vector<ControlRef> all;
    collectViews(w->root, all);
    if (!carbon::isCompositing(window))
        takeUpdateList(*w, all);
    // Returns how many draw events were sent, and 0 when the window has no root.
    int32_t count = 0;
    for (ControlRef view : all) {
        // A view may go away while an earlier one draws.
        if (std::find(w->controls.begin(), w->controls.end(), view) == w->controls.end() || !view->needsDisplay)
            continue;
        // The region is detached before drawing, so a handler that marks display while it draws
        // starts a new region for the next pass instead of losing it.
        cairo_region_t* area = view->needsDisplay;
        view->needsDisplay = nullptr;
        if (cairo_region_is_empty(area)) {
            cairo_region_destroy(area);
            continue;
        }
        sendDraw(view, area, true);
        ++count;
    }
    // The window is presented even when no view drew.
    carbon::presentWindow(window);
    return count;
}

OSStatus CarbonDrawView(HIViewRef view, const Rect* rects, int32_t count, Boolean withContext)
{
    if (!view)
        return paramErr;
    cairo_region_t* area = nullptr;
    // The rects are in view coordinates; without any, the event carries no region. The view's
    // pending region is not changed.
    if (count > 0 && rects) {
        area = cairo_region_create();
        for (int32_t i = 0; i < count; ++i) {
            const cairo_rectangle_int_t r{rects[i].left, rects[i].top, rects[i].right - rects[i].left,
                                          rects[i].bottom - rects[i].top};
            cairo_region_union_rectangle(area, &r);
        }
    }
    const OSStatus result = sendDraw(view, area, withContext != 0);
    carbon::presentWindow(view->window);
    return result;
}

Boolean CarbonViewNeedsDisplayBounds(HIViewRef view, HIRect* bounds)
{
    if (!view || !view->needsDisplay || cairo_region_is_empty(view->needsDisplay))
        return false;
    cairo_rectangle_int_t r;
    // Reports the extents, the smallest rect covering every pending piece; bounds may be null when
    // only the answer is wanted.
    cairo_region_get_extents(view->needsDisplay, &r);
    if (bounds)
        *bounds = HIRect{{double(r.x), double(r.y)}, {double(r.width), double(r.height)}};
    return true;
}

uint32_t CarbonWindowPixel(WindowRef window, int16_t x, int16_t y)
{
    carbon::Window* w = carbon::findWindow(window);
    return w ? QDPortPixel(w->port, x, y) : 0;
}

int32_t CarbonWriteWindowPng(WindowRef window, const char* path)
{
    carbon::Window* w = carbon::findWindow(window);
    // Returns -50 for an unknown window and the port writer's result otherwise.
    return w ? QDWritePortPng(w->port, path) : -50;
}

// ---- Input ----

OSStatus CarbonSendMouse(WindowRef window, UInt32 kind, double x, double y, uint16_t button, UInt32 clickCount,
                         UInt32 modifiers)
{
    carbon::Window* w = carbon::findWindow(window);
    if (!w)
        return paramErr;
    const HIPoint where{x, y};
    // Tracking is updated before the mouse event, so enter and exit handlers run first.
    carbon::updateTracking(window, where);
    EventRef event = carbon::newEvent("mous", kind);
    carbon::setParam(event, "wmou", "hipt", where);
    // The window point goes under one parameter and the global point, offset by the window's left
    // and top, under another. The event goes to the window's target, not to a view.
    carbon::setParam(event, "mous", "hipt", HIPoint{x + w->left, y + w->top});
    carbon::setParam(event, "mbtn", "mbtn", button);
    carbon::setParam(event, "ccnt", "magn", clickCount);
    carbon::setParam(event, "kmod", "magn", modifiers);
    carbon::setParam(event, "wind", "wind", window);
    const OSStatus result = SendEventToEventTarget(event, &w->target);
    ReleaseEvent(event);
    return result;
}

OSStatus CarbonSendWheel(WindowRef window, double x, double y, uint16_t axis, int32_t delta, UInt32 modifiers)
{
    carbon::Window* w = carbon::findWindow(window);
    if (!w)
        return paramErr;
    EventRef event = carbon::newEvent("mous", 10);
    const HIPoint where{x, y};
    carbon::setParam(event, "wmou", "hipt", where);
    carbon::setParam(event, "mous", "hipt", HIPoint{x + w->left, y + w->top});
    carbon::setParam(event, "mwax", "mwax", axis);
    carbon::setParam(event, "mwdl", "long", delta);
    carbon::setParam(event, "kmod", "magn", modifiers);
    // No tracking update happens for the wheel. The event goes to the deepest view under the
    // point, or to the window when there is no root or no view there.
    ControlRef view = w->root ? deepestViewAt(w->root, where) : nullptr;
    const OSStatus result = SendEventToEventTarget(event, view ? &view->target : &w->target);
    ReleaseEvent(event);
    return result;
}

EventRef CarbonNewKeyEvent(UInt32 kind, char character, UInt32 keyCode, UInt32 modifiers)
{
    // The event is returned without being sent or released.
    EventRef event = carbon::newEvent("keyb", kind);
    carbon::setParam(event, "kchr", "TEXT", character);
    carbon::setParam(event, "kcod", "magn", keyCode);
    carbon::setParam(event, "kmod", "magn", modifiers);
    return event;
}

EventRef CarbonNewTextInputEvent(EventRef keyEvent)
{
    EventRef event = carbon::newEvent("text", 2);
    // A null key event gives a text-input event with no key event attached.
    if (keyEvent)
        carbon::setParam(event, "tske", "evrf", keyEvent);
    return event;
}

} // extern "C"
