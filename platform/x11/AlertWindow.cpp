#include "AlertWindow.h"

#include "Alert.h"
#include "AlertPicture.h"
#include "Connection.h"
#include "Keyboard.h"
#include "Monitors.h"
#include "ServerWait.h"
#include "WindowPicture.h"

#include "ImageSurface.h"

#include <cairo-xcb.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>

namespace platform {
namespace x11 {

namespace {

constexpr std::uint32_t keysymReturn = 0xff0d;
constexpr std::uint32_t keysymKeypadEnter = 0xff8d;
constexpr std::uint32_t keysymEscape = 0xff1b;
constexpr int pollMs = 50;
// While the alert waits for the user, a round trip this often keeps its ServerWait seeing traffic
// from a server that answers.
constexpr std::chrono::milliseconds pingEvery{1000};
constexpr std::uint8_t leftButton = 1;

std::atomic<std::uint32_t> shown{0};
std::atomic<std::uint32_t> editor{0};

// The top-level window that holds window: the highest ancestor a window manager manages (it has
// WM_STATE), else the child of the root; 0 when the window is not on this display.
std::uint32_t topLevelOf(Connection& connection, std::uint32_t window)
{
    xcb_connection_t* c = connection.xcb();
    const std::uint32_t root = connection.screen()->root;
    const std::uint32_t wmState = connection.atom("WM_STATE");
    std::uint32_t managed = 0;
    for (int depth = 0; window != 0 && depth < 64; ++depth) {
        xcb_get_property_reply_t* state =
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr);
        if (state && state->type != XCB_NONE)
            managed = window;
        std::free(state);
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
        if (!tree)
            return 0;
        const std::uint32_t parent = tree->parent;
        std::free(tree);
        if (parent == root)
            return managed ? managed : window;
        window = parent;
    }
    return 0;
}

// One alert on screen: its window, the picture and the state of its button.
class Alert {
public:
    Alert(Connection& connection, AlertPicture& picture) : connection_(connection), picture_(picture) {}
    ~Alert();
    Alert(const Alert&) = delete;
    Alert& operator=(const Alert&) = delete;

    bool create();
    // Reads events until the alert is dismissed; dismissed() is asked between waits.
    void run(const std::function<bool()>& dismissed);

private:
    void setProperties(int x, int y);
    void handle(const xcb_generic_event_t* event);
    void repaint(const Box* clip);
    void takeFocus();
    bool inButton(int x, int y) const { return picture_.okButton().contains(x, y); }
    // Sends a round trip when none is out and pingEvery has passed since the last answer.
    void ping();

    Connection& connection_;
    AlertPicture& picture_;
    bool pingOut_ = false;
    unsigned int pingSequence_ = 0;
    std::chrono::steady_clock::time_point lastAnswer_ = std::chrono::steady_clock::now();
    std::uint32_t window_ = 0;
    cairo_surface_t* target_ = nullptr;
    std::uint32_t protocolsAtom_ = 0;
    std::uint32_t deleteAtom_ = 0;
    bool done_ = false;
    bool published_ = false;
    bool buttonHeld_ = false;   // the left button went down on OK and is not yet up
    bool pressed_ = false;      // OK shows pressed: held and the pointer over it
};

Alert::~Alert()
{
    if (published_)
        shown.store(0);
    finishSurface(target_);
    if (window_ && !connection_.broken()) {
        xcb_destroy_window(connection_.xcb(), window_);
        xcb_flush(connection_.xcb());
    }
}

bool Alert::create()
{
    xcb_connection_t* c = connection_.xcb();
    xcb_screen_t* screen = connection_.screen();
    xcb_query_pointer_reply_t* pointer = xcb_query_pointer_reply(c, xcb_query_pointer(c, screen->root), nullptr);
    const int pointerX = pointer ? pointer->root_x : 0;
    const int pointerY = pointer ? pointer->root_y : 0;
    std::free(pointer);
    const Box monitor = monitorAt(connection_, pointerX, pointerY);
    const int x = monitor.x + std::max(0, (monitor.width - picture_.width()) / 2);
    const int y = monitor.y + std::max(0, (monitor.height - picture_.height()) / 2);

    window_ = xcb_generate_id(c);
    const std::uint32_t values[] = {XCB_BACK_PIXMAP_NONE,
                                    XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS |
                                        XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_BUTTON_MOTION |
                                        XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_FOCUS_CHANGE |
                                        XCB_EVENT_MASK_VISIBILITY_CHANGE};
    xcb_void_cookie_t made = xcb_create_window_checked(
        c, XCB_COPY_FROM_PARENT, window_, screen->root, std::int16_t(x), std::int16_t(y),
        std::uint16_t(picture_.width()), std::uint16_t(picture_.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
        screen->root_visual, XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK, values);
    if (xcb_generic_error_t* error = xcb_request_check(c, made)) {
        std::free(error);
        window_ = 0;
        return false;
    }
    setProperties(x, y);
    if (connection_.broken())
        return false;   // the server stalled: cairo is given no broken connection
    target_ = cairo_xcb_surface_create(c, window_, connection_.visualType(screen->root_visual), picture_.width(),
                                       picture_.height());
    connection_.noteCairoDevice(cairo_surface_get_device(target_));
    picture_.paint(false);
    xcb_map_window(c, window_);
    xcb_flush(c);
    return true;
}

void Alert::setProperties(int x, int y)
{
    xcb_connection_t* c = connection_.xcb();
    const std::uint32_t utf8 = connection_.atom("UTF8_STRING");
    const std::string& title = picture_.title();
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, utf8, 8, std::uint32_t(title.size()),
                        title.data());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, connection_.atom("_NET_WM_NAME"), utf8, 8,
                        std::uint32_t(title.size()), title.data());
    const char windowClass[] = "alert\0BrennicRitmovaDrum";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        sizeof windowClass, windowClass);

    protocolsAtom_ = connection_.atom("WM_PROTOCOLS");
    deleteAtom_ = connection_.atom("WM_DELETE_WINDOW");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, protocolsAtom_, XCB_ATOM_ATOM, 32, 1, &deleteAtom_);

    // WM_HINTS: input wanted, shown normal.
    const std::uint32_t hints[9] = {1 | 2, 1, 1, 0, 0, 0, 0, 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
    // WM_NORMAL_HINTS: our place (user position), a fixed size.
    const std::uint32_t width = std::uint32_t(picture_.width());
    const std::uint32_t height = std::uint32_t(picture_.height());
    const std::uint32_t sizeHints[18] = {1 | 8 | 16 | 32, std::uint32_t(x), std::uint32_t(y), width, height, width,
                                         height, width, height, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                        sizeHints);

    const std::uint32_t dialog = connection_.atom("_NET_WM_WINDOW_TYPE_DIALOG");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, connection_.atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM,
                        32, 1, &dialog);
    std::uint32_t states[2] = {connection_.atom("_NET_WM_STATE_ABOVE"), 0};
    std::uint32_t stateCount = 1;
    const std::uint32_t owner = topLevelOf(connection_, editor.load());
    if (owner != 0) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                            &owner);
        states[stateCount++] = connection_.atom("_NET_WM_STATE_MODAL");
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, connection_.atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                        stateCount, states);
}

void Alert::run(const std::function<bool()>& dismissed)
{
    xcb_connection_t* c = connection_.xcb();
    while (!done_ && !connection_.broken()) {
        while (xcb_generic_event_t* event = connection_.nextEvent()) {
            handle(event);
            std::free(event);
        }
        if (done_ || dismissed())
            break;
        ping();
        xcb_flush(c);
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&fd, 1, pollMs);
    }
}

void Alert::ping()
{
    xcb_connection_t* c = connection_.xcb();
    if (pingOut_) {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (!xcb_poll_for_reply(c, pingSequence_, &reply, &error))
            return;
        std::free(reply);
        std::free(error);
        pingOut_ = false;
        lastAnswer_ = std::chrono::steady_clock::now();
    }
    if (std::chrono::steady_clock::now() - lastAnswer_ < pingEvery)
        return;
    pingSequence_ = xcb_get_input_focus(c).sequence;
    pingOut_ = true;
}

void Alert::handle(const xcb_generic_event_t* event)
{
    if (connection_.keyboard().handleEvent(event))
        return;
    switch (event->response_type & 0x7f) {
    case XCB_EXPOSE: {
        const auto* expose = reinterpret_cast<const xcb_expose_event_t*>(event);
        const Box clip{expose->x, expose->y, expose->width, expose->height};
        repaint(&clip);
        if (!published_ && expose->count == 0) {
            // A round trip: the server has drawn the picture before tests and tools look.
            std::free(xcb_get_input_focus_reply(connection_.xcb(), xcb_get_input_focus(connection_.xcb()), nullptr));
            published_ = true;
            shown.store(window_);
        }
        break;
    }
    case XCB_MAP_NOTIFY:
        takeFocus();
        break;
    case XCB_VISIBILITY_NOTIFY:
        // Where no window manager keeps it above, a window mapped over it (the host's editor
        // opening, say) is answered by raising it again.
        if (reinterpret_cast<const xcb_visibility_notify_event_t*>(event)->state != XCB_VISIBILITY_UNOBSCURED) {
            const std::uint32_t above = XCB_STACK_MODE_ABOVE;
            xcb_configure_window(connection_.xcb(), window_, XCB_CONFIG_WINDOW_STACK_MODE, &above);
            xcb_flush(connection_.xcb());
        }
        break;
    case XCB_KEY_PRESS: {
        const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
        const std::uint32_t keysym = connection_.keyboard().keysym(key->detail, key->state);
        if (keysym == keysymReturn || keysym == keysymKeypadEnter || keysym == keysymEscape)
            done_ = true;
        break;
    }
    case XCB_BUTTON_PRESS: {
        const auto* press = reinterpret_cast<const xcb_button_press_event_t*>(event);
        if (press->detail == leftButton && inButton(press->event_x, press->event_y)) {
            buttonHeld_ = true;
            pressed_ = true;
            repaint(nullptr);
        }
        break;
    }
    case XCB_MOTION_NOTIFY: {
        const auto* motion = reinterpret_cast<const xcb_motion_notify_event_t*>(event);
        const bool over = buttonHeld_ && inButton(motion->event_x, motion->event_y);
        if (over != pressed_) {
            pressed_ = over;
            repaint(nullptr);
        }
        break;
    }
    case XCB_BUTTON_RELEASE: {
        const auto* release = reinterpret_cast<const xcb_button_release_event_t*>(event);
        if (release->detail != leftButton || !buttonHeld_)
            break;
        buttonHeld_ = false;
        pressed_ = false;
        if (inButton(release->event_x, release->event_y))
            done_ = true;
        else
            repaint(nullptr);
        break;
    }
    case XCB_CLIENT_MESSAGE: {
        const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (message->type == protocolsAtom_ && message->format == 32 && message->data.data32[0] == deleteAtom_)
            done_ = true;
        break;
    }
    case XCB_DESTROY_NOTIFY:
        if (reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == window_) {
            window_ = 0;
            done_ = true;
        }
        break;
    default:
        break;
    }
}

void Alert::repaint(const Box* clip)
{
    if (!clip)
        picture_.paint(pressed_);
    const Box all{0, 0, picture_.width(), picture_.height()};
    showPicture(target_, picture_.picture(), clip ? clip : &all);
    xcb_flush(connection_.xcb());
}

void Alert::takeFocus()
{
    xcb_connection_t* c = connection_.xcb();
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, window_, XCB_CURRENT_TIME);
    // And through the window manager, which may hand the focus on its own terms.
    xcb_client_message_event_t active{};
    active.response_type = XCB_CLIENT_MESSAGE;
    active.format = 32;
    active.window = window_;
    active.type = connection_.atom("_NET_ACTIVE_WINDOW");
    active.data.data32[0] = 1;   // from an application
    xcb_send_event(c, 0, connection_.screen()->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&active));
    xcb_flush(c);
}

} // namespace

bool showAlertWindow(const std::string& title, const std::string& text, const std::function<bool()>& dismissed)
{
    // Every wait from the connection's set-up to its end follows the dismissal too: the plug-in's
    // close waits for this thread, whatever the server does.
    std::unique_ptr<Connection> connection = Connection::open(dismissed);
    if (!connection)
        return false;
    std::unique_ptr<AlertPicture> picture = AlertPicture::create(title, text);
    if (!picture)
        return false;
    const bool writtenWhole = picture->textCut();
    if (writtenWhole)
        writeAlertToStandardError(title, text);   // the window keeps only the text's start
    // Every wait on the server from here to the window's end: a server that stalls ends the
    // alert like a display that cannot be reached. A dismissal that ends a wait before the window
    // is made leaves the text unshown (false: the alert layer writes it).
    const ServerWait wait(connection->xcb(), Connection::answerLimit, dismissed);
    Alert alert(*connection, *picture);
    if (!alert.create())
        return writtenWhole;
    alert.run(dismissed);
    return !wait.stalled() || writtenWhole;
}

void noteEditorWindow(std::uint32_t window)
{
    editor.store(window);
}

void forgetEditorWindow(std::uint32_t window)
{
    std::uint32_t expected = window;
    editor.compare_exchange_strong(expected, 0);
}

std::uint32_t shownAlertWindow()
{
    return shown.load();
}

} // namespace x11
} // namespace platform
