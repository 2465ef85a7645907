#pragma once

#include <cstdint>
#include <string>

#include <xcb/xcb.h>

namespace platform {
namespace x11 {

class Connection;

// Asks the owner of selection for it as target, into property of requestor, and waits at most
// a second for the answer (events meanwhile as Connection::waitForEvent keeps them); the bytes
// of an answer of that type, empty for none.
std::string convertSelection(Connection& connection, std::uint32_t requestor, std::uint32_t selection,
                             std::uint32_t target, std::uint32_t property, std::uint32_t time);
// Answers a selection request: property is where the data was put, XCB_NONE for a refusal.
void notifySelectionRequest(xcb_connection_t* connection, const xcb_selection_request_event_t& request,
                            std::uint32_t property);

// The CLIPBOARD and PRIMARY selections of the plug-in's text fields. Text offered is held here
// and answered for by an input-only window of the connection's own, so it outlives the field it
// was copied from (it lasts as long as the connection). Text of another client's selection is
// asked for and waited on for at most a second; events arriving meanwhile wait in the
// connection's queue (Connection::nextEvent). Offered as UTF8_STRING, text/plain;charset=utf-8,
// TEXT and STRING (Latin-1, other characters as '?'); other targets are refused. GUI thread only.
class Selections {
public:
    enum class Which { clipboard, primary };

    explicit Selections(Connection& connection);
    ~Selections();
    Selections(const Selections&) = delete;
    Selections& operator=(const Selections&) = delete;

    // Takes the selection with utf8 as its text; time is the event's that asked for it.
    void offer(Which which, const std::string& utf8, std::uint32_t time);
    // The selection's text: ours, or its owner's answer; empty when there is none, the owner
    // does not answer in time or offers no text.
    std::string read(Which which, std::uint32_t time);

    // True when event was a selection request or clear for our window (handled then).
    bool handleEvent(const xcb_generic_event_t* event);

private:
    struct Held {
        std::string text;
        bool owned = false;
    };
    Held& held(Which which) { return which == Which::clipboard ? clipboard_ : primary_; }
    std::uint32_t atomOf(Which which) const { return which == Which::clipboard ? clipboardAtom_ : primaryAtom_; }
    void answer(const xcb_selection_request_event_t& request);
    std::string fetch(std::uint32_t selection, std::uint32_t target, std::uint32_t time);

    Connection& connection_;
    std::uint32_t window_ = 0;
    Held clipboard_;
    Held primary_;
    std::uint32_t clipboardAtom_ = 0;
    std::uint32_t primaryAtom_ = XCB_ATOM_PRIMARY;
    std::uint32_t targetsAtom_ = 0;
    std::uint32_t utf8Atom_ = 0;
    std::uint32_t textAtom_ = 0;
    std::uint32_t plainUtf8Atom_ = 0;
    std::uint32_t propertyAtom_ = 0;
};

} // namespace x11
} // namespace platform
