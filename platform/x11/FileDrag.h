#pragma once

#include "Box.h"
#include "XdndTarget.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include <xcb/xcb.h>

typedef struct _cairo_surface cairo_surface_t;

namespace platform {
namespace draw {
class ImageSurface;
}

namespace x11 {

class Connection;

// One file dragged out of a view to other clients by the XDND protocol, version 5, as its
// source. It offers text/uri-list (the file's file:// URI, percent-encoded, ending "\r\n") and
// text/plain;charset=utf-8 (the path) with the copy action, owning XdndSelection with a window
// of its own that answers TARGETS and both types and refuses others.
//
// Started, it grabs the pointer and the keyboard for the view's window and returns; the events
// of the plug-in's pump carry it on (handleEvent before the views see them, tick from the idle).
// The top-level window under the pointer, or its client window, is the target when it has
// XdndAware (its XdndProxy gets the messages); Enter, Position (one in flight at a time),
// Status, Drop, Finished and Leave go as the protocol says, the copy cursor shows while the
// target accepts, the not-allowed one otherwise, and a small window with a MIDI-file sign and
// the file's name follows the pointer. The release ends the drag (it never reaches the frame):
// a drop where the last status accepted, else a leave. Escape cancels. Every wait ends: a
// release before any status leaves; a drop not finished in a few seconds gives up the
// selection; grabs are released as soon as the pointer's part is over. GUI thread only.
class FileDrag {
public:
    // rootX, rootY: the pointer; icon: where the icon's top left goes relative to it.
    FileDrag(Connection& connection, std::uint32_t grabWindow, const std::string& path, int rootX, int rootY,
             int iconDx, int iconDy);
    ~FileDrag();
    FileDrag(const FileDrag&) = delete;
    FileDrag& operator=(const FileDrag&) = delete;

    // False once the drag is over (dropped and finished, left, cancelled or timed out).
    bool active() const { return stage_ != Stage::over; }
    // Whether the pointer is still grabbed for the drag.
    bool holdsPointer() const { return stage_ == Stage::dragging; }
    std::uint32_t grabWindow() const { return grabWindow_; }

    // Takes the events that belong to the drag: pointer and key events while it grabs them,
    // the target's client messages, requests for XdndSelection. True when taken.
    bool handleEvent(const xcb_generic_event_t* event);
    // Ends the waits that have run out; from the idle.
    void tick();
    // Leaves the target and ends the drag (Escape, the view closing).
    void cancel();

    // The percent-encoded file:// URI of path with its "\r\n".
    static std::string uriList(const std::string& path);

private:
    enum class Stage { dragging, dropped, over };
    struct Target {
        std::uint32_t window = 0;    // the window under the pointer that has XdndAware
        std::uint32_t messages = 0;  // where messages go (its XdndProxy, else itself)
        int version = 0;
    };

    bool grab();
    void motion(int rootX, int rootY, std::uint32_t time);
    void release(std::uint32_t time);
    Target findTarget(int rootX, int rootY);
    void enter(const Target& target);
    void leave();
    void sendPosition();
    void status(const xcb_client_message_event_t& message);
    void finished(const xcb_client_message_event_t& message);
    void send(std::uint32_t type, const std::uint32_t (&data)[5]);
    void setCursor();
    void answer(const xcb_selection_request_event_t& request);
    void end();
    void makeIcon(const std::string& path);
    void moveIcon(int rootX, int rootY);

    Connection& connection_;
    std::uint32_t grabWindow_;
    std::uint32_t window_ = 0;   // the source window: XdndSelection's owner, the messages' source
    std::string uriList_;
    std::string path_;
    Stage stage_ = Stage::dragging;
    bool grabbed_ = false;
    Target target_;
    bool accepted_ = false;
    bool positionInFlight_ = false;
    bool positionWaiting_ = false;   // a move came while a position was in flight
    int rootX_ = 0;
    int rootY_ = 0;
    std::uint32_t time_ = XCB_CURRENT_TIME;
    std::chrono::steady_clock::time_point finishBy_;
    std::uint32_t icon_ = 0;
    int iconDx_ = 0;
    int iconDy_ = 0;
    Box iconBox_;
    cairo_surface_t* iconTarget_ = nullptr;
    std::unique_ptr<draw::ImageSurface> iconPicture_;
    std::uint32_t cursor_ = 0;

    XdndAtoms atoms_;
};

} // namespace x11
} // namespace platform
