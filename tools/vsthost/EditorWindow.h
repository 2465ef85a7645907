#pragma once
// The host's side of a plug-in editor on X11, for rdx-vsthost and the X11 tests: a top-level
// window on a connection of the host's own, whose id a plug-in takes as effEditOpen's parent,
// and pictures of windows read back from the server. Main thread only.

#include <xcb/xcb.h>

#include <cstdint>

#include <memory>
#include <string>

namespace platform::draw {
class ImageSurface;
}

namespace rdx::vsthost {

// A window's pixels as the server shows them (children included), opaque; null when the
// window cannot be read (gone, unmapped, a depth other than 24 or 32).
std::unique_ptr<platform::draw::ImageSurface> windowImage(xcb_connection_t* connection, xcb_window_t window);

class EditorWindow {
public:
    // Connects to $DISPLAY and makes a mapped top-level window of the size, named title, and
    // waits until it is viewable. Throws std::runtime_error when there is no display.
    EditorWindow(const std::string& title, int width, int height);
    ~EditorWindow();
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;

    xcb_window_t id() const { return window_; }
    xcb_connection_t* connection() const { return connection_; }
    // The parent handle for effEditOpen.
    void* parentHandle() const { return reinterpret_cast<void*>(std::uintptr_t(window_)); }

    // Reads the window's events; false once the window manager asked to close it or the
    // connection broke.
    bool pumpEvents();
    // The window's pixels now; null when they cannot be read.
    std::unique_ptr<platform::draw::ImageSurface> image();

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = 0;
    xcb_atom_t deleteWindow_ = 0;
    bool closed_ = false;
};

} // namespace rdx::vsthost
