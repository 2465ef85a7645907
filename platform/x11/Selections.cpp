/*
 * Handles both sides of X selection transfer for text. Offering stores the UTF-8 text in a Held
 * slot and makes the input-only window its owner. A later SelectionRequest for that window is
 * answered from the slot: the text is written to a property of the requestor, then a
 * SelectionNotify is sent, and a SelectionClear empties the slot. Reading returns our own text
 * when we hold it. Otherwise it converts the selection into RDX_SELECTION on our window, trying
 * UTF8_STRING first and STRING second, and waits up to answerTimeout for each answer.
 */
#include "Selections.h"

#include "Connection.h"

#include <cstdlib>

namespace platform {
namespace x11 {

namespace {

constexpr std::chrono::milliseconds answerTimeout{1000};
constexpr std::uint32_t longestRead = 1 << 16;   // in 32-bit units: 256 KiB, far above any field

// Latin-1 for STRING requests: characters above U+00FF become '?'.
std::string latin1(const std::string& utf8)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the character's length, so its continuation bytes are stepped over.
        // Only leads up to 0xC3 carry U+0080 to U+00FF. Example: C3 A9 gives (0x03 << 6) | 0x29 =
        // 0xE9. Any other non-ASCII character gives a single '?'.
        std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        if (b < 0x80)
            out += char(b);
        else if (length == 2 && i + 1 < utf8.size() && b <= 0xC3)
            out += char(((b & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
        else
            out += '?';
        i += length;
    }
    return out;
}

// Each byte above 0x7F becomes two bytes. Example: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 =
// 0xA9.
std::string utf8FromLatin1(const std::string& bytes)
{
    std::string out;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            out += char(0xC0 | (b >> 6));
            out += char(0x80 | (b & 0x3F));
        }
    }
    return out;
}

} // namespace

Selections::Selections(Connection& connection) : connection_(connection)
{
    xcb_connection_t* c = connection_.xcb();
    window_ = xcb_generate_id(c);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // The 1-by-1 input-only window exists only to own selections and receive properties, and it is
    // never mapped. PROPERTY_CHANGE is selected on it.
    xcb_create_window(c, 0, window_, connection_.screen()->root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    // PRIMARY is a predefined atom, so only the others are interned.
    clipboardAtom_ = connection_.atom("CLIPBOARD");
    targetsAtom_ = connection_.atom("TARGETS");
    utf8Atom_ = connection_.atom("UTF8_STRING");
    textAtom_ = connection_.atom("TEXT");
    plainUtf8Atom_ = connection_.atom("text/plain;charset=utf-8");
    propertyAtom_ = connection_.atom("RDX_SELECTION");
}

Selections::~Selections()
{
    // A broken connection can send no requests, so the window is left to the server.
    if (!connection_.broken())
        xcb_destroy_window(connection_.xcb(), window_);
}

void Selections::offer(Which which, const std::string& utf8, std::uint32_t time)
{
    if (connection_.broken())
        return;
    Held& h = held(which);
    // The text is stored before ownership is claimed, and owned is set without asking the server
    // whether the claim took effect.
    h.text = utf8;
    h.owned = true;
    xcb_set_selection_owner(connection_.xcb(), window_, atomOf(which), time);
    xcb_flush(connection_.xcb());
}

std::string Selections::read(Which which, std::uint32_t time)
{
    const Held& h = held(which);
    // When we hold the selection, the text is returned directly. Converting it would need our own
    // window to answer a request that waits in the queue behind this wait.
    if (h.owned)
        return h.text;
    if (connection_.broken())
        return {};
    std::string text = fetch(atomOf(which), utf8Atom_, time);
    // An empty answer covers a refusal, a timeout or the wrong type. Each of the two tries may
    // take a full answerTimeout, so a silent owner costs two seconds.
    if (text.empty())
        text = utf8FromLatin1(fetch(atomOf(which), XCB_ATOM_STRING, time));
    return text;
}

std::string Selections::fetch(std::uint32_t selection, std::uint32_t target, std::uint32_t time)
{
    return convertSelection(connection_, window_, selection, target, propertyAtom_, time);
}

std::string convertSelection(Connection& connection, std::uint32_t requestor, std::uint32_t selection,
                             std::uint32_t target, std::uint32_t property, std::uint32_t time)
{
    xcb_connection_t* c = connection.xcb();
    xcb_convert_selection(c, requestor, selection, target, property, time);
    xcb_generic_event_t* event = connection.waitForEvent(
        [requestor](const xcb_generic_event_t* e) {
            return (e->response_type & 0x7f) == XCB_SELECTION_NOTIFY &&
                   reinterpret_cast<const xcb_selection_notify_event_t*>(e)->requestor == requestor;
        },
        answerTimeout);
    if (!event)
        return {};
    // A property of None means the owner could not convert to that target.
    const bool refused = reinterpret_cast<const xcb_selection_notify_event_t*>(event)->property == XCB_NONE;
    std::free(event);
    if (refused)
        return {};
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 1, requestor, property, XCB_GET_PROPERTY_TYPE_ANY, 0, longestRead), nullptr);
    std::string text;
    // An incremental transfer (type INCR) is far longer than anything taken here: left out.
    if (reply && reply->format == 8 && reply->type == target)
        text.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                    std::size_t(xcb_get_property_value_length(reply)));
    std::free(reply);
    return text;
}

bool Selections::handleEvent(const xcb_generic_event_t* event)
{
    // The high bit marks events sent with SendEvent, so it is masked off before comparing types.
    const std::uint8_t type = event->response_type & 0x7f;
    if (type == XCB_SELECTION_CLEAR) {
        const auto* e = reinterpret_cast<const xcb_selection_clear_event_t*>(event);
        if (e->owner != window_)
            return false;
        // Dropping the text makes the next read ask the new owner.
        if (e->selection == clipboardAtom_)
            clipboard_ = Held{};
        else if (e->selection == primaryAtom_)
            primary_ = Held{};
        return true;
    }
    if (type == XCB_SELECTION_REQUEST) {
        const auto* e = reinterpret_cast<const xcb_selection_request_event_t*>(event);
        if (e->owner != window_)
            return false;
        answer(*e);
        return true;
    }
    return false;
}

void Selections::answer(const xcb_selection_request_event_t& request)
{
    xcb_connection_t* c = connection_.xcb();
    // A selection we hold no slot for gets h null and is refused below.
    const Held* h = request.selection == clipboardAtom_ ? &clipboard_
                    : request.selection == primaryAtom_ ? &primary_
                                                        : nullptr;
    // Old clients name no property: the target is the property then.
    const std::uint32_t property = request.property != XCB_NONE ? request.property : request.target;
    bool given = false;
    if (h && h->owned) {
        if (request.target == targetsAtom_) {
            // The TARGETS list holds five atoms in 32-bit format, itself included.
            const std::uint32_t targets[] = {targetsAtom_, utf8Atom_, plainUtf8Atom_, textAtom_, XCB_ATOM_STRING};
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32, 5, targets);
            given = true;
        } else if (request.target == utf8Atom_ || request.target == plainUtf8Atom_ || request.target == textAtom_) {
            // TEXT is answered with the type UTF8_STRING; the two UTF-8 targets keep their own
            // names as the type.
            const std::uint32_t type = request.target == textAtom_ ? utf8Atom_ : request.target;
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, type, 8,
                                std::uint32_t(h->text.size()), h->text.data());
            given = true;
        } else if (request.target == XCB_ATOM_STRING) {
            // STRING gets Latin-1 bytes, with '?' for characters beyond U+00FF.
            const std::string bytes = latin1(h->text);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_STRING, 8,
                                std::uint32_t(bytes.size()), bytes.data());
            given = true;
        }
    }
    // Every request gets a notify: with the property when data was written, with None otherwise.
    notifySelectionRequest(c, request, given ? property : XCB_NONE);
}

void notifySelectionRequest(xcb_connection_t* connection, const xcb_selection_request_event_t& request,
                            std::uint32_t property)
{
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = property;
    // An event mask of NO_EVENT with no propagation delivers the notify to the client that created
    // the requestor window; the flush sends it at once.
    xcb_send_event(connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
    xcb_flush(connection);
}

} // namespace x11
} // namespace platform
