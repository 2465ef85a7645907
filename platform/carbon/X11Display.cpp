// The display back-end of the Carbon stand-in: windows shown in top-level X windows through the
// X11 layer (platform/x11) on a connection of its own, opened by the first window shown and
// closed with the last. A window's port is the back buffer: after drawing, and on Expose, it is
// copied to its X window. X input becomes the window's Carbon events: mouse downs, ups, moves
// and drags through the same path as injected ones (tracking areas first), wheel events to the
// view under the pointer, keys as a text input event and, when nothing takes that, a raw key
// event, both to the window's keyboard focus (the window when none). A click gives the X window
// the input focus, and the Carbon focus to the view under it when the view supports focus, as
// the window's standard handling does. Menus
// pop up in the X11 layer's menu windows and theme cursors show as its cursors.
//
// Nothing here runs until CarbonShowWindow: offscreen windows never touch a display.

#include "CarbonState.h"

#include "QuickDrawTest.h"

#include "Clock.h"
#include "Connection.h"
#include "Cursors.h"
#include "EventTables.h"
#include "Keyboard.h"
#include "MenuModel.h"
#include "MenuSession.h"
#include "RunLoop.h"

#include <cairo-xcb.h>
#include <cairo.h>
#include <poll.h>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace rl = platform::runloop;
namespace x11 = platform::x11;

// One X window standing for one shown Carbon window. It is found either by its WindowRef or by its
// X id. width and height hold the size last given to the X window and its cairo target, so
// copyPort can tell when the port has been resized.
struct Shown {
    WindowRef window = nullptr;
    xcb_window_t id = 0;
    cairo_surface_t* target = nullptr;
    int width = 0;
    int height = 0;
    // clicks counts successive presses, and clickCount keeps the count of the last press so the
    // matching release reports the same number.
    x11::ClickCounter clicks;
    UInt32 clickCount = 1;
    uint16_t held = 0;   // the Carbon button held, 0 for none
};

// The state shared by every function here: the single connection, the shown windows in the order
// they were shown, the theme cursor last asked for, and how deep event dispatch is nested. The
// cursor is kept even while nothing is shown, so windows shown later get it.
struct Display {
    std::unique_ptr<x11::Connection> connection;
    std::vector<std::unique_ptr<Shown>> shown;
    ThemeCursor cursor = 0;
    // While this is above zero, closeWhenUnused keeps the connection open even after the last
    // window goes, because a loop is still reading from it.
    int dispatching = 0;
};

Display& display()
{
    static Display d;
    return d;
}

// True only with an open, unbroken connection and at least one shown window. Callers use it to
// choose between the X path and plain run-loop behavior.
bool active()
{
    const Display& d = display();
    return d.connection && !d.connection->broken() && !d.shown.empty();
}

// A linear search; it returns null for a window that was never shown or has been forgotten.
Shown* findShown(WindowRef window)
{
    for (const auto& s : display().shown)
        if (s->window == window)
            return s.get();
    return nullptr;
}

// Events for X windows not in the table, such as one just destroyed, give null here and are
// dropped by dispatch.
Shown* findById(xcb_window_t id)
{
    for (const auto& s : display().shown)
        if (s->id == id)
            return s.get();
    return nullptr;
}

// Called after a window is removed and after a menu loop ends, so the connection closes with the
// last window unless a dispatch is still under way.
void closeWhenUnused()
{
    Display& d = display();
    if (d.shown.empty() && d.dispatching == 0)
        d.connection.reset();
}

// The X11 layer's cursor for a theme cursor; the watch has none there and shows the arrow.
platform::headless::SystemCursor systemCursor(ThemeCursor cursor)
{
    using platform::headless::SystemCursor;
    // Any number not listed here falls to the arrow.
    switch (cursor) {
    case 1: return SystemCursor::dragCopy;
    case 5: return SystemCursor::crosshair;
    case 9: return SystemCursor::openHand;
    case 17: return SystemCursor::resizeLeftRight;
    case 18: return SystemCursor::operationNotAllowed;
    case 21: return SystemCursor::resizeUpDown;
    default: return SystemCursor::arrow;
    }
}

// Uses the display-wide cursor, not a per-window one. It does nothing without a live connection
// and leaves flushing to the caller.
void applyCursor(const Shown& s)
{
    Display& d = display();
    if (!d.connection || d.connection->broken())
        return;
    const uint32_t cursor = d.connection->cursors().cursorFor(systemCursor(d.cursor));
    xcb_change_window_attributes(d.connection->xcb(), s.id, XCB_CW_CURSOR, &cursor);
}

// Copies the whole port image to the X window. It returns without drawing when the window is gone,
// the target is missing or the port has no surface.
void copyPort(Shown& s)
{
    Display& d = display();
    carbon::Window* w = carbon::findWindow(s.window);
    if (!w || !s.target || d.connection->broken())
        return;
    cairo_surface_t* port = QDPortSurface(w->port);
    if (!port)
        return;
    const int width = cairo_image_surface_get_width(port);
    const int height = cairo_image_surface_get_height(port);
    // For example, if the port grows from 200x100 to 300x100, both the X window and the cairo
    // surface are set to 300x100. Without the cairo call, painting would stay clipped to the old
    // 200x100 size.
    if (width != s.width || height != s.height) {
        const uint32_t size[] = {uint32_t(width), uint32_t(height)};
        xcb_configure_window(d.connection->xcb(), s.id, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        cairo_xcb_surface_set_size(s.target, width, height);
        s.width = width;
        s.height = height;
    }
    // Finishes pending drawing on the port before its pixels are read as the source.
    cairo_surface_flush(port);
    cairo_t* cr = cairo_create(s.target);
    // SOURCE replaces the destination pixels, alpha included, instead of blending the new frame
    // over the old one.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, port, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Both flushes are needed so the copy reaches the server now, not whenever the xcb buffer next
    // fills.
    cairo_surface_flush(s.target);
    xcb_flush(d.connection->xcb());
}

// Carbon's modifier bits from an X state: Shift is shift, Lock caps lock, Control command (the
// Linux user's shortcut key), Alt (Mod1) option, Super (Mod4) control.
UInt32 modifiers(uint16_t state)
{
    // For example, Shift and Alt held together give 0x200 | 0x800 = 0xA00.
    UInt32 m = 0;
    if (state & XCB_MOD_MASK_SHIFT)
        m |= 0x200;
    if (state & XCB_MOD_MASK_LOCK)
        m |= 0x400;
    if (state & XCB_MOD_MASK_CONTROL)
        m |= 0x100;
    if (state & XCB_MOD_MASK_1)
        m |= 0x800;
    if (state & XCB_MOD_MASK_4)
        m |= 0x1000;
    return m;
}

// Carbon's button numbers: primary 1, secondary 2, tertiary 3, then 4 and 5.
uint16_t carbonButton(uint8_t xButton)
{
    // X numbers the middle button 2 and the right button 3, so those two swap. Buttons 4 to 7 are
    // wheel steps, which button handles earlier; they and any other button give 0 and are ignored.
    switch (xButton) {
    case 1: return 1;
    case 2: return 3;
    case 3: return 2;
    case 8: return 4;
    case 9: return 5;
    default: return 0;
    }
}

// The Mac virtual key of a keysym: the keys without a character by table, characters by the US
// layout's key that types them; -1 for none.
int macKeyCode(uint32_t keysym)
{
    // Keys with no character map straight to a code. ISO_Left_Tab is what Shift+Tab produces, so
    // it keeps Tab's code. Each keypad key is listed in both its Num Lock forms.
    switch (keysym) {
    case XKB_KEY_Return: return 36;
    case XKB_KEY_Tab: case XKB_KEY_ISO_Left_Tab: return 48;
    case XKB_KEY_space: return 49;
    case XKB_KEY_BackSpace: return 51;
    case XKB_KEY_Escape: return 53;
    case XKB_KEY_KP_Decimal: case XKB_KEY_KP_Delete: return 65;
    case XKB_KEY_KP_Multiply: return 67;
    case XKB_KEY_KP_Add: return 69;
    case XKB_KEY_Num_Lock: return 71;
    case XKB_KEY_KP_Divide: return 75;
    case XKB_KEY_KP_Enter: return 76;
    case XKB_KEY_KP_Subtract: return 78;
    case XKB_KEY_KP_Equal: return 81;
    case XKB_KEY_KP_0: case XKB_KEY_KP_Insert: return 82;
    case XKB_KEY_KP_1: case XKB_KEY_KP_End: return 83;
    case XKB_KEY_KP_2: case XKB_KEY_KP_Down: return 84;
    case XKB_KEY_KP_3: case XKB_KEY_KP_Page_Down: return 85;
    case XKB_KEY_KP_4: case XKB_KEY_KP_Left: return 86;
    case XKB_KEY_KP_5: case XKB_KEY_KP_Begin: return 87;
    case XKB_KEY_KP_6: case XKB_KEY_KP_Right: return 88;
    case XKB_KEY_KP_7: case XKB_KEY_KP_Home: return 89;
    case XKB_KEY_KP_8: case XKB_KEY_KP_Up: return 91;
    case XKB_KEY_KP_9: case XKB_KEY_KP_Page_Up: return 92;
    case XKB_KEY_F5: return 96;
    case XKB_KEY_F6: return 97;
    case XKB_KEY_F7: return 98;
    case XKB_KEY_F3: return 99;
    case XKB_KEY_F8: return 100;
    case XKB_KEY_F9: return 101;
    case XKB_KEY_F11: return 103;
    case XKB_KEY_Print: return 105;
    case XKB_KEY_F10: return 109;
    case XKB_KEY_F12: return 111;
    case XKB_KEY_Pause: return 113;
    case XKB_KEY_Help: case XKB_KEY_Insert: return 114;
    case XKB_KEY_Home: return 115;
    case XKB_KEY_Page_Up: return 116;
    case XKB_KEY_Delete: return 117;
    case XKB_KEY_F4: return 118;
    case XKB_KEY_End: return 119;
    case XKB_KEY_F2: return 120;
    case XKB_KEY_Page_Down: return 121;
    case XKB_KEY_F1: return 122;
    case XKB_KEY_Left: return 123;
    case XKB_KEY_Right: return 124;
    case XKB_KEY_Down: return 125;
    case XKB_KEY_Up: return 126;
    default: break;
    }
    // Only printable ASCII is searched for; space has already been matched above.
    if (keysym < 0x21 || keysym > 0x7e)
        return -1;
    // Tries codes 0 to 50, each unshifted and then with the shift bit 0x200, and returns the first
    // whose translated low byte equals the keysym. For example, keysym 0x41 ('A') fails unshifted
    // on the A key but matches with shift.
    const void* layout = nullptr;
    KeyboardLayoutRef current = nullptr;
    KLGetCurrentKeyboardLayout(&current);
    KLGetKeyboardLayoutProperty(current, kKLKCHRData, &layout);
    for (uint16_t code = 0; code < 51; ++code)
        for (uint16_t shift : {uint16_t(0), uint16_t(0x200)}) {
            // A fresh state for each probe, so one translation cannot affect the next.
            UInt32 state = 0;
            if ((KeyTranslate(layout, uint16_t(code | shift), &state) & 0xff) == keysym)
                return code;
        }
    return -1;
}

// Key events go to the focused view's target, or to the window itself when no view has the focus.
EventTargetRef focusTarget(WindowRef window)
{
    ControlRef focus = nullptr;
    GetKeyboardFocus(window, &focus);
    return focus ? GetControlEventTarget(focus) : GetWindowEventTarget(window);
}

// Keys of modifiers alone, and keysyms with no Mac code, send nothing. A press first goes out as a
// text input event, and the raw key-down (kind 1) is sent only when that is not handled or is
// passed on. A release sends only the raw event (kind 3).
void key(Shown& s, const xcb_key_press_event_t* event, bool press)
{
    x11::Keyboard& keyboard = display().connection->keyboard();
    const uint32_t keysym = keyboard.keysym(event->detail, event->state);
    if (!keysym || x11::isModifierKeysym(keysym))
        return;
    const int code = macKeyCode(keysym);
    if (code < 0)
        return;
    const UInt32 mods = modifiers(event->state);
    const void* layout = nullptr;
    KeyboardLayoutRef current = nullptr;
    KLGetCurrentKeyboardLayout(&current);
    KLGetKeyboardLayoutProperty(current, kKLKCHRData, &layout);
    UInt32 state = 0;
    // Only the shift and caps-lock bits (0x600) go into the translation, so Control+a still yields
    // 'a' as its character.
    const char character = char(KeyTranslate(layout, uint16_t(code | (mods & 0x600)), &state) & 0xff);
    EventRef raw = CarbonNewKeyEvent(press ? 1 : 3, character, UInt32(code), mods);
    // Sets the window parameter so handlers further up can find the window the key came from.
    carbon::setParam(raw, "wind", "wind", s.window);
    EventTargetRef target = focusTarget(s.window);
    if (press) {
        EventRef text = CarbonNewTextInputEvent(raw);
        const OSStatus result = SendEventToEventTarget(text, target);
        ReleaseEvent(text);
        if (result == eventNotHandledErr || result == eventPassToNextTargetErr)
            SendEventToEventTarget(raw, focusTarget(s.window));
    } else {
        SendEventToEventTarget(raw, target);
    }
    ReleaseEvent(raw);
}

// X coordinates are relative to the window, matching the port's coordinates.
void button(Shown& s, const xcb_button_press_event_t* event, bool press)
{
    const double x = event->event_x;
    const double y = event->event_y;
    const UInt32 mods = modifiers(event->state);
    // X reports each wheel notch as a press and a release, so only the press is sent. A vertical
    // step sends axis 1; otherwise the horizontal delta goes with axis 0.
    if (const auto step = x11::wheelStep(event->detail)) {
        if (press)
            CarbonSendWheel(s.window, x, y, step->deltaY != 0 ? 1 : 0,
                            int32_t(step->deltaY != 0 ? step->deltaY : step->deltaX), mods);
        return;
    }
    const uint16_t b = carbonButton(event->detail);
    if (!b)
        return;
    if (press) {
        // A click gives the window the keyboard, as a window manager would.
        xcb_set_input_focus(display().connection->xcb(), XCB_INPUT_FOCUS_PARENT, s.id, event->time);
        const auto number = x11::buttonNumber(event->detail);
        // The count comes from the timing and position of successive presses; a button with no
        // number counts as 0.
        s.clickCount = UInt32(s.clicks.press(number ? *number : 0, event->time, event->event_x, event->event_y));
        // Recording the held button turns later motion into drags.
        s.held = b;
        carbon::Window* w = carbon::findWindow(s.window);
        if (w && w->root) {
            // The window's standard handling: a click focuses a view that takes the focus.
            EventRef probe = carbon::newEvent("mous", 1);
            carbon::setParam(probe, "wmou", "hipt", HIPoint{x, y});
            ControlRef view = nullptr;
            HIViewGetViewForMouseEvent(w->root, probe, &view);
            ReleaseEvent(probe);
            ControlRef focus = nullptr;
            GetKeyboardFocus(s.window, &focus);
            // The focus changes only when the view hit differs from the current focus and supports
            // focus. Clicking the focused view, or a view without focus support, leaves the focus
            // unchanged.
            if (view && view != focus && (HIViewGetFeatures(view) & kControlSupportsFocus))
                SetKeyboardFocus(s.window, view, kControlFocusNextPart);
        }
        // The focus is set before the mouse-down is sent, so its handlers already see the new
        // focus.
        CarbonSendMouse(s.window, 1, x, y, b, s.clickCount, mods);
    } else {
        // Releasing a different button leaves the held button, so drags continue.
        if (s.held == b)
            s.held = 0;
        // The release carries the click count of the press it ends.
        CarbonSendMouse(s.window, 2, x, y, b, s.clickCount, mods);
    }
}

void dispatch(const xcb_generic_event_t* event)
{
    Display& d = display();
    // A response type of 0 is an xcb error. The keyboard gets the first look at each event and
    // consumes its own.
    if (event->response_type == 0 || d.connection->keyboard().handleEvent(event))
        return;
    Shown* s = findById(x11::windowOfEvent(event));
    if (!s)
        return;
    // Masking with 0x7f clears the sent-event bit, so synthetic events are dispatched like real
    // ones.
    switch (event->response_type & 0x7f) {
    case XCB_EXPOSE:
        copyPort(*s);
        break;
    case XCB_BUTTON_PRESS:
        button(*s, reinterpret_cast<const xcb_button_press_event_t*>(event), true);
        break;
    case XCB_BUTTON_RELEASE:
        button(*s, reinterpret_cast<const xcb_button_press_event_t*>(event), false);
        break;
    case XCB_MOTION_NOTIFY: {
        const auto* motion = reinterpret_cast<const xcb_motion_notify_event_t*>(event);
        // Motion with no button held is sent as kind 5 with button 0; with a button held it is
        // kind 6 with that button, as a drag. The click count is 0 for both.
        CarbonSendMouse(s->window, s->held ? 6 : 5, motion->event_x, motion->event_y, s->held, 0,
                        modifiers(motion->state));
        break;
    }
    case XCB_KEY_PRESS:
        key(*s, reinterpret_cast<const xcb_key_press_event_t*>(event), true);
        break;
    case XCB_KEY_RELEASE:
        key(*s, reinterpret_cast<const xcb_key_press_event_t*>(event), false);
        break;
    default:
        break;
    }
}

// Reads what the server sent and hands it to the windows; a window may go meanwhile.
void readEvents()
{
    Display& d = display();
    if (!active())
        return;
    // The raised depth keeps a window closed by a handler from dropping the connection inside this
    // loop. The loop condition is checked again on every pass because a handler may break the
    // connection. Each event is freed with free, as xcb allocates it.
    ++d.dispatching;
    while (d.connection && !d.connection->broken()) {
        xcb_generic_event_t* event = d.connection->nextEvent();
        if (!event)
            break;
        dispatch(event);
        std::free(event);
    }
    --d.dispatching;
}

// Draws what needs display in every shown window (which copies it to the display).
void drawShown()
{
    // The refs are copied first because drawing may show or forget windows and so change the shown
    // list. findShown then skips any window forgotten in the meantime.
    std::vector<WindowRef> windows;
    for (const auto& s : display().shown)
        windows.push_back(s->window);
    for (WindowRef window : windows)
        if (findShown(window))
            CarbonDrawWindow(window);
}

x11::MenuModel modelOf(MenuRef menu, int depth)
{
    x11::MenuModel model;
    // The depth cap stops submenus that refer back to each other from recursing without end.
    if (!menu || depth > 16)
        return model;
    for (const auto& item : menu->items) {
        x11::MenuEntry entry;
        entry.separator = (item.attributes & kMenuItemAttrSeparator) != 0;
        entry.title = item.title;
        // Section headers show as disabled entries.
        entry.enabled = !(item.attributes & (kMenuItemAttrDisabled | kMenuItemAttrSectionHeader));
        entry.checked = item.checked;
        // The shortcut text always includes Ctrl, because modifiers maps Control to command. For
        // example, command 'S' with the shift modifier reads "Shift+Ctrl+S".
        if (item.command && !(item.modifiers & kMenuNoCommandModifier)) {
            std::string keys;
            if (item.modifiers & kMenuControlModifier)
                keys += "Super+";
            if (item.modifiers & kMenuOptionModifier)
                keys += "Alt+";
            if (item.modifiers & kMenuShiftModifier)
                keys += "Shift+";
            entry.keyText = keys + "Ctrl+" + char(item.command);
        }
        // A submenu id with no menu behind it leaves the entry without a submenu.
        if (item.submenu)
            if (MenuRef sub = GetMenuHandle(item.submenu))
                entry.submenu = std::make_shared<x11::MenuModel>(modelOf(sub, depth + 1));
        model.entries.push_back(std::move(entry));
    }
    return model;
}

} // namespace

namespace carbon {

// Windows that were never shown are skipped, so offscreen drawing never reaches X.
void presentWindow(WindowRef window)
{
    if (Shown* s = findShown(window))
        copyPort(*s);
}

void forgetShownWindow(WindowRef window)
{
    Display& d = display();
    const auto found = std::find_if(d.shown.begin(), d.shown.end(),
                                    [window](const std::unique_ptr<Shown>& s) { return s->window == window; });
    if (found == d.shown.end())
        return;
    // The entry is moved out of the list before teardown, so lookups made during teardown no
    // longer find it. Its cairo surface is finished before the X window is destroyed.
    std::unique_ptr<Shown> s = std::move(*found);
    d.shown.erase(found);
    if (s->target) {
        cairo_surface_finish(s->target);
        cairo_surface_destroy(s->target);
    }
    if (!d.connection->broken()) {
        xcb_destroy_window(d.connection->xcb(), s->id);
        xcb_flush(d.connection->xcb());
    }
    closeWhenUnused();
}

// With no display, this just runs the run loop. Otherwise each pass reads X events, fires the run
// loop's due work and redraws the windows. It then waits for X input until the next timer or the
// deadline, whichever comes first.
void runLoopUntil(int64_t deadline)
{
    rl::RunLoop& loop = rl::RunLoop::current();
    if (!active()) {
        loop.pump();
        loop.runUntil(deadline);
        return;
    }
    const bool realTime = dynamic_cast<rl::FakeClock*>(&rl::clock()) == nullptr;
    for (;;) {
        readEvents();
        loop.pump();
        drawShown();
        const rl::Nanoseconds now = rl::clock().now();
        // Leaves once the deadline has passed or the last window has gone.
        if (now >= deadline || !active())
            break;
        rl::Nanoseconds wake = deadline;
        rl::Nanoseconds next = 0;
        if (loop.nextFireTime(next) && next < wake)
            wake = next;
        // Under a fake clock the wait is a sleep on that clock and X is not polled.
        if (!realTime) {
            rl::clock().sleepFor(wake - now);
            continue;
        }
        pollfd fd{xcb_get_file_descriptor(display().connection->xcb()), POLLIN, 0};
        const rl::Nanoseconds wait = std::max<rl::Nanoseconds>(0, wake - now);
        // The timeout rounds up to whole milliseconds; for example, 1.2 ms becomes 2. This keeps
        // the poll from waking just before a timer is due and spinning.
        poll(&fd, 1, int((wait + rl::nanosecondsPerMillisecond - 1) / rl::nanosecondsPerMillisecond));
    }
    // If the display went away during the loop, the rest of the time runs on the plain run loop.
    if (!active())
        loop.runUntil(deadline);
}

bool popUpOnDisplay(MenuRef menu, int16_t top, int16_t left, int16_t popUpItem, int32_t* result)
{
    // Returning false when nothing is shown lets the caller use another way to show the menu.
    if (!active() || !menu)
        return false;
    Display& d = display();
    x11::MenuRequest request;
    request.kind = x11::MenuRequest::Kind::popUp;
    request.anchor = platform::draw::Rect{double(left), double(top), 1, 1};
    // popUpItem counts from 1 and the X11 layer's selection counts from 0.
    request.selected = popUpItem - 1;
    int16_t family = 0;
    int16_t size = 12;
    GetSystemMenuFont(&family, &size);
    request.fontSize = size;
    const x11::MenuModel model = modelOf(menu, 0);
    x11::MenuLoopHooks hooks;
    // While the menu is up, only Expose events get through, so windows still repaint.
    hooks.otherEvent = [](const xcb_generic_event_t* event) {
        // Input belongs to the menu's grab; the windows still repaint.
        if ((event->response_type & 0x7f) == XCB_EXPOSE)
            dispatch(event);
    };
    // Returns the milliseconds until the next timer, plus 1 to round up and never below 0, or -1
    // when no timer is pending.
    hooks.idle = [] {
        rl::RunLoop& loop = rl::RunLoop::current();
        loop.pump();
        drawShown();
        rl::Nanoseconds next = 0;
        if (!loop.nextFireTime(next))
            return -1;
        const rl::Nanoseconds wait = next - rl::clock().now();
        return int(std::max<rl::Nanoseconds>(0, wait / rl::nanosecondsPerMillisecond + 1));
    };
    // The raised depth keeps a window forgotten by a timer during the menu from closing the
    // connection runMenu is using. closeWhenUnused afterwards closes it if that was the last
    // window.
    ++d.dispatching;
    const std::vector<int> path = x11::runMenu(*d.connection, model, request, hooks);
    --d.dispatching;
    *result = 0;
    // The path holds one item index per menu level, following submenus down. The result is the
    // last menu's id in the high 16 bits and its 1-based item number in the low 16. For example,
    // menu 130 at index 2 gives (130<<16)|3. An empty or invalid path leaves 0.
    MenuRef at = menu;
    for (std::size_t i = 0; i < path.size() && at; ++i) {
        const int index = path[i];
        if (index < 0 || std::size_t(index) >= at->items.size())
            break;
        if (i + 1 == path.size())
            *result = (int32_t(at->id) << 16) | uint16_t(index + 1);
        else
            at = at->items[std::size_t(index)].submenu ? GetMenuHandle(at->items[std::size_t(index)].submenu) : nullptr;
    }
    closeWhenUnused();
    return true;
}

void showThemeCursor(ThemeCursor cursor)
{
    Display& d = display();
    // The cursor is stored even with no display, so a window shown later gets it through
    // applyCursor.
    d.cursor = cursor;
    if (!active())
        return;
    for (const auto& s : d.shown)
        applyCursor(*s);
    xcb_flush(d.connection->xcb());
}

} // namespace carbon

extern "C" {

// Returns true at once for a window already shown. It returns false for an unknown window, a
// connection that fails to open, or a failed window creation. A broken connection is replaced with
// a new one.
Boolean CarbonShowWindow(WindowRef window)
{
    carbon::Window* w = carbon::findWindow(window);
    if (!w)
        return false;
    if (findShown(window))
        return true;
    Display& d = display();
    if (!d.connection || d.connection->broken()) {
        d.connection = x11::Connection::open();
        if (!d.connection)
            return false;
    }
    xcb_connection_t* c = d.connection->xcb();
    xcb_screen_t* screen = d.connection->screen();
    cairo_surface_t* port = QDPortSurface(w->port);
    auto s = std::make_unique<Shown>();
    s->window = window;
    // A window without a port surface gets a 1x1 size, because X rejects a zero dimension.
    s->width = port ? cairo_image_surface_get_width(port) : 1;
    s->height = port ? cairo_image_surface_get_height(port) : 1;
    s->id = xcb_generate_id(c);
    const uint32_t values[] = {screen->white_pixel,
                               XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                   XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_KEY_PRESS |
                                   XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    // The checked request lets a creation failure be caught here rather than surfacing later as an
    // error event.
    xcb_void_cookie_t made = xcb_create_window_checked(
        c, XCB_COPY_FROM_PARENT, s->id, screen->root, w->left, w->top, uint16_t(std::max(1, s->width)),
        uint16_t(std::max(1, s->height)), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
        XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    if (xcb_generic_error_t* error = xcb_request_check(c, made)) {
        std::free(error);
        closeWhenUnused();
        return false;
    }
    // The title goes into both WM_NAME and, when the atoms exist, the UTF-8 _NET_WM_NAME.
    const std::string& title = w->title;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, s->id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, uint32_t(title.size()),
                        title.data());
    if (const uint32_t netName = d.connection->atom("_NET_WM_NAME"))
        if (const uint32_t utf8 = d.connection->atom("UTF8_STRING"))
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, s->id, netName, utf8, 8, uint32_t(title.size()),
                                title.data());
    // Size hints with the program's position, so a window manager leaves it where the host put it.
    uint32_t hints[18] = {};
    // The hints are the 18 32-bit words of WM_SIZE_HINTS: a flags word, then x, y, width and
    // height.
    hints[0] = 1 | 2;   // USPosition, USSize
    hints[1] = uint32_t(w->left);
    hints[2] = uint32_t(w->top);
    hints[3] = uint32_t(s->width);
    hints[4] = uint32_t(s->height);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, s->id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                        hints);
    xcb_map_window(c, s->id);
    s->target = cairo_xcb_surface_create(c, s->id, d.connection->visualType(screen->root_visual), s->width, s->height);
    d.connection->noteCairoDevice(cairo_surface_get_device(s->target));
    // The reference stays valid after the move because the unique_ptr keeps the object at the same
    // address.
    Shown& shown = *s;
    d.shown.push_back(std::move(s));
    applyCursor(shown);
    // Draws the port's current contents right away, without waiting for the first Expose.
    copyPort(shown);
    return true;
}

// Returns 0 for a window that is not shown.
uint32_t CarbonWindowXid(WindowRef window)
{
    const Shown* s = findShown(window);
    return s ? s->id : 0;
}

// Returns -1 when no window is shown.
int CarbonDisplayFd(void)
{
    return active() ? xcb_get_file_descriptor(display().connection->xcb()) : -1;
}

} // extern "C"
