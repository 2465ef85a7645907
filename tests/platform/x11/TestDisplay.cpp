/*
 * Carries out the test host's side of its own X connection. The constructor connects, retrying
 * while the server refuses during a reset, and picks the screen xcb named. The methods then send
 * requests on that connection, and those that send XTest input or change windows, properties or
 * the grab finish with sync(), so a test can check the result as soon as they return. Key events
 * are drained by readEvents() into keys_, tagged with their window, until takeKeys() hands them
 * out. Menus are found by combining the root's children, their window-type property and a pixel
 * check of each window's image.
 */
#include "TestDisplay.h"

#include <xcb/xfixes.h>
#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace x11test {

bool hasDisplay()
{
    // An unset variable gives null and an empty one counts as no display too.
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

bool pollUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    // done is asked before the clock is read, so it runs at least once even with a zero limit, and
    // the call that finds the deadline passed has just asked it one last time.
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

TestDisplay::TestDisplay()
{
    // The server resets when its last client leaves (as the previous test's did), and refuses
    // connections while it does: try again for a while.
    int screenNumber = 0;
    xcb_connection_t* connection = nullptr;
    // At most 100 attempts 20 ms apart. A failed xcb connection is still an object that has to be
    // released with xcb_disconnect before the next try.
    for (int attempt = 0; attempt < 100; ++attempt) {
        connection = xcb_connect(nullptr, &screenNumber);
        // error_ keeps the code of the latest attempt: 0 on success, the last failure's code after
        // 100 failures.
        if (!(error_ = xcb_connection_has_error(connection)))
            break;
        xcb_disconnect(connection);
        connection = nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // With no connection, screen_ stays null as well, so root() and the other methods must not be
    // used when ok() is false.
    if (!connection)
        return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // screenNumber is the screen part of DISPLAY, 0 for ":0". The iterator is stepped that many
    // screens past the first.
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    connection_ = connection;
    screen_ = screens.data;
}

TestDisplay::~TestDisplay()
{
    if (!connection_)
        return;
    // The colormaps made by createWindow are freed only here, not in destroyWindow.
    for (xcb_colormap_t colormap : colormaps_)
        xcb_free_colormap(connection_, colormap);
    xcb_disconnect(connection_);
}

xcb_window_t TestDisplay::createWindow(int x, int y, int width, int height, int depth)
{
    // The root's visual and depth are used when depth is 0 or already equals the root's depth.
    xcb_visualid_t visual = screen_->root_visual;
    std::uint8_t windowDepth = screen_->root_depth;
    if (depth && depth != screen_->root_depth) {
        visual = 0;
        // The outer loop stops once a visual is set, because the inner break leaves only the
        // visual loop. The first TrueColor visual of the asked depth wins.
        for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen_); d.rem && !visual; xcb_depth_next(&d))
            if (d.data->depth == depth)
                for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                    if (v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR) {
                        visual = v.data->visual_id;
                        break;
                    }
        // No TrueColor visual of that depth: nothing is created and 0 is returned.
        if (!visual)
            return 0;
        windowDepth = std::uint8_t(depth);
    }
    // Every window gets a colormap of its own visual, because a window whose visual differs from
    // the root's cannot take the root's colormap. The border pixel is given explicitly for the
    // same reason.
    const xcb_colormap_t colormap = xcb_generate_id(connection_);
    xcb_create_colormap(connection_, XCB_COLORMAP_ALLOC_NONE, colormap, screen_->root, visual);
    colormaps_.push_back(colormap);
    const xcb_window_t window = xcb_generate_id(connection_);
    // X takes the value list in the ascending order of the mask bits: back pixel, border pixel,
    // event mask, colormap. The array and the mask must change together.
    const std::uint32_t values[] = {0x404040, 0,
                                    XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                                        XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                                    colormap};
    xcb_create_window(connection_, windowDepth, window, screen_->root, std::int16_t(x), std::int16_t(y),
                      std::uint16_t(width), std::uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP, values);
    xcb_map_window(connection_, window);
    // The round trip makes the window exist and be mapped by the time it is returned.
    sync();
    return window;
}

void TestDisplay::destroyWindow(xcb_window_t window)
{
    xcb_destroy_window(connection_, window);
    sync();
}

void TestDisplay::readEvents()
{
    // Takes only events already queued and never blocks, so it relies on the sync() before it.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        // The low seven bits are the event code. The high bit marks an event a client sent with
        // SendEvent, and that bit becomes ReceivedKey::sent. Only key presses are kept; releases
        // and structure events are dropped.
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == XCB_KEY_PRESS) {
            const auto* e = reinterpret_cast<xcb_key_press_event_t*>(event);
            keys_.push_back({e->event, ReceivedKey{e->detail, (event->response_type & 0x80) != 0}});
        }
        // xcb allocates each event with malloc, so free releases it.
        std::free(event);
    }
}

std::vector<TestDisplay::ReceivedKey> TestDisplay::takeKeys(xcb_window_t window)
{
    // The server handles this connection's requests in order, so events caused by anything sent
    // earlier reach the queue before the sync reply.
    sync();
    readEvents();
    std::vector<ReceivedKey> out;
    std::vector<std::pair<xcb_window_t, ReceivedKey>> rest;
    for (const auto& entry : keys_)
        (entry.first == window ? out.push_back(entry.second) : rest.push_back(entry));
    keys_ = rest;
    return out;
}

void TestDisplay::moveTo(int x, int y)
{
    // A detail of 0 makes the XTest motion absolute, in root coordinates.
    xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, screen_->root, std::int16_t(x),
                        std::int16_t(y), 0);
    sync();
}

void TestDisplay::button(int xButton, bool press)
{
    xcb_test_fake_input(connection_, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, std::uint8_t(xButton),
                        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
}

void TestDisplay::click(int xButton, int x, int y)
{
    moveTo(x, y);
    button(xButton, true);
    button(xButton, false);
}

void TestDisplay::key(std::uint8_t keycode, bool press)
{
    xcb_test_fake_input(connection_, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME, XCB_NONE, 0,
                        0, 0);
    sync();
}

KeyStroke TestDisplay::strokeFor(std::uint32_t keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    // Asks for the whole key code range. For example, min 8 and max 255 give 248 codes.
    const std::uint8_t first = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* map =
        xcb_get_keyboard_mapping_reply(connection_, xcb_get_keyboard_mapping(connection_, first, std::uint8_t(count)),
                                       nullptr);
    if (!map)
        return {};
    // The reply holds count × perCode keysyms, one row per key code, so the entry for code first +
    // i at level L is syms[i * perCode + L].
    const int perCode = map->keysyms_per_keycode;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
    KeyStroke found;
    int spare = 0;
    // A keycode of 0 marks "not found" and ends the scan at the first code that carries keysym at
    // level 0 (plain) or level 1 (Shift). Higher levels are ignored.
    for (int i = 0; i < count && !found.keycode; ++i) {
        bool empty = true;
        for (int level = 0; level < perCode; ++level) {
            const xcb_keysym_t sym = syms[i * perCode + level];
            empty = empty && sym == 0;
            if (sym == keysym && level < 2) {
                found = KeyStroke{std::uint8_t(first + i), level == 1};
                break;
            }
        }
        // Only codes above 200 whose levels are all NoSymbol count as spare, and the last one
        // scanned is kept. For example, if 201 through 255 are empty, spare is 255.
        if (empty && i + first > 200)
            spare = first + i;
    }
    std::free(map);
    // When neither a key nor a spare code exists, this is the empty KeyStroke with keycode 0.
    if (found.keycode || !spare)
        return found;
    // Not on the keyboard: put it on a key with nothing on it, as xdotool does.
    std::vector<xcb_keysym_t> symbols(std::size_t(perCode), 0);
    symbols[0] = keysym;
    // The spare code gets the keysym at level 0 and NoSymbol at the others, so no Shift is needed.
    // The mapping stays after this call, so the next lookup finds the keysym there.
    xcb_change_keyboard_mapping(connection_, 1, std::uint8_t(spare), std::uint8_t(perCode), symbols.data());
    sync();
    return KeyStroke{std::uint8_t(spare), false};
}

void TestDisplay::typeKeysym(std::uint32_t keysym)
{
    const KeyStroke stroke = strokeFor(keysym);
    // Shift is looked up only when the level needs it. Without a Shift_L key the key is pressed
    // without Shift.
    const KeyStroke shift = stroke.shift ? strokeFor(XKB_KEY_Shift_L) : KeyStroke{};
    if (shift.keycode)
        key(shift.keycode, true);
    key(stroke.keycode, true);
    key(stroke.keycode, false);
    if (shift.keycode)
        key(shift.keycode, false);
}

void TestDisplay::sync()
{
    // GetInputFocus is a cheap request with a reply. Once the reply arrives, every earlier request
    // on this connection has been handled. The reply itself is discarded.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

xcb_window_t TestDisplay::inputFocus()
{
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr);
    const xcb_window_t focus = reply ? reply->focus : 0;
    std::free(reply);
    return focus;
}

std::vector<xcb_window_t> TestDisplay::children(xcb_window_t window)
{
    std::vector<xcb_window_t> out;
    // A window that does not exist yields no reply and an empty list.
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr);
    if (!tree)
        return out;
    const xcb_window_t* list = xcb_query_tree_children(tree);
    out.assign(list, list + xcb_query_tree_children_length(tree));
    std::free(tree);
    return out;
}

bool TestDisplay::isViewable(xcb_window_t window)
{
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr);
    // A missing window gives no reply and counts as not viewable.
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return viewable;
}

std::pair<int, int> TestDisplay::size(xcb_window_t window)
{
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
    if (!geometry)
        return {0, 0};
    const std::pair<int, int> out{geometry->width, geometry->height};
    std::free(geometry);
    return out;
}

namespace {

// only_if_exists is 0, so the server makes the atom when it is missing. With no reply the result
// is 0.
xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t out = reply ? reply->atom : 0;
    std::free(reply);
    return out;
}

} // namespace

std::vector<TestDisplay::Placed> TestDisplay::menuWindows()
{
    const xcb_atom_t type = atom(connection_, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t popUp = atom(connection_, "_NET_WM_WINDOW_TYPE_POPUP_MENU");
    const xcb_atom_t dropDown = atom(connection_, "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU");
    std::vector<Placed> out;
    // Only direct children of the root are examined, in stacking order, so the result runs bottom
    // to top. Their geometry x and y are therefore relative to the root.
    for (xcb_window_t window : children(root())) {
        if (!isViewable(window))
            continue;
        xcb_get_property_reply_t* property = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, type, XCB_ATOM_ATOM, 0, 1), nullptr);
        // Only the first 32-bit item is fetched, and it must be of type ATOM. A property of
        // another type comes back with no value, so its length is not 4 and it does not count. A
        // window listing several types counts only by its first.
        const bool menu = property && xcb_get_property_value_length(property) == 4 &&
                          (*static_cast<const xcb_atom_t*>(xcb_get_property_value(property)) == popUp ||
                           *static_cast<const xcb_atom_t*>(xcb_get_property_value(property)) == dropDown);
        std::free(property);
        if (!menu)
            continue;
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
        if (geometry)
            out.push_back(Placed{window, geometry->x, geometry->y, geometry->width, geometry->height});
        std::free(geometry);
    }
    return out;
}

std::vector<TestDisplay::Placed> TestDisplay::waitForMenuWindows(std::size_t count, std::chrono::milliseconds limit)
{
    std::vector<Placed> shown;
    // shown is refetched on every try. On success it is the snapshot that had exactly count
    // windows, all drawn. A count of 0 succeeds once no menu window is shown.
    const bool came = pollUntil(
        [&] {
            shown = menuWindows();
            if (shown.size() != count)
                return false;
            for (const Placed& menu : shown)
                if (!showsDrawnMenu(menu))
                    return false;
            return true;
        },
        limit);
    // On timeout the result is empty even when some menus were showing.
    return came ? shown : std::vector<Placed>{};
}

xcb_atom_t TestDisplay::internAtom(const char* name)
{
    return atom(connection_, name);
}

void TestDisplay::setProperty(xcb_window_t window, const char* name, xcb_atom_t type, std::uint32_t value)
{
    // Replaces the property with one item of format 32. The atom of name is made if missing.
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom(connection_, name), type, 32, 1, &value);
    sync();
}

bool TestDisplay::grabPointer(xcb_window_t window)
{
    // Reports button presses only, asynchronous for both pointer and keyboard, with no confinement
    // and no cursor. Any status but success, such as an existing grab, gives false.
    xcb_grab_pointer_reply_t* reply = xcb_grab_pointer_reply(
        connection_,
        xcb_grab_pointer(connection_, 0, window, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC,
                         XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
        nullptr);
    const bool grabbed = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
    return grabbed;
}

bool TestDisplay::showsDrawnMenu(const Placed& menu)
{
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        connection_,
        xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, menu.window, 0, 0, std::uint16_t(menu.width),
                      std::uint16_t(menu.height), ~0u),
        nullptr);
    if (!image)
        return false;
    // The pixel count is computed in long. For example, a 200 × 300 menu has 60000 pixels.
    const long count = long(menu.width) * menu.height;
    bool drawn = false;
    // The check expects four bytes per pixel, with blue, green and red in the first three. The
    // length check keeps the loop inside the data.
    if (image->depth >= 24 && xcb_get_image_data_length(image) >= count * 4) {
        const std::uint8_t* bytes = xcb_get_image_data(image);
        long light = 0;
        long dark = 0;
        for (long i = 0; i < count; ++i) {
            const std::uint8_t blue = bytes[4 * i], green = bytes[4 * i + 1], red = bytes[4 * i + 2];
            light += red >= 240 && red <= 250 && green >= 240 && green <= 250 && blue >= 240 && blue <= 250;
            dark += red < 100 && green < 100 && blue < 100;
        }
        // Drawn means more than half the pixels are light grey (each channel 240 to 250) and more
        // than 20 are dark (each channel below 100). For example, 20000 pixels need at least 10001
        // light and 21 dark.
        drawn = light * 2 > count && dark > 20;
    }
    std::free(image);
    return drawn;
}

void TestDisplay::ungrabPointer()
{
    xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
    sync();
}

std::vector<std::uint32_t> TestDisplay::cursorPixels()
{
    // XFixes requires its version query before other requests; the reply is discarded. Without
    // XFixes the cursor request gets no reply, so the result is empty.
    std::free(xcb_xfixes_query_version_reply(connection_, xcb_xfixes_query_version(connection_, 4, 0), nullptr));
    xcb_xfixes_get_cursor_image_reply_t* image =
        xcb_xfixes_get_cursor_image_reply(connection_, xcb_xfixes_get_cursor_image(connection_), nullptr);
    if (!image)
        return {};
    const std::uint32_t* data = xcb_xfixes_get_cursor_image_cursor_image(image);
    // One 32-bit value per pixel of the cursor image, row by row.
    std::vector<std::uint32_t> pixels(data, data + xcb_xfixes_get_cursor_image_cursor_image_length(image));
    std::free(image);
    return pixels;
}

} // namespace x11test
