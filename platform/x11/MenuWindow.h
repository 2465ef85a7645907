#pragma once

#include "MenuLayout.h"

#include <cstdint>
#include <memory>

typedef struct _cairo_surface cairo_surface_t;

namespace platform {
namespace draw {
class ImageSurface;
class TextFont;
} // namespace draw

namespace x11 {

class Connection;

// One open level of a menu: an override-redirect window of the menu type at the placed menu's
// frame, its picture drawn in the menu's font into an image and copied to the window (Expose is
// answered from the image). It draws the entries with their check marks, icons, indentation,
// key equivalents and submenu arrows, greys disabled entries, and highlights one row. The
// model must outlive the window. GUI thread only.
class MenuWindow {
public:
    // Made and mapped; window() is 0 when the server refused it.
    MenuWindow(Connection& connection, const MenuModel& model, const draw::TextFont& font, PlacedMenu placed,
               MenuRequest::Kind kind);
    ~MenuWindow();
    MenuWindow(const MenuWindow&) = delete;
    MenuWindow& operator=(const MenuWindow&) = delete;

    std::uint32_t window() const { return window_; }
    const MenuModel& model() const { return model_; }
    const PlacedMenu& placed() const { return placed_; }

    int highlighted() const { return highlighted_; }
    // Highlights row (-1 none), scrolled into view, and redraws what changed.
    void highlight(int row);
    // Scrolls by dy pixels and redraws when it moved; false at the end.
    bool scrollBy(int dy);

    // Copies the part of the picture that an Expose names to the window.
    void expose(int x, int y, int width, int height);

private:
    void paint();
    void show();

    Connection& connection_;
    const MenuModel& model_;
    const draw::TextFont& font_;
    PlacedMenu placed_;
    std::uint32_t window_ = 0;
    cairo_surface_t* target_ = nullptr;
    std::unique_ptr<draw::ImageSurface> picture_;
    int highlighted_ = -1;
};

} // namespace x11
} // namespace platform
