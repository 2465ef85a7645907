/*
 * Keeps one process-wide X connection with the view windows, hosted windows, tooltips and file
 * drag built on it, and routes each event read from the connection to whichever of them takes it.
 * Entry points that can run view code raise a dispatch depth; windows and drags let go of
 * meanwhile are parked and freed only when the outermost level ends in finishDispatch. The
 * connection opens on first need and closes once no view, parked window or hosted window remains
 * and nothing is being dispatched.
 */
#include "X11Windows.h"

#include "AlertWindow.h"
#include "Connection.h"
#include "FileDrag.h"
#include "Keyboard.h"
#include "MenuSession.h"
#include "Selections.h"
#include "TooltipWindows.h"
#include "ViewWindow.h"

#include "RunLoop.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace platform {
namespace x11 {

namespace {

// All state of this file, reached through windows() so it is built on first use.
struct Windows {
    std::unique_ptr<Connection> connection;
    std::unique_ptr<TooltipWindows> tooltips;
    std::unique_ptr<FileDrag> drag;
    // Drags replaced while dispatching, kept until finishDispatch because their handler may still
    // be running.
    std::vector<std::unique_ptr<FileDrag>> retiredDrags;
    std::vector<std::unique_ptr<ViewWindow>> views;
    // Windows detached while an event was being handled: freed once it is done.
    std::vector<std::unique_ptr<ViewWindow>> retired;
    std::vector<std::uint32_t> hosted;  // windows of createHostedWindow
    // Nesting depth of the entry points below; nonzero means a handler may still be on the stack,
    // so freeing is deferred.
    int dispatching = 0;
};

Windows& windows()
{
    static Windows w;
    return w;
}

ViewWindow* findByWindow(std::uint32_t id)
{
    for (const auto& view : windows().views)
        if (view->owns(id))
            return view.get();
    return nullptr;
}

void closeWhenUnused()
{
    Windows& w = windows();
    // Any remaining user of the connection, or a handler still running, keeps everything open.
    if (!w.connection || !w.views.empty() || !w.retired.empty() || !w.hosted.empty() || w.dispatching != 0)
        return;
    // The drag and tooltips were built on the connection, so they are reset before it.
    w.drag.reset();
    w.tooltips.reset();
    w.connection.reset();
}

// An event read from the connection: errors (response type 0) come from requests on windows the
// host has destroyed and the like: dropped, they never end anything.
void dispatch(const xcb_generic_event_t* event)
{
    Windows& w = windows();
    // A live drag sees real events first; an event it takes goes nowhere else.
    if (event->response_type != 0 && w.drag && w.drag->handleEvent(event)) {
        // The release that ends a drag never reaches the view: its window forgets the button.
        if (!w.drag->holdsPointer())
            if (ViewWindow* shown = findByWindow(w.drag->grabWindow()))
                shown->forgetButtons();
        return;
    }
    // Errors are dropped, then keyboard and selection handling get their chance before any view
    // does.
    if (event->response_type == 0 || w.connection->keyboard().handleEvent(event) ||
        w.connection->selections().handleEvent(event))
        return;
    // The high bit marks events sent by another client, so it is masked off before comparing the
    // type.
    if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
        // Drag messages name the top-level window that forwards them, not ours.
        for (const auto& view : w.views)
            if (view->takesDragMessage(event)) {
                view->handleEvent(event);
                return;
            }
        // Client messages that no view takes are dropped rather than routed by window.
        return;
    }
    // Everything else goes by its window to the view window owning it; events for other windows
    // are ignored.
    if (ViewWindow* shown = findByWindow(windowOfEvent(event)))
        shown->handleEvent(event);
}

// Ends one level of event handling; windows detached meanwhile go once no handler is left that
// could still be inside one of them.
void finishDispatch()
{
    Windows& w = windows();
    // Nested levels return here; only the outermost runs the cleanup. Example: runMenu sets depth
    // 1, its idle hook's presentViews raises it to 2, and that finishDispatch only drops back to
    // 1.
    if (--w.dispatching > 0)
        return;
    if (w.drag) {
        // The drag gets its periodic step once per outermost pass and is dropped once it is no
        // longer active.
        w.drag->tick();
        if (!w.drag->active())
            w.drag.reset();
    }
    // No handler is left on the stack, so parked windows and drags can be freed now.
    w.retired.clear();
    w.retiredDrags.clear();
    closeWhenUnused();
}

bool openConnection()
{
    Windows& w = windows();
    if (w.connection)
        return true;
    w.connection = Connection::open();
    if (!w.connection)
        return false;
    w.tooltips = std::make_unique<TooltipWindows>(*w.connection);
    // The callback offers an event first to the drag, then to the selections, and returns whether
    // either took it.
    w.connection->setRequestServer([](const xcb_generic_event_t* event) {
        Windows& all = windows();
        return (all.drag && all.drag->handleEvent(event)) || all.connection->selections().handleEvent(event);
    });
    return true;
}

} // namespace

bool attachView(objc::Object* view, std::uint32_t parent)
{
    Windows& w = windows();
    // Refuses a null view, a zero parent, or a view that is already attached.
    if (!view || !parent || windowOf(view))
        return false;
    if (!openConnection())
        return false;
    std::unique_ptr<ViewWindow> shown = ViewWindow::create(*w.connection, view, parent);
    if (!shown) {
        // A failed create may leave a just-opened connection with no user, so it is closed here.
        closeWhenUnused();
        return false;
    }
    w.views.push_back(std::move(shown));
    noteEditorWindow(parent);
    return true;
}

void detachView(objc::Object* view)
{
    Windows& w = windows();
    const auto found = std::find_if(w.views.begin(), w.views.end(),
                                    [view](const std::unique_ptr<ViewWindow>& shown) { return shown->view() == view; });
    if (found == w.views.end())
        return;
    // Taken out of the list first, so lookups by window no longer find it while it detaches.
    std::unique_ptr<ViewWindow> shown = std::move(*found);
    w.views.erase(found);
    forgetEditorWindow(shown->parent());
    // An editor closing during a drag out of it cancels the drag.
    if (w.drag && w.drag->grabWindow() == shown->window())
        w.drag->cancel();
    shown->detach();
    // Inside a handler the object may still be in use up the stack, so it waits in retired until
    // finishDispatch.
    if (w.dispatching) {
        w.retired.push_back(std::move(shown));
        return;
    }
    shown.reset();
    closeWhenUnused();
}

std::uint32_t createHostedWindow(int width, int height)
{
    Windows& w = windows();
    // Sizes must be 1 to 32767, which keeps the uint16_t casts below exact.
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767 || !openConnection())
        return 0;
    xcb_connection_t* c = w.connection->xcb();
    xcb_screen_t* screen = w.connection->screen();
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t values[] = {screen->black_pixel};
    // A checked request, so a failure is reported here synchronously instead of arriving later as
    // an error event.
    xcb_void_cookie_t made = xcb_create_window_checked(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, std::uint16_t(width),
                                                       std::uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                                                       screen->root_visual, XCB_CW_BACK_PIXEL, values);
    if (xcb_generic_error_t* error = xcb_request_check(c, made)) {
        // xcb allocates the error reply with malloc and the caller frees it.
        std::free(error);
        closeWhenUnused();
        return 0;
    }
    xcb_flush(c);
    w.hosted.push_back(window);
    noteEditorWindow(window);
    return window;
}

void resizeHostedWindow(std::uint32_t window, int width, int height)
{
    Windows& w = windows();
    // Only windows made by createHostedWindow are touched; the connection exists for them because
    // closeWhenUnused keeps it open while hosted is non-empty.
    if (std::find(w.hosted.begin(), w.hosted.end(), window) == w.hosted.end() || width <= 0 || height <= 0 ||
        w.connection->broken())
        return;
    const std::uint32_t values[] = {std::uint32_t(width), std::uint32_t(height)};
    xcb_configure_window(w.connection->xcb(), window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    xcb_flush(w.connection->xcb());
}

void destroyHostedWindow(std::uint32_t window)
{
    Windows& w = windows();
    const auto found = std::find(w.hosted.begin(), w.hosted.end(), window);
    if (found == w.hosted.end())
        return;
    w.hosted.erase(found);
    forgetEditorWindow(window);
    // A broken connection can send nothing, but the bookkeeping above is still undone.
    if (!w.connection->broken()) {
        xcb_destroy_window(w.connection->xcb(), window);
        xcb_flush(w.connection->xcb());
    }
    closeWhenUnused();
}

void readEvents()
{
    Windows& w = windows();
    if (!w.connection || w.connection->broken())
        return;
    // Events may detach views or replace the drag; the raised depth defers freeing until the loop
    // ends.
    ++w.dispatching;
    while (xcb_generic_event_t* event = w.connection->nextEvent()) {
        dispatch(event);
        // Each event is allocated by xcb with malloc and freed by the reader.
        std::free(event);
    }
    finishDispatch();
}

void presentViews()
{
    Windows& w = windows();
    if (!w.connection || w.connection->broken())
        return;
    ++w.dispatching;
    // A view's drawing may close a frame (and detach a window): walk a copy.
    std::vector<ViewWindow*> shown;
    for (const auto& view : w.views)
        shown.push_back(view.get());
    // A view detached by an earlier one's drawing is skipped; with the depth raised its object
    // waits in retired, so the pointer is only compared, never used.
    for (ViewWindow* view : shown)
        if (std::any_of(w.views.begin(), w.views.end(), [view](const auto& v) { return v.get() == view; }))
            view->present();
    if (w.tooltips)
        w.tooltips->update();
    finishDispatch();
}

std::vector<int> runMenu(const MenuModel& model, const MenuRequest& request)
{
    Windows& w = windows();
    if (!w.connection || w.connection->broken())
        return {};
    ++w.dispatching;
    MenuLoopHooks hooks;
    // Exposes, destroy notifies, errors and windowless events still go through dispatch so views
    // repaint and notice their parents going.
    hooks.otherEvent = [](const xcb_generic_event_t* event) {
        // Input belongs to the menu's grab; what still arrives for the views was sent before it.
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == XCB_EXPOSE || type == XCB_DESTROY_NOTIFY || event->response_type == 0 ||
            !windowOfEvent(event))
            dispatch(event);
    };
    // Between menu events: runs due run-loop work, presents views, and returns how long the menu
    // may wait in milliseconds, or -1 when no timer is pending.
    hooks.idle = [] {
        runloop::RunLoop& loop = runloop::RunLoop::current();
        loop.pump();
        presentViews();
        runloop::Nanoseconds next = 0;
        if (!loop.nextFireTime(next))
            return -1;
        const runloop::Nanoseconds wait = next - runloop::clock().now();
        // Adds one millisecond so the timer is due on waking: with 2.5 ms to go, 2 + 1 gives 3; a
        // deadline 5 ms past gives -5 + 1, clamped to 0.
        return int(std::max<runloop::Nanoseconds>(0, wait / runloop::nanosecondsPerMillisecond + 1));
    };
    // The four-argument overload runs the menu loop with these hooks; the depth stays raised
    // throughout, so views detached meanwhile wait in retired.
    std::vector<int> chosen = x11::runMenu(*w.connection, model, request, hooks);
    finishDispatch();
    return chosen;
}

bool startFileDrag(const objc::Object* view, const std::string& path, int iconDx, int iconDy)
{
    Windows& w = windows();
    const std::uint32_t window = windowOf(view);
    if (!window || !w.connection || w.connection->broken())
        return false;
    // One drag at a time: an existing one is cancelled before the new one starts.
    if (w.drag)
        w.drag->cancel();
    xcb_connection_t* c = w.connection->xcb();
    // The drag starts from where the pointer is now, in root coordinates.
    xcb_query_pointer_reply_t* pointer =
        xcb_query_pointer_reply(c, xcb_query_pointer(c, w.connection->screen()->root), nullptr);
    if (!pointer)
        return false;
    auto drag = std::make_unique<FileDrag>(*w.connection, window, path, pointer->root_x, pointer->root_y, iconDx, iconDy);
    std::free(pointer);
    if (!drag->active())
        return false;
    // A drag replaced while its old one handles an event is freed with the dispatch.
    if (w.drag && w.dispatching)
        w.retiredDrags.push_back(std::move(w.drag));
    w.drag = std::move(drag);
    return true;
}

bool fileDragActive()
{
    const auto& drag = windows().drag;
    return drag && drag->active();
}

std::uint32_t hostWindowOf(const headless::HostWindow* window)
{
    // Maps a view's host window back to the X parent it was attached under; 0 when no attached
    // view has it.
    for (const auto& view : windows().views)
        if (&view->hostWindow() == window)
            return view->parent();
    return 0;
}

void repaintViews()
{
    Windows& w = windows();
    if (!w.connection || w.connection->broken())
        return;
    ++w.dispatching;
    // Drains the queue, acting only on paint, teardown, selection, keymap and error events; other
    // events read here are discarded.
    while (xcb_generic_event_t* event = w.connection->nextEvent()) {
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == XCB_EXPOSE || type == XCB_DESTROY_NOTIFY || type == XCB_SELECTION_REQUEST ||
            type == XCB_SELECTION_CLEAR || type == XCB_MAPPING_NOTIFY || event->response_type == 0)
            dispatch(event);
        std::free(event);
    }
    runloop::RunLoop::current().pump();
    // The outer level ends before presentViews, so windows retired by the drained events are freed
    // and presentViews starts a level of its own.
    finishDispatch();
    presentViews();
}

bool screenOrigin(const objc::Object* view, draw::Point& origin)
{
    Windows& w = windows();
    const std::uint32_t window = windowOf(view);
    if (!window || !w.connection || w.connection->broken())
        return false;
    xcb_connection_t* c = w.connection->xcb();
    // Translating the window's 0, 0 to the root gives its screen position; no reply gives false.
    xcb_translate_coordinates_reply_t* place =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, w.connection->screen()->root, 0, 0), nullptr);
    if (!place)
        return false;
    origin = draw::Point{double(place->dst_x), double(place->dst_y)};
    std::free(place);
    return true;
}

bool isConnected()
{
    return windows().connection != nullptr;
}

std::size_t viewCount()
{
    return windows().views.size();
}

std::uint32_t windowOf(const objc::Object* view)
{
    for (const auto& shown : windows().views)
        if (view && shown->view() == view)
            return shown->window();
    return 0;
}

std::vector<std::uint32_t> tooltipWindows()
{
    const auto& tooltips = windows().tooltips;
    return tooltips ? tooltips->shown() : std::vector<std::uint32_t>{};
}

int connectionFd()
{
    const auto& connection = windows().connection;
    // -1 when no connection is open, so a caller polling it has nothing to wait on.
    return connection ? xcb_get_file_descriptor(connection->xcb()) : -1;
}

} // namespace x11
} // namespace platform
