#pragma once

// The other side of the X server for X11 tests: a host on a connection of its own that makes
// top-level windows, drives the pointer and keyboard through XTest, reads windows' pixels and
// the input focus. The plug-in's side runs on the same thread and is pumped while waiting.

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// In a test's SetUp: without a display the test fails under CI (CI set) and is skipped elsewhere.
#define X11TEST_REQUIRE_DISPLAY()                                                                      \
    do {                                                                                               \
        if (!x11test::hasDisplay()) {                                                                  \
            if (std::getenv("CI"))                                                                     \
                FAIL() << "no DISPLAY: run the x11 tests under xvfb-run";                              \
            GTEST_SKIP() << "no DISPLAY";                                                              \
        }                                                                                              \
    } while (false)

namespace x11test {

// Whether DISPLAY names a display.
bool hasDisplay();
// Asks done every few milliseconds until it answers true (true) or limit has passed (false).
bool pollUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

// A key to press: its key code and whether Shift must be held for its keysym.
struct KeyStroke {
    std::uint8_t keycode = 0;
    bool shift = false;
};

class TestDisplay {
public:
    // Connects to $DISPLAY; ok() is false without one.
    TestDisplay();
    ~TestDisplay();
    TestDisplay(const TestDisplay&) = delete;
    TestDisplay& operator=(const TestDisplay&) = delete;

    bool ok() const { return connection_ != nullptr; }
    // xcb's error code for a failed connection.
    int error() const { return error_; }
    xcb_connection_t* connection() const { return connection_; }
    xcb_window_t root() const { return screen_->root; }

    // A mapped top-level window at (x, y) of the root, of the root's depth or of depth 32 (0
    // when the server offers no such visual). It takes key events, so forwarded keys are seen.
    xcb_window_t createWindow(int x, int y, int width, int height, int depth = 0);
    void destroyWindow(xcb_window_t window);
    // Key presses that reached window since the last call: key codes in order, and whether a
    // client sent them (rather than the keyboard).
    struct ReceivedKey {
        std::uint8_t keycode;
        bool sent;
    };
    std::vector<ReceivedKey> takeKeys(xcb_window_t window);

    // XTest input. Coordinates are the root's.
    void moveTo(int x, int y);
    void button(int xButton, bool press);
    void click(int xButton, int x, int y);
    void key(std::uint8_t keycode, bool press);
    // Presses and releases the key of keysym (with Shift when its level needs it); a keysym
    // missing from the keymap is put on a spare key code first.
    void typeKeysym(std::uint32_t keysym);
    KeyStroke strokeFor(std::uint32_t keysym);
    // Waits until the server has handled everything sent so far.
    void sync();

    xcb_window_t inputFocus();
    // The pixels of the pointer's cursor as the server shows it now (XFixes); empty without XFixes.
    std::vector<std::uint32_t> cursorPixels();
    // Children of window, in stacking order.
    std::vector<xcb_window_t> children(xcb_window_t window);
    // Mapped, with every ancestor mapped.
    bool isViewable(xcb_window_t window);
    // Width and height of a window; (0, 0) when it does not exist.
    std::pair<int, int> size(xcb_window_t window);

    // The viewable windows of a menu type (_NET_WM_WINDOW_TYPE pop-up or drop-down menu) among
    // the root's children, bottom to top, with their place on the root.
    struct Placed {
        xcb_window_t window = 0;
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };
    std::vector<Placed> menuWindows();
    // The menu windows once there are count of them, each drawn (a menu draws on its first Expose,
    // which it reads after taking the pointer and keyboard grabs: input sent once it shows
    // reaches it); empty when they do not come within limit.
    std::vector<Placed> waitForMenuWindows(std::size_t count,
                                           std::chrono::milliseconds limit = std::chrono::milliseconds(10000));
    // The atom of name, made when missing; 0 on failure.
    xcb_atom_t internAtom(const char* name);
    // Sets a 32-bit property of one value on window (the atom of name, made when missing).
    void setProperty(xcb_window_t window, const char* name, xcb_atom_t type, std::uint32_t value);
    // An active pointer grab for window; false when the server refused it.
    bool grabPointer(xcb_window_t window);
    // Whether the menu window shows a drawn menu: mostly the menus' light grey with dark titles.
    bool showsDrawnMenu(const Placed& menu);
    void ungrabPointer();

private:
    void readEvents();

    xcb_connection_t* connection_ = nullptr;
    int error_ = 0;
    xcb_screen_t* screen_ = nullptr;
    std::vector<std::pair<xcb_window_t, ReceivedKey>> keys_;
    std::vector<xcb_colormap_t> colormaps_;
};

} // namespace x11test
