/*
 * Runs the source side of an XDND drag of one file. The constructor makes a hidden input-only
 * window, which owns the drag selection and names the source in every message; it then draws a
 * floating icon window, grabs pointer and keyboard, and places the first motion. The owner then
 * routes X events through handleEvent and calls tick now and then. Motions find the aware window
 * under the pointer and send enter, leave and position messages, with at most one position
 * awaiting its status; a release of buttons 1-3 drops or gives up, Escape cancels, and selection
 * requests get the file as a URI list or a plain path. stage_ moves from dragging to dropped to
 * over, and end releases grabs, icon and selection once, whichever path gets there first.
 */
#include "FileDrag.h"

#include "Connection.h"
#include "Cursors.h"
#include "Keyboard.h"
#include "Selections.h"
#include "WindowPicture.h"

#include "GraphicsContext.h"
#include "ImageSurface.h"
#include "TextFont.h"

#include <cairo-xcb.h>
#include <xcb/shape.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace platform {
namespace x11 {

namespace {

// The version offered to targets; findTarget lowers it to the target's own when that is older, and
// turns away versions below 3.
constexpr int xdndVersion = 5;
// How long tick waits after a drop for the target's finished message before ending the drag
// itself.
constexpr std::chrono::seconds finishTimeout{5};
// Used for the grab and for every cursor change, because changing the active grab replaces its
// event mask as well.
constexpr std::uint16_t grabEvents =
    XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;

// Bytes kept as they are in the URI; '/' stays so the path's separators survive. Every other byte,
// including each byte of a multi-byte UTF-8 character, is percent-escaped.
bool unreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '/';
}

// A property of window as 32-bit values; empty when it is missing or of another type.
std::vector<std::uint32_t> property32(xcb_connection_t* c, std::uint32_t window, std::uint32_t name, std::uint32_t type)
{
    std::vector<std::uint32_t> out;
    // Reads at most 16 values, since the length counts 4-byte units; that is enough for the
    // version atom and the window ids asked for here.
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, 16), nullptr);
    // The format and type checks turn a property of another shape into the empty result.
    if (reply && reply->format == 32 && reply->type == type) {
        const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        out.assign(values, values + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return out;
}

bool hasProperty(xcb_connection_t* c, std::uint32_t window, std::uint32_t name)
{
    // A length of 0 asks for no data; the reply's type alone tells whether the property exists,
    // and it is None when it does not.
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr);
    const bool has = reply && reply->type != XCB_NONE;
    std::free(reply);
    return has;
}

} // namespace

std::string FileDrag::uriList(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out = "file://";
    for (char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        if (unreserved(c)) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out + "\r\n";
}

FileDrag::FileDrag(Connection& connection, std::uint32_t grabWindow, const std::string& path, int rootX, int rootY,
                   int iconDx, int iconDy)
    : connection_(connection), grabWindow_(grabWindow), uriList_(uriList(path)), path_(path), iconDx_(iconDx),
      iconDy_(iconDy)
{
    // On a broken connection the drag is over before it starts, so end returns at once and sends
    // nothing.
    if (connection_.broken()) {
        stage_ = Stage::over;
        return;
    }
    atoms_ = XdndAtoms(connection_);
    xcb_connection_t* c = connection_.xcb();
    window_ = xcb_generate_id(c);
    // The 1x1 input-only window at -1,-1 is never mapped; it only owns the selection and names the
    // source in messages, so targets can ask it for the data.
    xcb_create_window(c, 0, window_, connection_.screen()->root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    // Offers the URI list and plain UTF-8 text, the same two types the enter message carries.
    const std::uint32_t types[] = {atoms_.uriList, atoms_.plainUtf8};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, atoms_.typeList, XCB_ATOM_ATOM, 32, 2, types);
    xcb_set_selection_owner(c, window_, atoms_.selection, XCB_CURRENT_TIME);
    makeIcon(path);
    // Without the pointer grab no motion would arrive, so the drag ends at once, giving up the
    // selection and taking the icon down.
    if (!grab()) {
        end();
        return;
    }
    // Placing the icon and looking for a target at the start point means the drag does not wait
    // for the first motion.
    motion(rootX, rootY, XCB_CURRENT_TIME);
    xcb_flush(c);
}

FileDrag::~FileDrag()
{
    // A target still under the pointer mid-drag gets a leave, so it is not left expecting a drop;
    // after a drop it is left to finish.
    if (stage_ == Stage::dragging && target_.window)
        leave();
    end();
    if (window_ && !connection_.broken()) {
        xcb_destroy_window(connection_.xcb(), window_);
        xcb_flush(connection_.xcb());
    }
}

bool FileDrag::grab()
{
    xcb_connection_t* c = connection_.xcb();
    // Nothing has accepted yet, so the grab starts with the not-allowed cursor.
    cursor_ = connection_.cursors().cursorFor(headless::SystemCursor::operationNotAllowed);
    xcb_grab_pointer_reply_t* pointer = xcb_grab_pointer_reply(
        c,
        xcb_grab_pointer(c, 0, grabWindow_, grabEvents, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, cursor_,
                         XCB_CURRENT_TIME),
        nullptr);
    // The pointer grab waits for its reply because everything after depends on it; a null reply
    // counts as a failed grab.
    grabbed_ = pointer && pointer->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(pointer);
    if (!grabbed_)
        return false;
    // Escape needs the keyboard; without it the drag still goes on.
    std::free(xcb_grab_keyboard_reply(
        c, xcb_grab_keyboard(c, 0, grabWindow_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr));
    return true;
}

bool FileDrag::handleEvent(const xcb_generic_event_t* event)
{
    // Once the drag is over, every event goes back to the caller.
    if (stage_ == Stage::over)
        return false;
    const std::uint8_t type = event->response_type & 0x7f;
    if (stage_ == Stage::dragging) {
        switch (type) {
        case XCB_MOTION_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_motion_notify_event_t*>(event);
            motion(e->root_x, e->root_y, e->time);
            return true;
        }
        case XCB_BUTTON_RELEASE: {
            const auto* e = reinterpret_cast<const xcb_button_release_event_t*>(event);
            // Only buttons 1-3 end the drag; wheel buttons 4-7 send press and release pairs, and
            // both halves are swallowed.
            if (e->detail >= 1 && e->detail <= 3)
                release(e->time);
            return true;
        }
        // While dragging, the grab's other input belongs to the drag, so it is consumed and views
        // never react to it.
        case XCB_BUTTON_PRESS:
        case XCB_KEY_RELEASE:
            return true;
        case XCB_KEY_PRESS: {
            const auto* e = reinterpret_cast<const xcb_key_press_event_t*>(event);
            if (connection_.keyboard().keysym(e->detail, e->state) == XKB_KEY_Escape)
                cancel();
            return true;
        }
        default:
            break;
        }
    }
    // XDND replies reach window_ in any stage, so a finished message still counts after the drop;
    // other client messages are left to the caller.
    if (type == XCB_CLIENT_MESSAGE) {
        const auto* e = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (e->window != window_ || e->format != 32)
            return false;
        if (e->type == atoms_.status)
            status(*e);
        else if (e->type == atoms_.finished)
            finished(*e);
        return true;
    }
    // Requests to window_ are answered in any stage, which lets a target fetch the data between
    // the drop and its finished message.
    if (type == XCB_SELECTION_REQUEST) {
        const auto* e = reinterpret_cast<const xcb_selection_request_event_t*>(event);
        if (e->owner != window_)
            return false;
        answer(*e);
        return true;
    }
    // Losing the selection needs no action; the event is only claimed as the drag's own.
    if (type == XCB_SELECTION_CLEAR)
        return reinterpret_cast<const xcb_selection_clear_event_t*>(event)->owner == window_;
    return false;
}

void FileDrag::tick()
{
    // Only a dropped drag times out; while dragging, the user's release or Escape decides.
    if (stage_ == Stage::dropped && std::chrono::steady_clock::now() >= finishBy_)
        end();
}

void FileDrag::cancel()
{
    if (stage_ == Stage::dragging && target_.window)
        leave();
    end();
}

void FileDrag::motion(int rootX, int rootY, std::uint32_t time)
{
    rootX_ = rootX;
    rootY_ = rootY;
    time_ = time;
    moveIcon(rootX, rootY);
    const Target found = findTarget(rootX, rootY);
    // Moving onto another window sends leave to the old target before enter to the new one;
    // staying over the same window sends neither.
    if (found.window != target_.window) {
        if (target_.window)
            leave();
        if (found.window)
            enter(found);
    }
    if (!target_.window)
        return;
    // Only one position waits for a status at a time: more motion only sets positionWaiting_, and
    // status then sends the latest stored point, so a fast pointer cannot flood a slow target.
    if (positionInFlight_)
        positionWaiting_ = true;
    else
        sendPosition();
}

void FileDrag::release(std::uint32_t time)
{
    time_ = time;
    xcb_connection_t* c = connection_.xcb();
    // The grabs are released first, so pointer and keyboard are free again whether or not the drop
    // goes ahead.
    xcb_ungrab_pointer(c, time);
    xcb_ungrab_keyboard(c, time);
    grabbed_ = false;
    // A drop needs a target whose last status accepted; otherwise the drag leaves the target and
    // ends without dropping.
    if (target_.window && accepted_) {
        const std::uint32_t data[5] = {window_, 0, time, 0, 0};
        send(atoms_.drop, data);
        // The dropped stage keeps the selection owned so the target can still ask for the data;
        // finished or tick ends it later.
        stage_ = Stage::dropped;
        finishBy_ = std::chrono::steady_clock::now() + finishTimeout;
        if (icon_) {
            xcb_destroy_window(c, icon_);
            icon_ = 0;
        }
        xcb_flush(c);
        return;
    }
    if (target_.window)
        leave();
    end();
}

FileDrag::Target FileDrag::findTarget(int rootX, int rootY)
{
    xcb_connection_t* c = connection_.xcb();
    Target out;
    // The topmost mapped top-level window under the pointer, our own icon left out.
    std::uint32_t top = 0;
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(c, xcb_query_tree(c, connection_.screen()->root), nullptr);
    if (!tree)
        return out;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    // query_tree lists children from bottom to top, so walking from the end finds the topmost
    // window first, and the loop stops there.
    for (int i = xcb_query_tree_children_length(tree) - 1; i >= 0 && !top; --i) {
        const std::uint32_t child = children[i];
        if (child == icon_ || child == window_)
            continue;
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, child), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                              attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
        std::free(attributes);
        if (!viewable)
            continue;
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, child), nullptr);
        // The border counts on both sides: a window at x 100 with width 200 and border 1 covers
        // root x 100 to 301.
        const bool under = g && rootX >= g->x && rootY >= g->y && rootX < g->x + g->width + 2 * g->border_width &&
                           rootY < g->y + g->height + 2 * g->border_width;
        std::free(g);
        if (under)
            top = child;
    }
    std::free(tree);
    if (!top)
        return out;
    // Under a window manager the top-level is its frame: the client window (with WM_STATE)
    // inside is the one that may be aware.
    std::uint32_t candidate = top;
    // A top-level that is already aware or carries WM_STATE is the client itself. Otherwise up to
    // three levels below it are searched breadth first for the first window with WM_STATE; if none
    // has it, the frame stays the candidate.
    if (property32(c, top, atoms_.aware, XCB_ATOM_ATOM).empty() && !hasProperty(c, top, atoms_.wmState)) {
        std::vector<std::uint32_t> level{top};
        for (int depth = 0; depth < 3 && candidate == top; ++depth) {
            std::vector<std::uint32_t> next;
            for (std::uint32_t w : level) {
                xcb_query_tree_reply_t* sub = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
                if (!sub)
                    continue;
                const xcb_window_t* inside = xcb_query_tree_children(sub);
                for (int i = 0; i < xcb_query_tree_children_length(sub) && candidate == top; ++i) {
                    if (hasProperty(c, inside[i], atoms_.wmState))
                        candidate = inside[i];
                    next.push_back(inside[i]);
                }
                std::free(sub);
            }
            level.swap(next);
        }
    }
    // A proxy counts when it names itself as its own proxy.
    std::uint32_t messages = candidate;
    // A proxy counts only when its own proxy property names itself, so a property pointing
    // elsewhere is ignored. Messages then go to the proxy while still naming candidate as the
    // target.
    const std::vector<std::uint32_t> proxy = property32(c, candidate, atoms_.proxy, XCB_ATOM_WINDOW);
    if (!proxy.empty() && property32(c, proxy[0], atoms_.proxy, XCB_ATOM_WINDOW) == proxy)
        messages = proxy[0];
    const std::vector<std::uint32_t> aware = property32(c, messages, atoms_.aware, XCB_ATOM_ATOM);
    // The aware property on the window that gets the messages gives the target's version; below 3
    // the window counts as not aware.
    if (aware.empty() || aware[0] < 3)
        return out;
    out.window = candidate;
    out.messages = messages;
    out.version = int(std::min<std::uint32_t>(aware[0], xdndVersion));
    return out;
}

void FileDrag::enter(const Target& target)
{
    target_ = target;
    accepted_ = false;
    positionInFlight_ = false;
    positionWaiting_ = false;
    // The version sits in the top 8 bits of the second word, and the third and fourth words carry
    // the two offered types.
    const std::uint32_t data[5] = {window_, std::uint32_t(target.version) << 24, atoms_.uriList, atoms_.plainUtf8, 0};
    send(atoms_.enter, data);
    setCursor();
}

void FileDrag::leave()
{
    const std::uint32_t data[5] = {window_, 0, 0, 0, 0};
    send(atoms_.leave, data);
    // Clearing target_ makes later status and finished messages from the old window miss their
    // checks.
    target_ = Target{};
    accepted_ = false;
    positionInFlight_ = false;
    positionWaiting_ = false;
    setCursor();
}

void FileDrag::sendPosition()
{
    // Root x goes in the high 16 bits and y in the low 16: (300, 40) packs to 0x012C0028. The
    // stored time_ and the copy action complete the message.
    const std::uint32_t data[5] = {window_, 0, (std::uint32_t(rootX_ & 0xffff) << 16) | std::uint32_t(rootY_ & 0xffff),
                                   time_, atoms_.actionCopy};
    send(atoms_.position, data);
    positionInFlight_ = true;
    positionWaiting_ = false;
}

void FileDrag::status(const xcb_client_message_event_t& message)
{
    // A status from a window that is no longer the target, such as a late reply after leave,
    // changes nothing.
    if (message.data.data32[0] != target_.window)
        return;
    accepted_ = (message.data.data32[1] & 1) != 0;
    positionInFlight_ = false;
    setCursor();
    // The waiting position goes out only while dragging; after a drop no more positions are sent.
    if (stage_ == Stage::dragging && positionWaiting_)
        sendPosition();
}

void FileDrag::finished(const xcb_client_message_event_t& message)
{
    // Only the current target's finished message ends a dropped drag.
    if (stage_ == Stage::dropped && message.data.data32[0] == target_.window)
        end();
}

void FileDrag::send(std::uint32_t type, const std::uint32_t (&data)[5])
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    // window names the target even when the event goes to its proxy through target_.messages.
    message.window = target_.window;
    message.type = type;
    std::copy(data, data + 5, message.data.data32);
    // With no event mask and no propagation, SendEvent delivers the message to the client that
    // created target_.messages.
    xcb_send_event(connection_.xcb(), 0, target_.messages, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection_.xcb());
}

void FileDrag::setCursor()
{
    // Without a grab, after a release or a failed grab, there is no active grab cursor to change.
    if (!grabbed_)
        return;
    const std::uint32_t cursor = connection_.cursors().cursorFor(
        accepted_ ? headless::SystemCursor::dragCopy : headless::SystemCursor::operationNotAllowed);
    // Skipping an unchanged cursor saves a request on every status.
    if (cursor == cursor_)
        return;
    cursor_ = cursor;
    xcb_change_active_pointer_grab(connection_.xcb(), cursor, XCB_CURRENT_TIME, grabEvents);
}

void FileDrag::answer(const xcb_selection_request_event_t& request)
{
    // A request with no property wants the answer in the property named like the target.
    const std::uint32_t property = request.property != XCB_NONE ? request.property : request.target;
    xcb_connection_t* c = connection_.xcb();
    bool given = true;
    if (request.selection != atoms_.selection) {
        given = false;
    } else if (request.target == atoms_.targets) {
        const std::uint32_t targets[] = {atoms_.targets, atoms_.uriList, atoms_.plainUtf8};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32, 3, targets);
    } else if (request.target == atoms_.uriList) {
        // The URI list goes in 8-bit units under its own type; plain text requests get the bare
        // path, typed as the atom they asked for.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, atoms_.uriList, 8,
                            std::uint32_t(uriList_.size()), uriList_.data());
    } else if (request.target == atoms_.plainUtf8 || request.target == atoms_.utf8) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, request.target, 8,
                            std::uint32_t(path_.size()), path_.data());
    } else {
        given = false;
    }
    // A refused target or another selection gets a notify with property None, so the requestor
    // does not wait for data.
    notifySelectionRequest(c, request, given ? property : XCB_NONE);
}

void FileDrag::end()
{
    // end runs from many paths, the destructor included after cancel or a finished drop; once over
    // with nothing held, it returns without touching X.
    if (stage_ == Stage::over && !grabbed_ && !icon_)
        return;
    xcb_connection_t* c = connection_.xcb();
    // On a broken connection no X request goes out, but the icon surface still goes through
    // finishSurface and the local state is reset.
    if (!connection_.broken()) {
        if (grabbed_) {
            xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
            xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
        }
        if (icon_)
            xcb_destroy_window(c, icon_);
        xcb_set_selection_owner(c, XCB_NONE, atoms_.selection, XCB_CURRENT_TIME);
        xcb_flush(c);
    }
    finishSurface(iconTarget_);
    grabbed_ = false;
    icon_ = 0;
    stage_ = Stage::over;
}

void FileDrag::makeIcon(const std::string& path)
{
    // Only the name after the last '/' is shown; a path without one is shown whole.
    const std::string name = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    const std::unique_ptr<draw::TextFont> font = draw::TextFont::create("Sans", 11, false, false);
    const int textWidth = font ? int(std::ceil(std::max(0.0, font->textWidth(name.c_str())))) : 0;
    // 32 for the page, 4 of gap, the text and a 6 margin: a name 60 wide gives a 102 by 32
    // picture. Without a font the picture is only the page and its margins.
    iconBox_ = Box{0, 0, 32 + 4 + textWidth + 6, 32};
    iconPicture_ = draw::ImageSurface::create(iconBox_.width, iconBox_.height);
    // Without a picture no icon window is made, and the drag goes on without one.
    if (!iconPicture_)
        return;
    {
        draw::GraphicsContext g(*iconPicture_);
        // A page with a folded corner and "MIDI" on it, the name beside it, on a light ground.
        g.setFillColor({0.96, 0.96, 0.9, 1});
        g.beginPath();
        g.addRect({0, 0, double(iconBox_.width), double(iconBox_.height)});
        g.drawPath(draw::PathMode::fill);
        const draw::Point page[] = {{5, 1}, {21, 1}, {28, 8}, {28, 31}, {5, 31}};
        g.setFillColor({1, 1, 1, 1});
        g.setStrokeColor({0.2, 0.2, 0.25, 1});
        g.beginPath();
        g.addPolygon(page, 5);
        g.closePath();
        g.drawPath(draw::PathMode::fillStroke);
        g.setFillColor({0.15, 0.35, 0.75, 1});
        g.beginPath();
        g.addRect({6, 13, 22, 9});
        g.drawPath(draw::PathMode::fill);
        if (const std::unique_ptr<draw::TextFont> small = draw::TextFont::create("Sans", 6.5, true, false))
            g.drawText(*small, "MIDI", {7.5, 20.5}, {1, 1, 1, 1}, false);
        if (font)
            g.drawText(*font, name.c_str(), {34, 20}, {0.05, 0.05, 0.05, 1}, false);
        g.flush();
    }
    xcb_connection_t* c = connection_.xcb();
    xcb_screen_t* screen = connection_.screen();
    icon_ = xcb_generate_id(c);
    // The values follow the mask's bit order, as X requires. No background means the server does
    // not clear the window on exposure; override-redirect 1 keeps window managers from framing or
    // moving it; the window also gets expose events.
    const std::uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 1, XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, icon_, screen->root, -100, -100, std::uint16_t(iconBox_.width),
                      std::uint16_t(iconBox_.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    // The EWMH drag-and-drop window type marks the window as a drag icon for window managers and
    // compositors.
    const std::uint32_t type = connection_.atom("_NET_WM_WINDOW_TYPE");
    const std::uint32_t dnd = connection_.atom("_NET_WM_WINDOW_TYPE_DND");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, icon_, type, XCB_ATOM_ATOM, 32, 1, &dnd);
    // The pointer goes through it to the windows under it.
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, icon_, 0, 0, 0, nullptr);
    // Cairo draws into the icon window through this surface; end finishes it.
    iconTarget_ = cairo_xcb_surface_create(c, icon_, connection_.visualType(screen->root_visual), iconBox_.width,
                                           iconBox_.height);
    connection_.noteCairoDevice(cairo_surface_get_device(iconTarget_));
    xcb_map_window(c, icon_);
}

void FileDrag::moveIcon(int rootX, int rootY)
{
    if (!icon_)
        return;
    xcb_connection_t* c = connection_.xcb();
    // The icon keeps the offset iconDx_, iconDy_ from the pointer and is raised above all its
    // siblings on each move.
    const std::uint32_t values[] = {std::uint32_t(rootX + iconDx_), std::uint32_t(rootY + iconDy_),
                                    XCB_STACK_MODE_ABOVE};
    xcb_configure_window(c, icon_, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_STACK_MODE, values);
    // The picture is shown again on every move because the window has no background to keep it.
    if (iconPicture_)
        showPicture(iconTarget_, *iconPicture_);
}

} // namespace x11
} // namespace platform
