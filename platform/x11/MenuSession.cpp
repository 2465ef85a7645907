/*
 * Runs one menu modally on an X connection. MenuSession opens the root menu window around the
 * anchor and grabs the pointer and keyboard. It then loops: it drains queued events, fires the
 * timed hover and auto-scroll actions in tick, and polls the connection in wait, until a choice or
 * a dismissal sets done_. Open menus form a stack of levels, each a MenuWindow paired with the
 * parent row that opened it. closeAfter trims that stack, and choose walks it to build the
 * returned path of indexes. close runs from both run and the destructor, destroying the windows
 * before releasing the grabs.
 */
#include "MenuSession.h"

#include "Connection.h"
#include "Cursors.h"
#include "Keyboard.h"
#include "MenuWindow.h"
#include "Monitors.h"

#include "TextFont.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>

namespace platform {
namespace x11 {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds hoverDelay{250};       // a submenu opens after the pointer rests this long
constexpr milliseconds scrollInterval{40};    // while the pointer rests on a scroll arrow
constexpr milliseconds grabRetry{10};
constexpr int grabAttempts = 25;               // about a quarter of a second in all
constexpr int dragDistance = 4;                // pixels the held pointer moves before a release chooses
// Any of buttons 1 to 3 held when the menu opens counts as the opening press; the wheel buttons 4
// and 5 are left out.
constexpr std::uint16_t buttonMasks = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3;

// Keeps references to the connection, model, request and hooks, so it must not outlive the
// arguments given to runMenu.
class MenuSession {
public:
    MenuSession(Connection& connection, const MenuModel& model, const MenuRequest& request, const MenuLoopHooks& hooks)
        : connection_(connection), model_(model), request_(request), hooks_(hooks)
    {
    }
    ~MenuSession() { close(); }

    std::vector<int> run();

private:
    // levels_[0] is the root menu with parentRow -1; for every later level, parentRow indexes the
    // model of the level just before it.
    struct Level {
        std::unique_ptr<MenuWindow> window;
        int parentRow = -1;   // the row of the level before that opened it
    };

    bool open();
    bool grab();
    void close();
    void wait();
    void handle(const xcb_generic_event_t* event);
    void motion(int x, int y);
    void press(int button, int x, int y);
    void release(int x, int y);
    void key(std::uint32_t keysym);
    void tick();

    void openSubmenu(int level, int row, bool selectFirst);
    void closeAfter(int level);
    int levelAt(int x, int y) const;
    void choose(int level, int row);
    void dismiss() { done_ = true; }
    // Does no bounds check: callers pass an index below levels_.size().
    MenuWindow& window(int level) { return *levels_[std::size_t(level)].window; }

    Connection& connection_;
    const MenuModel& model_;
    const MenuRequest& request_;
    const MenuLoopHooks& hooks_;
    // Created once in open and used by every level's window; it is declared before levels_, so the
    // windows are destroyed first.
    std::unique_ptr<draw::TextFont> font_;
    // Chosen once in open; every submenu is placed on this same monitor.
    Box monitor_;
    std::vector<Level> levels_;
    // Set when either grab succeeded, so close also releases a partial grab.
    bool grabbed_ = false;
    bool done_ = false;
    // Filled only by choose, so a dismissal or a broken connection returns it empty.
    std::vector<int> chosen_;

    // The button that opened the menu, while it is held, and where it was pressed.
    bool heldSinceOpen_ = false;
    // Set once the pointer strays more than dragDistance from the press point on either axis; it
    // is never reset.
    bool dragged_ = false;
    int pressX_ = 0;
    int pressY_ = 0;

    // A submenu to open (or deeper levels to close) once the pointer has rested on a row.
    struct Hover {
        int level = -1;
        int row = -1;
        Clock::time_point due;
    } hover_;
    // A scroll arrow under the pointer.
    struct AutoScroll {
        int level = -1;
        int direction = 0;
        Clock::time_point due;
    } scroll_;
};

// The inner loop drains every queued event before tick, so timers act on the latest state. done_
// is tested after each event, so events after a choice are left unhandled. close runs before
// returning, so the caller resumes with the windows gone and the grabs released.
std::vector<int> MenuSession::run()
{
    if (!open())
        return {};
    // A failed grab still closes, which destroys the root window and drops whatever grab was half
    // taken.
    if (!grab()) {
        close();
        return {};
    }
    while (!done_) {
        if (connection_.broken())
            break;
        while (!done_) {
            xcb_generic_event_t* event = connection_.nextEvent();
            if (!event)
                break;
            handle(event);
            std::free(event);
        }
        if (done_)
            break;
        tick();
        if (!done_)
            wait();
    }
    close();
    return chosen_;
}

// Returns false without pushing a level if the connection is broken, the font cannot be made or
// the window is not created.
bool MenuSession::open()
{
    if (connection_.broken())
        return false;
    font_ = draw::TextFont::create(request_.fontName, request_.fontSize, false, false);
    if (!font_)
        return false;
    xcb_connection_t* c = connection_.xcb();
    // The pointer is queried once: its position picks the monitor, and its button mask tells
    // whether the opening press is still held.
    xcb_query_pointer_reply_t* pointer =
        xcb_query_pointer_reply(c, xcb_query_pointer(c, connection_.screen()->root), nullptr);
    // The origin is floored and the size ceiled separately: x 10.4 with width 20.2 becomes x 10,
    // width 21.
    const Box anchor{int(std::floor(request_.anchor.x)), int(std::floor(request_.anchor.y)),
                     int(std::ceil(request_.anchor.width)), int(std::ceil(request_.anchor.height))};
    if (pointer) {
        monitor_ = monitorAt(connection_, pointer->root_x, pointer->root_y);
        heldSinceOpen_ = (pointer->mask & buttonMasks) != 0;
        pressX_ = pointer->root_x;
        pressY_ = pointer->root_y;
    } else {
        // Without a pointer reply, the anchor's centre picks the monitor and heldSinceOpen_ stays
        // false, so no release can choose.
        monitor_ = monitorAt(connection_, anchor.x + anchor.width / 2, anchor.y + anchor.height / 2);
    }
    std::free(pointer);

    MenuLayout layout(model_, *font_, anchor.width);
    // An out-of-range selection becomes -1: selected 7 with 5 rows gives -1, and placement then
    // measures row 0.
    const int selected = request_.selected >= 0 && request_.selected < layout.rowCount() ? request_.selected : -1;
    const int placedRow = selected >= 0 ? selected : 0;
    // With no rows, rowY and rowHeight are both 0.
    const int rowY = layout.rowCount() ? layout.row(placedRow).y : 0;
    const int rowHeight = layout.rowCount() ? layout.row(placedRow).height : 0;
    const MenuPlacement placement =
        placeMenu(layout.width(), layout.fullHeight(), monitor_, request_.kind, anchor, rowY, rowHeight);
    Level root;
    root.window = std::make_unique<MenuWindow>(connection_, model_, *font_, PlacedMenu(std::move(layout), placement),
                                               request_.kind);
    if (!root.window->window())
        return false;
    levels_.push_back(std::move(root));
    // Only a pop-up opens with a highlight, and only on a selectable entry; a pull-down opens with
    // nothing lit.
    if (request_.kind == MenuRequest::Kind::popUp && selected >= 0 &&
        isSelectable(model_.entries[std::size_t(selected)]))
        window(0).highlight(selected);
    return true;
}

// Both grabs target the root menu window with owner_events off, so all input reaches this loop.
// The pointer is grabbed first, and the keyboard is tried only once the pointer grab holds. Failed
// grabs are retried every grabRetry, up to grabAttempts times. The function succeeds only with
// both grabs.
bool MenuSession::grab()
{
    xcb_connection_t* c = connection_.xcb();
    const std::uint32_t grabWindow = window(0).window();
    const std::uint16_t pointerEvents = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                        XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW |
                                        XCB_EVENT_MASK_LEAVE_WINDOW;
    bool pointer = false;
    bool keyboard = false;
    for (int attempt = 0; attempt < grabAttempts && !(pointer && keyboard); ++attempt) {
        if (attempt)
            std::this_thread::sleep_for(grabRetry);
        if (connection_.broken())
            break;
        if (!pointer) {
            xcb_grab_pointer_reply_t* reply = xcb_grab_pointer_reply(
                c,
                xcb_grab_pointer(c, 0, grabWindow, pointerEvents, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE,
                                 connection_.cursors().cursorFor(headless::SystemCursor::arrow), XCB_CURRENT_TIME),
                nullptr);
            pointer = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
            std::free(reply);
        }
        if (pointer && !keyboard) {
            xcb_grab_keyboard_reply_t* reply = xcb_grab_keyboard_reply(
                c, xcb_grab_keyboard(c, 0, grabWindow, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                nullptr);
            keyboard = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
            std::free(reply);
        }
    }
    grabbed_ = pointer || keyboard;
    return pointer && keyboard;
}

// A second call only clears an already empty stack, because grabbed_ is reset here.
void MenuSession::close()
{
    levels_.clear();
    if (grabbed_ && !connection_.broken()) {
        xcb_ungrab_pointer(connection_.xcb(), XCB_CURRENT_TIME);
        xcb_ungrab_keyboard(connection_.xcb(), XCB_CURRENT_TIME);
        xcb_flush(connection_.xcb());
    }
    grabbed_ = false;
}

// Flushes first, so pending drawing and window requests reach the server before the loop blocks.
void MenuSession::wait()
{
    xcb_flush(connection_.xcb());
    int timeout = hooks_.idle ? hooks_.idle() : -1;
    if (done_)
        return;
    const Clock::time_point now = Clock::now();
    // Adds 1 ms so the wait ends at or after a deadline, never just before it: 249.6 ms left
    // truncates to 249, giving 250.
    const auto until = [&](Clock::time_point due) {
        return int(std::max<long long>(0, std::chrono::duration_cast<milliseconds>(due - now).count() + 1));
    };
    // The timeout is the earliest of the idle hook's answer, the hover deadline and the scroll
    // deadline.
    if (hover_.level >= 0)
        timeout = timeout < 0 ? until(hover_.due) : std::min(timeout, until(hover_.due));
    if (scroll_.level >= 0)
        timeout = timeout < 0 ? until(scroll_.due) : std::min(timeout, until(scroll_.due));
    // The idle's own timers are asked again at least this often.
    timeout = timeout < 0 ? 100 : std::min(timeout, 100);
    pollfd fd{xcb_get_file_descriptor(connection_.xcb()), POLLIN, 0};
    // The poll result is ignored; run reads events again either way.
    poll(&fd, 1, timeout);
}

void MenuSession::tick()
{
    const Clock::time_point now = Clock::now();
    if (hover_.level >= 0 && now >= hover_.due) {
        // The pending hover is copied and cleared before acting, so the same hover never fires
        // twice.
        const Hover due = hover_;
        hover_.level = -1;
        // The level may have closed since the hover was set. Deeper levels are closed even for row
        // -1 or a plain row, which is how resting on another row closes an open submenu.
        if (due.level < int(levels_.size())) {
            closeAfter(due.level);
            const MenuEntry* entry = due.row >= 0 ? &window(due.level).model().entries[std::size_t(due.row)] : nullptr;
            if (entry && entry->submenu && isSelectable(*entry))
                openSubmenu(due.level, due.row, false);
        }
    }
    // Repeats every scrollInterval by half a row. It stops once scrollBy cannot move, or once that
    // level is gone.
    if (scroll_.level >= 0 && now >= scroll_.due) {
        if (scroll_.level < int(levels_.size()) &&
            window(scroll_.level).scrollBy(scroll_.direction * window(scroll_.level).placed().layout().rowHeight() / 2))
            scroll_.due = now + scrollInterval;
        else
            scroll_.level = -1;
    }
}

void MenuSession::handle(const xcb_generic_event_t* event)
{
    // The 0x7f mask drops the bit that marks events sent by another client; response type 0 is an
    // X error.
    const std::uint8_t type = event->response_type & 0x7f;
    if (event->response_type == 0)
        return;   // an error: requests on windows gone meanwhile
    switch (type) {
    case XCB_MOTION_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_motion_notify_event_t*>(event);
        motion(e->root_x, e->root_y);
        return;
    }
    case XCB_BUTTON_PRESS: {
        const auto* e = reinterpret_cast<const xcb_button_press_event_t*>(event);
        press(e->detail, e->root_x, e->root_y);
        return;
    }
    case XCB_BUTTON_RELEASE: {
        const auto* e = reinterpret_cast<const xcb_button_release_event_t*>(event);
        // Only buttons 1 to 3 reach release, so wheel releases leave the held-press state alone.
        if (e->detail >= 1 && e->detail <= 3)
            release(e->root_x, e->root_y);
        return;
    }
    case XCB_KEY_PRESS: {
        const auto* e = reinterpret_cast<const xcb_key_press_event_t*>(event);
        key(connection_.keyboard().keysym(e->detail, e->state));
        return;
    }
    case XCB_KEY_RELEASE:
        return;
    case XCB_LEAVE_NOTIFY: {
        // Our grab ended by someone else's doing.
        const auto* e = reinterpret_cast<const xcb_leave_notify_event_t*>(event);
        if (e->mode == XCB_NOTIFY_MODE_UNGRAB)
            dismiss();
        return;
    }
    case XCB_FOCUS_OUT: {
        const auto* e = reinterpret_cast<const xcb_focus_out_event_t*>(event);
        if (e->mode == XCB_NOTIFY_MODE_UNGRAB && !levels_.empty() && e->event == window(0).window())
            dismiss();
        return;
    }
    case XCB_ENTER_NOTIFY:
    case XCB_FOCUS_IN:
        return;
    default:
        break;
    }
    // Events for the menu's own windows stop here: Expose is served from the picture, and an unmap
    // or destroy of any menu window dismisses.
    for (Level& level : levels_) {
        const std::uint32_t id = level.window->window();
        if (type == XCB_EXPOSE && reinterpret_cast<const xcb_expose_event_t*>(event)->window == id) {
            const auto* e = reinterpret_cast<const xcb_expose_event_t*>(event);
            level.window->expose(e->x, e->y, e->width, e->height);
            return;
        }
        if ((type == XCB_UNMAP_NOTIFY && reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window == id) ||
            (type == XCB_DESTROY_NOTIFY && reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == id)) {
            dismiss();
            return;
        }
        if (type == XCB_MAP_NOTIFY || type == XCB_CONFIGURE_NOTIFY) {
            // Only the window field is read; it sits at the same offset in map and configure
            // notifications.
            const auto* e = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            if (e->window == id)
                return;
        }
    }
    // Anything not claimed by a menu window goes to the caller, for example an Expose on the
    // caller's own windows.
    if (hooks_.otherEvent)
        hooks_.otherEvent(event);
}

int MenuSession::levelAt(int x, int y) const
{
    // Searches from the deepest level, so a submenu overlapping its parent takes the point;
    // returns -1 outside every frame.
    for (int level = int(levels_.size()) - 1; level >= 0; --level)
        if (levels_[std::size_t(level)].window->placed().frame().contains(x, y))
            return level;
    return -1;
}

void MenuSession::motion(int x, int y)
{
    // Press at (100,100) and move to (103,105): dy is 5, over 4, so the press now counts as a
    // drag.
    if (heldSinceOpen_ && (std::abs(x - pressX_) > dragDistance || std::abs(y - pressY_) > dragDistance))
        dragged_ = true;
    const int level = levelAt(x, y);
    if (level < 0) {
        // Outside: the deepest menu shows no row, unless it is the one whose submenu is open.
        scroll_.level = -1;
        hover_.level = -1;
        // Only the deepest window is cleared, so the parent row whose submenu is open stays lit.
        window(int(levels_.size()) - 1).highlight(-1);
        return;
    }
    const PlacedMenu::Hit hit = window(level).placed().hit(x, y);
    if (hit.arrow) {
        // A new arrow is due at once, so the next tick scrolls straight away; staying on the same
        // arrow keeps its schedule.
        if (scroll_.level != level || scroll_.direction != hit.arrow)
            scroll_ = AutoScroll{level, hit.arrow, Clock::now()};
        return;
    }
    scroll_.level = -1;
    const MenuModel& model = window(level).model();
    const bool selectable = hit.row >= 0 && isSelectable(model.entries[std::size_t(hit.row)]);
    const bool deeper = level + 1 < int(levels_.size());
    const bool ownsOpen = deeper && levels_[std::size_t(level) + 1].parentRow == hit.row;
    if (ownsOpen) {
        // Back on the row whose submenu is open: it stays, without anything highlighted in it.
        hover_.level = -1;
        window(level).highlight(hit.row);
        window(level + 1).highlight(-1);
        // Closes only the levels beyond the submenu that row owns.
        closeAfter(level + 1);
        return;
    }
    window(level).highlight(selectable ? hit.row : -1);
    const bool opens = selectable && model.entries[std::size_t(hit.row)].submenu;
    // A hover is also armed when deeper levels are open, so that resting here closes them; an
    // unselectable row is stored as -1, so tick only closes.
    if (opens || deeper) {
        // Rearms only when the level or row changes, so motion within a row does not keep pushing
        // the deadline back.
        if (hover_.level != level || hover_.row != hit.row)
            hover_ = Hover{level, selectable ? hit.row : -1, Clock::now() + hoverDelay};
    } else {
        hover_.level = -1;
    }
}

void MenuSession::press(int button, int x, int y)
{
    // Button 4 scrolls up and button 5 scrolls down by three rows, in whichever level lies under
    // the pointer.
    if (button == 4 || button == 5) {
        const int level = levelAt(x, y);
        if (level >= 0)
            window(level).scrollBy((button == 4 ? -3 : 3) * window(level).placed().layout().rowHeight());
        return;
    }
    if (button < 1 || button > 3)
        return;   // horizontal wheel, further buttons
    const int level = levelAt(x, y);
    if (level < 0) {
        dismiss();
        return;
    }
    const PlacedMenu::Hit hit = window(level).placed().hit(x, y);
    if (hit.arrow) {
        // A click on an arrow scrolls one row in that arrow's direction.
        window(level).scrollBy(hit.arrow * window(level).placed().layout().rowHeight());
        return;
    }
    if (hit.row < 0 || !isSelectable(window(level).model().entries[std::size_t(hit.row)]))
        return;
    // A click on a submenu row opens it at once. It never closes a submenu that is already open.
    if (window(level).model().entries[std::size_t(hit.row)].submenu) {
        hover_.level = -1;
        if (!(level + 1 < int(levels_.size()) && levels_[std::size_t(level) + 1].parentRow == hit.row)) {
            closeAfter(level);
            openSubmenu(level, hit.row, false);
        }
        return;
    }
    // A press on a plain selectable row chooses at once, whether or not the menu was opened by a
    // held press.
    choose(level, hit.row);
}

void MenuSession::release(int x, int y)
{
    // Only the first release of buttons 1 to 3 after opening can choose, and only after a drag.
    // Every release clears the held state.
    const bool dragChoice = heldSinceOpen_ && dragged_;
    heldSinceOpen_ = false;
    if (!dragChoice)
        return;
    const int level = levelAt(x, y);
    if (level < 0)
        return;
    const int row = window(level).placed().hit(x, y).row;
    if (row < 0)
        return;
    const MenuEntry& entry = window(level).model().entries[std::size_t(row)];
    // A release over a submenu row, an unselectable row or outside the menus leaves the menu open.
    if (isSelectable(entry) && !entry.submenu)
        choose(level, row);
}

void MenuSession::key(std::uint32_t keysym)
{
    // Keys act only on the deepest level. Any pending hover is cancelled, so a timer cannot undo
    // the keyboard's move.
    const int level = int(levels_.size()) - 1;
    MenuWindow& active = window(level);
    const MenuModel& model = active.model();
    const int current = active.highlighted();
    hover_.level = -1;
    switch (keysym) {
    case XKB_KEY_Up:
    case XKB_KEY_KP_Up:
        // With nothing highlighted, Up starts from the last selectable entry and Down from the
        // first.
        active.highlight(current < 0 ? lastSelectable(model) : stepSelection(model, current, -1));
        break;
    case XKB_KEY_Down:
    case XKB_KEY_KP_Down:
        active.highlight(current < 0 ? firstSelectable(model) : stepSelection(model, current, 1));
        break;
    case XKB_KEY_Home:
    case XKB_KEY_KP_Home:
        active.highlight(firstSelectable(model));
        break;
    case XKB_KEY_End:
    case XKB_KEY_KP_End:
        active.highlight(lastSelectable(model));
        break;
    case XKB_KEY_Right:
    case XKB_KEY_KP_Right:
        // openSubmenu itself rejects a disabled row.
        if (current >= 0 && model.entries[std::size_t(current)].submenu)
            openSubmenu(level, current, true);
        break;
    case XKB_KEY_Left:
    case XKB_KEY_KP_Left:
        if (level > 0)
            closeAfter(level - 1);
        break;
    case XKB_KEY_Return:
    case XKB_KEY_KP_Enter:
    case XKB_KEY_space:
    case XKB_KEY_KP_Space:
        if (current < 0)
            break;
        if (model.entries[std::size_t(current)].submenu)
            openSubmenu(level, current, true);
        else
            choose(level, current);
        break;
    case XKB_KEY_Escape:
        if (level > 0)
            closeAfter(level - 1);
        else
            dismiss();
        break;
    default:
        break;
    }
}

// Closes deeper levels first, so each level has at most one submenu open, and lights the parent
// row. A failed window leaves the stack ending at level with that row lit.
void MenuSession::openSubmenu(int level, int row, bool selectFirst)
{
    const MenuEntry& entry = window(level).model().entries[std::size_t(row)];
    if (!entry.submenu || !isSelectable(entry))
        return;
    closeAfter(level);
    window(level).highlight(row);
    const MenuModel& model = *entry.submenu;
    // A submenu is laid out with a width argument of 0, where the root uses the anchor's width.
    MenuLayout layout(model, *font_, 0);
    const PlacedMenu& parent = window(level).placed();
    // Converts the parent row to root coordinates: the frame's y plus the row's current y inside
    // the window.
    const int rowY = parent.frame().y + parent.rowInWindow(row).y;
    const MenuPlacement placement = placeSubmenu(layout.width(), layout.fullHeight(), monitor_, parent.frame(), rowY);
    Level opened;
    opened.parentRow = row;
    opened.window =
        std::make_unique<MenuWindow>(connection_, model, *font_, PlacedMenu(std::move(layout), placement), request_.kind);
    if (!opened.window->window())
        return;
    levels_.push_back(std::move(opened));
    if (selectFirst)
        window(level + 1).highlight(firstSelectable(model));
}

void MenuSession::closeAfter(int level)
{
    // Keeps levels 0 through level: closeAfter(0) with three levels open pops two.
    while (int(levels_.size()) > level + 1)
        levels_.pop_back();
    // A pending hover is not cleared here; tick checks its level against the stack instead.
    if (scroll_.level > level)
        scroll_.level = -1;
}

void MenuSession::choose(int level, int row)
{
    chosen_.clear();
    // The root row 2 opens a submenu, whose row 4 opens another, where row 1 is chosen: the path
    // is {2, 4, 1}.
    for (int l = 1; l <= level; ++l)
        chosen_.push_back(levels_[std::size_t(l)].parentRow);
    chosen_.push_back(row);
    done_ = true;
}

} // namespace

std::vector<int> runMenu(Connection& connection, const MenuModel& model, const MenuRequest& request,
                         const MenuLoopHooks& hooks)
{
    // The session's destructor calls close again after run; by then that has no effect.
    MenuSession session(connection, model, request, hooks);
    return session.run();
}

} // namespace x11
} // namespace platform
