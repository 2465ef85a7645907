/*
 * Implements a view window's side of XDND drops. setAware advertises the window, isForMe picks out
 * the client messages sent to it or to the top-level window that forwards to it, and handleEvent
 * walks each drag through enter, position, leave and drop. On XdndEnter the offered types are
 * read, from the message or from the source's XdndTypeList, and the data is fetched at once
 * through XdndSelection into a pasteboard kept for the whole drag, so every later position and the
 * drop hand the view that same pasteboard. The source window, the entered flag and the last root
 * position carry over between messages and are reset when a drag leaves or drops.
 * filePathsFromUriList turns a text/uri-list into local file paths.
 */
#include "XdndTarget.h"

#include "Connection.h"
#include "Selections.h"

#include "Utf8Text.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace platform {
namespace x11 {

namespace {

// The version written into XdndAware, telling sources which protocol version this target speaks.
constexpr int xdndVersion = 5;

// Gives the value of one hexadecimal digit of either case, and -1 for anything else so that
// percentDecode can reject the escape.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Percent-decodes text; false for a malformed escape.
bool percentDecode(const std::string& text, std::string& out)
{
    // Cleared first so the result holds only this text; on false it holds a partial decode, which
    // the caller ignores.
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both hex digits must exist: with i at the '%', index i + 2 is the second digit, so a '%'
        // among the last two characters counts as malformed. For example, "%2F" gives 2 * 16 + 15
        // = 47.
        const int high = i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
        if (high < 0 || low < 0)
            return false;
        out += char(high * 16 + low);
        // Skips the two digits, and the loop's ++i then moves past the second.
        i += 2;
    }
    return true;
}

} // namespace

// Each line holds one URI; dropping a trailing '\r' makes CRLF and LF lists read alike.
std::vector<std::string> filePathsFromUriList(const std::string& list, const std::string& hostName)
{
    std::vector<std::string> paths;
    std::istringstream lines(list);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#' || line.compare(0, 7, "file://") != 0)
            continue;
        const std::size_t slash = line.find('/', 7);
        if (slash == std::string::npos)
            continue;
        const std::string host = line.substr(7, slash - 7);
        // A file on another host cannot be opened here, so only an empty host, localhost or this
        // machine's name is accepted.
        if (!host.empty() && host != "localhost" && host != hostName)
            continue;
        std::string path;
        // The path keeps its leading '/'. A decoded NUL would cut the path short as a C string, so
        // such a path is dropped, as is one that is not valid UTF-8.
        if (!percentDecode(line.substr(slash), path) || path.find('\0') != std::string::npos ||
            !draw::isValidUtf8(path.c_str()))
            continue;
        paths.push_back(path);
    }
    return paths;
}

// Interns each atom the target uses, one per name, through the connection.
XdndAtoms::XdndAtoms(Connection& c)
    : aware(c.atom("XdndAware")), proxy(c.atom("XdndProxy")), selection(c.atom("XdndSelection")),
      enter(c.atom("XdndEnter")), position(c.atom("XdndPosition")), status(c.atom("XdndStatus")),
      leave(c.atom("XdndLeave")), drop(c.atom("XdndDrop")), finished(c.atom("XdndFinished")),
      actionCopy(c.atom("XdndActionCopy")), typeList(c.atom("XdndTypeList")), uriList(c.atom("text/uri-list")),
      plainUtf8(c.atom("text/plain;charset=utf-8")), utf8(c.atom("UTF8_STRING")), targets(c.atom("TARGETS")),
      wmState(c.atom("WM_STATE"))
{
}

// property_ is the property on window_ that selection data is converted into.
XdndTarget::XdndTarget(Connection& connection, std::uint32_t window)
    : connection_(connection), window_(window), atoms_(connection), property_(connection.atom("RDX_XDND_DATA"))
{
}

// Only a change reaches the server; on a broken connection aware_ keeps its old value, so a later
// call tries again.
void XdndTarget::setAware(bool aware)
{
    if (aware == aware_ || connection_.broken())
        return;
    aware_ = aware;
    xcb_connection_t* c = connection_.xcb();
    if (aware) {
        const std::uint32_t version = xdndVersion;
        // XdndAware holds the protocol version, and XdndProxy names window_ itself, so that a
        // proxy pointing here is matched by the target's own proxy property.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, atoms_.aware, XCB_ATOM_ATOM, 32, 1, &version);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, atoms_.proxy, XCB_ATOM_WINDOW, 32, 1, &window_);
    } else {
        xcb_delete_property(c, window_, atoms_.aware);
        xcb_delete_property(c, window_, atoms_.proxy);
    }
    // Flushed at once so the properties are in place before any drag looks for them.
    xcb_flush(c);
}

bool XdndTarget::isForMe(const xcb_generic_event_t* event, std::uint32_t top) const
{
    // Masking with 0x7f clears the bit the server sets on events sent by another client, and every
    // XDND message is sent that way.
    if (!aware_ || (event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* e = reinterpret_cast<const xcb_client_message_event_t*>(event);
    const std::uint32_t t = e->type;
    // Only the four messages a source sends are taken; Status and Finished are the replies this
    // target sends.
    const bool xdnd = t == atoms_.enter || t == atoms_.position || t == atoms_.leave || t == atoms_.drop;
    // Format 32 is required because handleEvent reads the data as data32.
    return xdnd && e->format == 32 && (e->window == window_ || e->window == top);
}

void XdndTarget::handleEvent(const xcb_generic_event_t* event, const Post& post)
{
    const auto& e = *reinterpret_cast<const xcb_client_message_event_t*>(event);
    const std::uint32_t* data = e.data.data32;
    // A new enter while a drag is still entered first closes the old drag for the view with
    // exited, and only then fetches the new data.
    if (e.type == atoms_.enter) {
        if (entered_)
            post(headless::DragMessage::exited, pasteboard_, rootX_, rootY_);
        entered_ = false;
        enter(e);
        return;
    }
    // Every later message names its source in data[0]; a message from any other source, or one
    // arriving when no drag is under way, is ignored.
    if (data[0] != source_ || !source_)
        return;
    if (e.type == atoms_.position) {
        // data[2] packs root x in its high 16 bits and root y in its low 16, each signed:
        // 0x0064FFF6 gives x 100 and y -10.
        rootX_ = int(std::int16_t(data[2] >> 16));
        rootY_ = int(std::int16_t(data[2] & 0xffff));
        // The first position after enter posts entered and later ones post updated; the view
        // answers with the operation it would take, 0 for none.
        const unsigned long operation = post(entered_ ? headless::DragMessage::updated : headless::DragMessage::entered,
                                             pasteboard_, rootX_, rootY_);
        entered_ = true;
        // Positions keep coming (bit 1): the view may answer differently anywhere.
        const std::uint32_t status[5] = {e.window, (operation ? 1u : 0u) | 2u, 0, 0,
                                         operation ? atoms_.actionCopy : std::uint32_t(XCB_NONE)};
        // The status names our window, sets bit 0 only when the view answered an operation, and
        // offers the copy action or None; the rectangle words stay 0.
        reply(atoms_.status, status);
    } else if (e.type == atoms_.leave) {
        // Exited reaches the view only if it was told entered. Clearing source_ makes any late
        // messages from this drag fail the source check above.
        if (entered_)
            post(headless::DragMessage::exited, pasteboard_, rootX_, rootY_);
        entered_ = false;
        source_ = 0;
    } else if (e.type == atoms_.drop) {
        // A drop that came without any position still gives the view entered first, at the last
        // known root position, so the view sees entered before perform.
        if (!entered_)
            post(headless::DragMessage::entered, pasteboard_, rootX_, rootY_);
        // A nonzero answer means the view took the drop. XdndFinished reports that to the source,
        // naming the copy action only in that case.
        const bool taken = post(headless::DragMessage::perform, pasteboard_, rootX_, rootY_) != 0;
        const std::uint32_t finished[5] = {e.window, taken ? 1u : 0u,
                                           taken ? atoms_.actionCopy : std::uint32_t(XCB_NONE), 0, 0};
        reply(atoms_.finished, finished);
        // The drag ends here either way, so a further drag needs a fresh XdndEnter.
        entered_ = false;
        source_ = 0;
    }
}

void XdndTarget::enter(const xcb_client_message_event_t& message)
{
    const std::uint32_t* data = message.data.data32;
    // The pasteboard is reset, so a source offering nothing readable leaves it empty.
    source_ = data[0];
    pasteboard_ = headless::Pasteboard{};
    // Up to three types ride in data[2..4]; unused ones are None and match no wanted atom.
    std::vector<std::uint32_t> types(data + 2, data + 5);
    // Bit 0 of data[1] says the source lists more types in XdndTypeList. Up to 64 atoms are read
    // (the length is counted in 32-bit units), and they replace the three from the message.
    if (data[1] & 1) {
        // More than three types: the source's list.
        xcb_connection_t* c = connection_.xcb();
        xcb_get_property_reply_t* reply =
            xcb_get_property_reply(c, xcb_get_property(c, 0, source_, atoms_.typeList, XCB_ATOM_ATOM, 0, 64), nullptr);
        // A missing property, or one not of format 32, keeps the three types from the message.
        if (reply && reply->format == 32) {
            const auto* list = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
            types.assign(list, list + xcb_get_property_value_length(reply) / 4);
        }
        // xcb allocates the reply with malloc, so free releases it; free on null does nothing.
        std::free(reply);
    }
    const auto offers = [&](std::uint32_t type) { return std::find(types.begin(), types.end(), type) != types.end(); };
    // File paths take priority over text. A uri-list with at least one usable local file fills in
    // the file names; otherwise the text types are tried.
    if (offers(atoms_.uriList)) {
        // The buffer is zeroed and its last byte is kept back, so the name stays NUL-terminated
        // even if gethostname truncates it.
        char host[256] = {};
        gethostname(host, sizeof host - 1);
        std::vector<std::string> paths = filePathsFromUriList(fetch(atoms_.uriList), host);
        if (!paths.empty()) {
            pasteboard_.setFileNames(std::move(paths));
            return;
        }
    }
    // UTF8_STRING is tried before text/plain;charset=utf-8. The first that yields non-empty text
    // is taken, with any malformed sequences replaced.
    for (std::uint32_t type : {atoms_.utf8, atoms_.plainUtf8})
        if (offers(type)) {
            const std::string text = fetch(type);
            if (!text.empty()) {
                pasteboard_.setString(draw::replaceMalformedUtf8(text));
                return;
            }
        }
}

std::string XdndTarget::fetch(std::uint32_t target)
{
    // Waits in convertSelection for the XdndSelection to be converted to target into property_,
    // using CurrentTime as the request's time.
    return convertSelection(connection_, window_, atoms_.selection, target, property_, XCB_CURRENT_TIME);
}

void XdndTarget::reply(std::uint32_t type, const std::uint32_t (&data)[5])
{
    // Zero-initialised so that every unused field goes out as 0.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    // The reply is addressed to source_, so handleEvent clears source_ only after reply. With no
    // event mask, the event goes to the client that owns that window.
    message.window = source_;
    message.type = type;
    std::copy(data, data + 5, message.data.data32);
    xcb_send_event(connection_.xcb(), 0, source_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    // Flushed so the source gets the answer without waiting for a later request.
    xcb_flush(connection_.xcb());
}

} // namespace x11
} // namespace platform
