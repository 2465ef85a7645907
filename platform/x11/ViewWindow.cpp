/*
 * Hosts a headless view inside a foreign X window. create() makes a child window of the parent's
 * visual at the view's frame, an XDND drop target, and a HostView that the view is added to.
 * present() lets the view draw and copies the changed rects to the window; it also follows frame
 * and cursor changes and keeps a TextFieldWindow over the first responder while that is a text
 * field. handleEvent() turns X input into headless events posted to the view, routes the field
 * window's events to it, and forwards keys the view leaves untaken to the parent. detach() undoes
 * all of this once and is also what the destructor runs.
 */
#include "ViewWindow.h"

#include "Connection.h"
#include "Cursors.h"
#include "Keyboard.h"
#include "TextFieldWindow.h"
#include "XdndTarget.h"

#include "ClassRegistry.h"
#include "EventInjection.h"
#include "HeadlessView.h"
#include "ImageSurface.h"
#include "Message.h"
#include "TextField.h"

#include <cairo-xcb.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform {
namespace x11 {

using headless::Event;
using headless::EventType;
using headless::Point;
using headless::Rect;

namespace {

// Pointer motion is taken with or without a button held, since the view gets mouseMoved; structure
// notify brings the window's own DestroyNotify.
constexpr std::uint32_t eventMask = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                                    XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
                                    XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW |
                                    XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                                    XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_FOCUS_CHANGE;

// A window side for a view side: whole pixels, at least 1 (X has no empty windows).
int side(double length)
{
    // For example, 99.2 gives 100 and 0 gives 1, and anything over 32767 is capped there.
    return int(std::max(1.0, std::min(32767.0, std::ceil(length))));
}

// Keeps a view alive while one of its own methods runs: the frame may let go of it from inside.
class ViewHold {
public:
    explicit ViewHold(objc::Object* view) : view_(view) { view_->retain(); }
    ~ViewHold() { view_->release(); }
    ViewHold(const ViewHold&) = delete;
    ViewHold& operator=(const ViewHold&) = delete;

private:
    objc::Object* view_;
};

} // namespace

std::unique_ptr<ViewWindow> ViewWindow::create(Connection& connection, objc::Object* view, std::uint32_t parent)
{
    // Null for no view, no parent or a broken connection. Further down it is also null when the
    // parent cannot be queried, is not InputOutput, or has a visual the connection does not know.
    if (!view || !parent || connection.broken())
        return nullptr;
    xcb_connection_t* c = connection.xcb();
    // All three requests go out before any reply is awaited, so they cost one round trip.
    const xcb_get_window_attributes_cookie_t attributesCookie = xcb_get_window_attributes(c, parent);
    const xcb_get_geometry_cookie_t geometryCookie = xcb_get_geometry(c, parent);
    const xcb_translate_coordinates_cookie_t placeCookie =
        xcb_translate_coordinates(c, parent, connection.screen()->root, 0, 0);
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(c, attributesCookie, nullptr);
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, geometryCookie, nullptr);
    xcb_translate_coordinates_reply_t* place = xcb_translate_coordinates_reply(c, placeCookie, nullptr);
    // An InputOnly parent cannot hold an InputOutput child, so it is refused.
    const bool parentUsable = attributes && geometry && place && attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
    const std::uint32_t visual = parentUsable ? attributes->visual : 0;
    const std::uint8_t depth = parentUsable ? geometry->depth : 0;
    const Point parentOnScreen = parentUsable ? Point{double(place->dst_x), double(place->dst_y)} : Point{};
    std::free(attributes);
    std::free(geometry);
    std::free(place);
    xcb_visualtype_t* visualType = parentUsable ? connection.visualType(visual) : nullptr;
    if (!visualType)
        return nullptr;

    std::unique_ptr<ViewWindow> w(new ViewWindow(connection, view, parent));
    const Rect frame = headless::viewFrame(view);
    // The position is truncated toward zero and the size rounded up by side(); present() compares
    // the same forms to detect a move or resize.
    w->viewOrigin_ = Point{std::trunc(frame.x), std::trunc(frame.y)};
    w->width_ = side(frame.width);
    w->height_ = side(frame.height);
    // The parent's root position gives the host window its screen origin until pointer events set
    // it again through place().
    w->hostWindow_.setScreenOrigin(parentOnScreen);

    // A visual other than the root's needs a colormap and a border pixel of its own.
    w->colormap_ = xcb_generate_id(c);
    xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, w->colormap_, connection.screen()->root, visual);
    w->window_ = xcb_generate_id(c);
    const std::uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 0, eventMask, w->colormap_};
    // The create is checked, so a refused window shows up here rather than as a later asynchronous
    // error.
    xcb_generic_error_t* error = xcb_request_check(
        c, xcb_create_window_checked(c, depth, w->window_, parent, std::int16_t(w->viewOrigin_.x),
                                     std::int16_t(w->viewOrigin_.y), std::uint16_t(w->width_),
                                     std::uint16_t(w->height_), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual,
                                     XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP,
                                     values));
    if (error) {
        std::free(error);
        // Clearing window_ and view_ makes the destructor's detach skip destroying a window and
        // removing the view; it still frees the colormap.
        w->window_ = 0;
        w->view_ = nullptr;
        return nullptr;
    }
    xcb_map_window(c, w->window_);
    w->target_ = cairo_xcb_surface_create(c, w->window_, visualType, w->width_, w->height_);
    connection.noteCairoDevice(cairo_surface_get_device(w->target_));

    // Every ViewWindow that create() returns has both the drop target and the host view.
    w->dropTarget_ = std::make_unique<XdndTarget>(connection, w->window_);
    w->hostView_ = std::make_unique<headless::HostView>(w->hostWindow_, Point{0, 0});
    // The view becomes a subview of the host view, which sits at 0,0 in hostWindow_.
    headless::addSubview(*w->hostView_, view);
    xcb_flush(c);
    return w;
}

ViewWindow::ViewWindow(Connection& connection, objc::Object* view, std::uint32_t parent)
    : connection_(connection), view_(view), parent_(parent)
{
}

ViewWindow::~ViewWindow()
{
    detach();
}

// A drag message is taken only while attached, and only when the drop target matches it against
// the parent window.
bool ViewWindow::takesDragMessage(const xcb_generic_event_t* event) const
{
    return view_ && dropTarget_ && dropTarget_->isForMe(event, parent_);
}

bool ViewWindow::owns(std::uint32_t id) const
{
    // Id 0 never matches, so an absent field window is not taken for a hit.
    return id && (id == window_ || (field_ && field_->window() == id));
}

// Runs once; later calls return at once. The field window goes first, since it is a child of
// window_ and holds a retain on its field. XDND awareness is withdrawn while the window still
// exists, then the view leaves its superview. The surface is finished before its window is
// destroyed, and the colormap is freed last.
void ViewWindow::detach()
{
    if (detached_)
        return;
    detached_ = true;
    field_.reset();
    // gone_ means the server has already destroyed the window, so no request may name it.
    if (dropTarget_ && !connection_.broken() && !gone_)
        dropTarget_->setAware(false);
    if (view_ && hostView_)
        headless::removeFromSuperview(view_);
    view_ = nullptr;
    if (target_) {
        cairo_surface_finish(target_);
        cairo_surface_destroy(target_);
        target_ = nullptr;
    }
    xcb_connection_t* c = connection_.xcb();
    if (!connection_.broken()) {
        if (window_ && !gone_)
            xcb_destroy_window(c, window_);
        if (colormap_)
            xcb_free_colormap(c, colormap_);
        xcb_flush(c);
    }
    // Setting gone_ also keeps present and copyToWindow away from a detached window.
    gone_ = true;
    colormap_ = 0;
}

// Called for each frame. The view draws under a hold, the text field follows the first responder
// and blinks, and XDND awareness follows the view's registered drag types. After any resize, so
// that the surface size matches, only the rects the view reports as changed are copied.
void ViewWindow::present()
{
    if (!view_ || gone_ || connection_.broken())
        return;
    xcb_connection_t* c = connection_.xcb();
    {
        ViewHold hold(view_);
        headless::display(view_);
    }
    syncTextField();
    if (field_)
        field_->blink();
    dropTarget_->setAware(!headless::registeredDraggedTypes(view_).empty());
    const std::vector<Rect> changed = headless::takeChangedRects(view_);

    const Rect frame = headless::viewFrame(view_);
    const Point origin{std::trunc(frame.x), std::trunc(frame.y)};
    const int width = side(frame.width);
    const int height = side(frame.height);
    if (origin.x != viewOrigin_.x || origin.y != viewOrigin_.y || width != width_ || height != height_) {
        viewOrigin_ = origin;
        width_ = width;
        height_ = height;
        const std::uint32_t values[] = {std::uint32_t(std::int32_t(origin.x)), std::uint32_t(std::int32_t(origin.y)),
                                        std::uint32_t(width), std::uint32_t(height)};
        xcb_configure_window(c, window_,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             values);
        cairo_xcb_surface_set_size(target_, width, height);
    }

    // The cursor attribute is sent only when the system cursor changes, or the first time while
    // cursorSet_ is false.
    const headless::SystemCursor cursor = headless::currentCursor();
    if (!cursorSet_ || cursor != cursor_) {
        const std::uint32_t id = connection_.cursors().cursorFor(cursor);
        xcb_change_window_attributes(c, window_, XCB_CW_CURSOR, &id);
        cursor_ = cursor;
        cursorSet_ = true;
    }
    copyToWindow(changed);
    xcb_flush(c);
}

// Clips to the union of the rects and copies the view's surface with SOURCE, so its pixels, alpha
// included, replace the window's instead of blending. No rects means no drawing at all.
void ViewWindow::copyToWindow(const std::vector<Rect>& rects)
{
    const draw::ImageSurface* surface = view_ ? headless::surface(view_) : nullptr;
    if (!surface || !target_ || rects.empty() || gone_)
        return;
    cairo_t* cr = cairo_create(target_);
    for (const Rect& r : rects)
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, surface->cairoSurface(), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Pushes cairo's pending drawing out to the X connection; the caller's xcb_flush then sends
    // it.
    cairo_surface_flush(target_);
}

void ViewWindow::handleEvent(const xcb_generic_event_t* event)
{
    if (!view_)
        return;
    // Events for the field's own window go to the field under a view hold. fieldBusy_ keeps
    // syncTextField from replacing or destroying field_ while the field's handleEvent is still on
    // the stack.
    if (field_ && field_->window() && windowOfEvent(event) == field_->window()) {
        ViewHold hold(view_);
        ++fieldBusy_;
        field_->handleEvent(event);
        --fieldBusy_;
        const std::uint8_t type = event->response_type & 0x7f;
        // A key in the field may have moved the key view; then the X focus goes to the parent.
        if (type == XCB_KEY_PRESS)
            followKeyViewMoves(reinterpret_cast<const xcb_key_press_event_t*>(event)->time);
        if (view_)
            syncTextField();
        return;
    }
    switch (event->response_type & 0x7f) {
    case XCB_EXPOSE: {
        const auto* e = reinterpret_cast<const xcb_expose_event_t*>(event);
        // An expose copies the exposed area from the view's last surface without asking the view
        // to draw.
        copyToWindow({Rect{double(e->x), double(e->y), double(e->width), double(e->height)}});
        xcb_flush(connection_.xcb());
        break;
    }
    case XCB_BUTTON_PRESS:
        button(event, true);
        break;
    case XCB_BUTTON_RELEASE:
        button(event, false);
        break;
    case XCB_MOTION_NOTIFY:
        motion(event);
        break;
    case XCB_ENTER_NOTIFY:
        crossing(event, true);
        break;
    case XCB_LEAVE_NOTIFY:
        crossing(event, false);
        break;
    case XCB_KEY_PRESS:
        key(event, true);
        break;
    case XCB_KEY_RELEASE:
        key(event, false);
        break;
    case XCB_DESTROY_NOTIFY:
        // The server has destroyed this window; gone_ stops any further request on it.
        if (reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == window_)
            gone_ = true;
        break;
    case XCB_CLIENT_MESSAGE:
        // The callback runs for the drag messages the drop target delivers. The parent's screen
        // position is asked afresh on each one, so a host window moved since create() is still
        // placed right.
        dropTarget_->handleEvent(event, [this](headless::DragMessage message, const headless::Pasteboard& pasteboard,
                                               int rootX, int rootY) -> unsigned long {
            if (!view_)
                return 0;
            xcb_connection_t* c = connection_.xcb();
            xcb_translate_coordinates_reply_t* at =
                xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, parent_, connection_.screen()->root, 0, 0),
                                                nullptr);
            if (at)
                hostWindow_.setScreenOrigin(Point{double(at->dst_x), double(at->dst_y)});
            std::free(at);
            hostWindow_.setPointerOnScreen(Point{double(rootX), double(rootY)});
            ViewHold hold(view_);
            return headless::postDrag(view_, message, pasteboard);
        });
        break;
    default:
        break;
    }
}

// Converts an event position in this window to the host window's space by adding the view's
// origin, and derives the host window's screen origin from the root position. With the view at
// 30,40, an event at 5,6 and root 505,606, the location is 35,46 and the screen origin 470,560.
Point ViewWindow::place(std::int16_t rootX, std::int16_t rootY, std::int16_t x, std::int16_t y)
{
    const Point inWindow{viewOrigin_.x + x, viewOrigin_.y + y};
    hostWindow_.setScreenOrigin(Point{rootX - inWindow.x, rootY - inWindow.y});
    hostWindow_.setPointerOnScreen(Point{double(rootX), double(rootY)});
    return inWindow;
}

void ViewWindow::post(const Event& event)
{
    if (!view_)
        return;
    ViewHold hold(view_);
    headless::postEvent(view_, event);
}

// Wheel buttons post only on press, as scrollWheel with buttonNumber -1. Other mapped buttons post
// a down or up event, and detail codes with neither mapping post nothing.
void ViewWindow::button(const xcb_generic_event_t* event, bool press)
{
    const auto* e = reinterpret_cast<const xcb_button_press_event_t*>(event);
    Event out;
    out.locationInWindow = place(e->root_x, e->root_y, e->event_x, e->event_y);
    out.modifierFlags = modifierFlags(e->state);
    if (const std::optional<WheelStep> wheel = wheelStep(e->detail)) {
        if (!press)
            return;
        out.type = EventType::scrollWheel;
        out.buttonNumber = -1;
        out.deltaX = wheel->deltaX;
        out.deltaY = wheel->deltaY;
        post(out);
    } else if (const std::optional<long> number = buttonNumber(e->detail)) {
        out.buttonNumber = *number;
        // The button is removed before a press adds it back, so held_ never lists a number twice;
        // a release only removes it.
        held_.erase(std::remove(held_.begin(), held_.end(), *number), held_.end());
        if (press) {
            // A press takes the X focus so that later keys come to this window.
            xcb_set_input_focus(connection_.xcb(), XCB_INPUT_FOCUS_PARENT, window_, e->time);
            held_.push_back(*number);
            out.type = downType(*number);
            out.clickCount = clicks_.press(*number, e->time, e->event_x, e->event_y);
        } else {
            out.type = upType(*number);
            // Releases always carry a click count of 1.
            out.clickCount = 1;
        }
        post(out);
    }
    // Passed-on events are taken so they do not pile up; for mouse events they are not looked at.
    if (hostView_)
        hostView_->takePassedOn();
}

void ViewWindow::motion(const xcb_generic_event_t* event)
{
    const auto* e = reinterpret_cast<const xcb_motion_notify_event_t*>(event);
    Event out;
    out.locationInWindow = place(e->root_x, e->root_y, e->event_x, e->event_y);
    out.modifierFlags = modifierFlags(e->state);
    out.type = EventType::mouseMoved;
    // A drag belongs to the held button that comes first: left, right, middle, fourth, fifth.
    for (long number = 0; number < 5; ++number)
        if (std::find(held_.begin(), held_.end(), number) != held_.end()) {
            out.type = draggedType(number);
            out.buttonNumber = number;
            break;
        }
    post(out);
    if (hostView_)
        hostView_->takePassedOn();
}

void ViewWindow::crossing(const xcb_generic_event_t* event, bool entered)
{
    const auto* e = reinterpret_cast<const xcb_enter_notify_event_t*>(event);
    // Grabs and pointer moves into a child window of our own are no crossing of the view.
    if (e->mode != XCB_NOTIFY_MODE_NORMAL || e->detail == XCB_NOTIFY_DETAIL_INFERIOR)
        return;
    Event out;
    out.type = entered ? EventType::mouseEntered : EventType::mouseExited;
    out.locationInWindow = place(e->root_x, e->root_y, e->event_x, e->event_y);
    out.modifierFlags = modifierFlags(e->state);
    // With buttons held, the crossing names the one held longest, the first in held_.
    out.buttonNumber = held_.empty() ? -1 : held_.front();
    post(out);
    if (hostView_)
        hostView_->takePassedOn();
}

// Modifier keys skip the view and go straight to the parent. Other keys post keyDown or keyUp. If
// the view passed the event back up (keyDown: or keyUp: came out), the raw key goes to the parent,
// unless the key view moved, in which case the parent gets the X focus instead.
void ViewWindow::key(const xcb_generic_event_t* event, bool press)
{
    const auto* e = reinterpret_cast<const xcb_key_press_event_t*>(event);
    const std::uint32_t keysym = connection_.keyboard().keysym(e->detail, e->state);
    if (isModifierKeysym(keysym)) {
        forwardKey(event);
        return;
    }
    const KeyFromKeysym key = keyFromKeysym(keysym);
    Event out;
    out.type = press ? EventType::keyDown : EventType::keyUp;
    out.locationInWindow = place(e->root_x, e->root_y, e->event_x, e->event_y);
    out.modifierFlags = modifierFlags(e->state);
    out.charactersIgnoringModifiers = key.characters;
    out.keyCode = key.keyCode;
    post(out);
    if (!view_ || !hostView_)
        return;
    bool untaken = false;
    // Once set, untaken stays true; the loop still walks the whole list that takePassedOn handed
    // back.
    for (const headless::HostView::PassedEvent& passed : hostView_->takePassedOn())
        untaken = untaken || passed.selector == "keyDown:" || passed.selector == "keyUp:";
    if (!hostWindow_.takeKeyViewMoves().empty())
        xcb_set_input_focus(connection_.xcb(), XCB_INPUT_FOCUS_PARENT, parent_, e->time);
    else if (untaken)
        forwardKey(event);
    syncTextField();
    xcb_flush(connection_.xcb());
}

void ViewWindow::followKeyViewMoves(std::uint32_t time)
{
    if (!hostWindow_.takeKeyViewMoves().empty()) {
        xcb_set_input_focus(connection_.xcb(), XCB_INPUT_FOCUS_PARENT, parent_, time);
        xcb_flush(connection_.xcb());
    }
}

// Keeps field_ matching the first responder. A field window exists only while the responder has
// text field state and sits directly in the view or in one container inside it. A mismatched or
// unwanted field window is destroyed first; then one is made for the responder, or the kept one
// follows its place.
void ViewWindow::syncTextField()
{
    if (fieldBusy_ || !view_ || gone_ || connection_.broken())
        return;
    objc::Object* responder = hostWindow_.firstResponder();
    Box place;
    Box inside;
    const bool wanted = responder && headless::textFieldState(responder) && fieldPlace(responder, place, inside);
    // For a different responder the old window simply goes, without restoring focus, since the new
    // TextFieldWindow takes the focus in its constructor.
    if (field_ && (!wanted || field_->field() != responder)) {
        const std::uint32_t shown = field_->window();
        field_.reset();
        if (!wanted) {
            // The focus comes back to the view, unless something else has it now.
            xcb_connection_t* c = connection_.xcb();
            xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
            // The focus counts as ours when it was on the field window, on nothing, or on
            // PointerRoot; focus that went elsewhere is left alone.
            const bool ours = focus && (focus->focus == shown || focus->focus == XCB_NONE ||
                                        focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT);
            std::free(focus);
            if (ours)
                xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, window_, XCB_CURRENT_TIME);
        }
    }
    if (wanted && !field_)
        field_ = std::make_unique<TextFieldWindow>(connection_, connection_.selections(), responder, window_, place,
                                                   inside);
    else if (field_)
        field_->update(place, inside);
    xcb_flush(connection_.xcb());
}

// False when the field is neither a direct subview of the view nor inside a container that is one;
// place and inside are then left as they were.
bool ViewWindow::fieldPlace(objc::Object* field, Box& place, Box& inside) const
{
    const auto box = [](const Rect& r) {
        return Box{int(std::lround(r.x)), int(std::lround(r.y)), int(std::lround(r.width)), int(std::lround(r.height))};
    };
    objc::Object* parent = headless::parentView(field);
    const Rect own = headless::viewFrame(field);
    if (parent == view_) {
        place = box(own);
        // Directly in the view the whole field shows, so inside covers place from 0,0.
        inside = Box{0, 0, place.width, place.height};
        return true;
    }
    // In a container inside the view: the container is what shows (the field's visible part);
    // a container that is not flipped counts the field's place from its bottom.
    if (!parent || headless::parentView(parent) != view_)
        return false;
    const Rect container = headless::viewFrame(parent);
    const bool flipped = objc::respondsToSelector(parent, "isFlipped") && objc::send<bool()>(parent, "isFlipped");
    place = box(container);
    // For an unflipped container 100 high holding a field at y 10 that is 20 high, inside y = 100
    // - 10 - 20 = 70.
    inside = box(Rect{own.x, flipped ? own.y : container.height - own.y - own.height, own.width, own.height});
    return true;
}

// Sends the key again to the parent as if it had happened there. The coordinates move into the
// parent's space by the view's origin, event becomes the parent and child becomes this window.
// With propagate 0, only clients selecting that key mask on the parent receive it.
void ViewWindow::forwardKey(const xcb_generic_event_t* event)
{
    xcb_key_press_event_t copy = *reinterpret_cast<const xcb_key_press_event_t*>(event);
    const bool press = (copy.response_type & 0x7f) == XCB_KEY_PRESS;
    copy.event_x = std::int16_t(copy.event_x + viewOrigin_.x);
    copy.event_y = std::int16_t(copy.event_y + viewOrigin_.y);
    copy.event = parent_;
    copy.child = window_;
    xcb_send_event(connection_.xcb(), 0, parent_, press ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                   reinterpret_cast<const char*>(&copy));
    xcb_flush(connection_.xcb());
}

} // namespace x11
} // namespace platform
