#pragma once

#include "Box.h"
#include "Desktop.h"
#include "EventTables.h"
#include "HostView.h"
#include "HostWindow.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <xcb/xcb.h>
typedef struct _cairo_surface cairo_surface_t;

namespace platform {
namespace objc {
class Object;
}

namespace x11 {

class Connection;
class TextFieldWindow;
class XdndTarget;

// One headless native view shown in an X window: a child of the host's window at the view's
// place, of the view's size, in the parent's visual and depth. The view keeps its image
// surface, which is the window's back buffer: present() copies what changed in it to the
// window, and an Expose is answered from it without a redraw. X input becomes the back-end's
// events, sent to the view as the window would send them; the view sits in a HostView of its
// own (origin 0, 0 in a HostWindow standing for the parent), whose logs tell what the view did
// not take: keys go on to the parent window, an untaken Tab gives the parent the focus.
//
// A text field inside the view that is its window's first responder is shown and typed into in
// a window of its own (TextFieldWindow.h), a child of this one, which holds the input focus
// while it is open; when the field goes the focus comes back to this window, unless the field's
// last key moved it on to the parent.
//
// While the view takes drops the window is an XDND target (XdndTarget.h).
//
// The host may destroy its window first: the child goes with it (gone() from then on) and the
// view stays until the frame lets go of it. GUI thread only.
class ViewWindow {
public:
    // The view joins its host view here; null when the parent is not a window of the server
    // or the child cannot be made (the view is left out then).
    static std::unique_ptr<ViewWindow> create(Connection& connection, objc::Object* view, std::uint32_t parent);
    // detach().
    ~ViewWindow();
    ViewWindow(const ViewWindow&) = delete;
    ViewWindow& operator=(const ViewWindow&) = delete;

    objc::Object* view() const { return view_; }
    std::uint32_t window() const { return window_; }
    // The buttons held are forgotten (a drag out of the view took their release).
    void forgetButtons() { held_.clear(); }
    // Whether event is an XDND message for this view's window (XdndTarget.h).
    bool takesDragMessage(const xcb_generic_event_t* event) const;
    // Whether the event window id is this window or its text field's.
    bool owns(std::uint32_t id) const;
    std::uint32_t parent() const { return parent_; }
    bool gone() const { return gone_; }
    const headless::HostWindow& hostWindow() const { return hostWindow_; }

    // Takes the view out of its host view and destroys the child when it is still there; after
    // it view() is null and the window handles nothing. A window may be detached from inside
    // one of its own events.
    void detach();

    // Displays the view and copies what changed to the window; follows the view's size and the
    // current cursor.
    void present();
    // An event for this window (its id is window()).
    void handleEvent(const xcb_generic_event_t* event);

private:
    ViewWindow(Connection& connection, objc::Object* view, std::uint32_t parent);

    void copyToWindow(const std::vector<headless::Rect>& rects);
    void button(const xcb_generic_event_t* event, bool press);
    void motion(const xcb_generic_event_t* event);
    void crossing(const xcb_generic_event_t* event, bool entered);
    void key(const xcb_generic_event_t* event, bool press);
    // The pointer's place: the window's screen origin and the pointer, from an event's root and
    // window coordinates.
    headless::Point place(std::int16_t rootX, std::int16_t rootY, std::int16_t x, std::int16_t y);
    void post(const headless::Event& event);
    // Sends a key event the view did not take on to the parent window.
    void forwardKey(const xcb_generic_event_t* event);
    // Opens, moves or closes the text field window as the view's first responder asks.
    void syncTextField();
    // Where field shows: its visible part in the window and the whole field within that.
    bool fieldPlace(objc::Object* field, Box& place, Box& inside) const;
    // After a key: the view's key view moved on gives the parent the focus.
    void followKeyViewMoves(std::uint32_t time);

    Connection& connection_;
    objc::Object* view_;
    std::uint32_t parent_;
    std::uint32_t window_ = 0;
    std::uint32_t colormap_ = 0;
    bool gone_ = false;
    bool detached_ = false;
    headless::HostWindow hostWindow_;
    std::unique_ptr<headless::HostView> hostView_;
    headless::Point viewOrigin_;
    int width_ = 0;
    int height_ = 0;
    cairo_surface_t* target_ = nullptr;   // cairo's surface on the window
    bool cursorSet_ = false;
    headless::SystemCursor cursor_ = headless::SystemCursor::arrow;
    std::vector<long> held_;   // the button numbers held, in the order they were pressed
    std::unique_ptr<TextFieldWindow> field_;
    std::unique_ptr<XdndTarget> dropTarget_;
    int fieldBusy_ = 0;        // the field window is inside one of its own events
    ClickCounter clicks_;
};

} // namespace x11
} // namespace platform
