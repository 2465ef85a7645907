#pragma once

#include "EventInjection.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <xcb/xcb.h>

namespace platform {
namespace x11 {

class Connection;

// The atoms of the XDND protocol and of the types a drag here offers or takes.
struct XdndAtoms {
    XdndAtoms() = default;
    explicit XdndAtoms(Connection& connection);
    std::uint32_t aware = 0, proxy = 0, selection = 0, enter = 0, position = 0, status = 0, leave = 0, drop = 0,
                  finished = 0, actionCopy = 0, typeList = 0, uriList = 0, plainUtf8 = 0, utf8 = 0, targets = 0,
                  wmState = 0;
};

// The paths of the file items of a text/uri-list: one per file:// URI whose host is empty,
// "localhost" or hostName, percent-decoded, in order; comments, other schemes and hosts,
// malformed escapes and paths that are not UTF-8 are skipped.
std::vector<std::string> filePathsFromUriList(const std::string& list, const std::string& hostName);

// A view's window as a drop target of the XDND protocol (version 5). While the view takes drops
// the window carries XdndAware and an XdndProxy naming itself, so a host window that forwards to
// it (its own XdndProxy) brings drops over the editor here; sources look for XdndAware on
// top-level windows, so without a cooperating host the host gets them.
//
// On XdndEnter the data is asked of XdndSelection at once (waiting at most a second): the file
// items of text/uri-list, else UTF8_STRING or text/plain;charset=utf-8 as one text; a source that
// does not answer gives an empty pasteboard. Positions become "draggingEntered:" and then
// "draggingUpdated:" (Status: accepted with the copy action when the view answers an
// operation), XdndLeave "draggingExited:", XdndDrop "performDragOperation:" (Finished: whether
// the view took it). GUI thread only.
class XdndTarget {
public:
    using Post = std::function<unsigned long(headless::DragMessage message, const headless::Pasteboard& pasteboard,
                                             int rootX, int rootY)>;

    XdndTarget(Connection& connection, std::uint32_t window);

    void setAware(bool aware);
    // Whether event is an XDND message for this target: sent to window itself or to top, the
    // top-level window that forwards to it.
    bool isForMe(const xcb_generic_event_t* event, std::uint32_t top) const;
    // Handles an XDND message; post delivers the drag messages to the view.
    void handleEvent(const xcb_generic_event_t* event, const Post& post);

private:
    void enter(const xcb_client_message_event_t& message);
    std::string fetch(std::uint32_t target);
    void reply(std::uint32_t type, const std::uint32_t (&data)[5]);

    Connection& connection_;
    std::uint32_t window_;
    bool aware_ = false;
    std::uint32_t source_ = 0;
    bool entered_ = false;   // the view has been told draggingEntered:
    headless::Pasteboard pasteboard_;
    int rootX_ = 0;
    int rootY_ = 0;

    XdndAtoms atoms_;
    std::uint32_t property_ = 0;   // where the data is asked to go
};

} // namespace x11
} // namespace platform
