/*
 * Draws one menu level into an off-screen image and copies it into an override-redirect X window
 * on the root. The constructor creates the image, the window and a cairo surface on that window,
 * paints, then maps and raises the window. highlight and scrollBy change the highlighted row or
 * PlacedMenu's scroll, then repaint the whole image and copy it out. expose copies only the
 * requested part of the existing image and redraws nothing. If the image cannot be made or the
 * connection is broken, the constructor returns before creating a window.
 */
#include "MenuWindow.h"

#include "Connection.h"
#include "Cursors.h"
#include "WindowPicture.h"

#include "GraphicsContext.h"
#include "ImageSurface.h"
#include "TextFont.h"

#include <cairo-xcb.h>
#include <xcb/xcb.h>

#include <algorithm>

namespace platform {
namespace x11 {

using draw::Color;
using draw::Point;
using draw::Rect;
using namespace menuMetrics;

namespace {

constexpr Color background{0.965, 0.965, 0.965, 1};
constexpr Color frameLine{0.62, 0.62, 0.62, 1};
constexpr Color separatorLine{0.82, 0.82, 0.82, 1};
constexpr Color highlightFill{0.2, 0.43, 0.8, 1};
constexpr Color text{0.08, 0.08, 0.08, 1};
constexpr Color greyed{0.6, 0.6, 0.6, 1};
constexpr Color keyText{0.35, 0.35, 0.35, 1};
constexpr Color onHighlight{1, 1, 1, 1};

Rect rect(const Box& b)
{
    return Rect{double(b.x), double(b.y), double(b.width), double(b.height)};
}

void fill(draw::GraphicsContext& g, const Box& b, const Color& c)
{
    g.fillRect(rect(b), c);
}

// Fills a closed three-point path; it draws both the scroll arrows and the submenu arrows.
void triangle(draw::GraphicsContext& g, Point a, Point b, Point c, const Color& colour)
{
    const Point points[] = {a, b, c};
    g.setFillColor(colour);
    g.beginPath();
    g.addPolygon(points, 3);
    g.closePath();
    g.drawPath(draw::PathMode::fill);
}

} // namespace

MenuWindow::MenuWindow(Connection& connection, const MenuModel& model, const draw::TextFont& font, PlacedMenu placed,
                       MenuRequest::Kind kind)
    : connection_(connection), model_(model), font_(font), placed_(std::move(placed))
{
    const Box& f = placed_.frame();
    // Sizes are clamped to at least 1 because a menu with no rows has zero height, and X rejects
    // zero-sized windows.
    picture_ = draw::ImageSurface::create(std::max(1, f.width), std::max(1, f.height));
    if (!picture_ || connection_.broken())
        return;
    xcb_connection_t* c = connection_.xcb();
    xcb_screen_t* screen = connection_.screen();
    window_ = xcb_generate_id(c);
    // Values must follow the bit order of the mask: back pixmap, override-redirect, event mask,
    // cursor. With no background, the server does not clear the window before the image is copied
    // in. Override-redirect keeps the window manager from framing or moving the menu.
    const std::uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 1,
                                    XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                        XCB_EVENT_MASK_FOCUS_CHANGE,
                                    connection_.cursors().cursorFor(headless::SystemCursor::arrow)};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, screen->root, std::int16_t(f.x), std::int16_t(f.y),
                      std::uint16_t(std::max(1, f.width)), std::uint16_t(std::max(1, f.height)), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK | XCB_CW_CURSOR, values);
    const std::uint32_t type = connection_.atom("_NET_WM_WINDOW_TYPE");
    const std::uint32_t menuType = connection_.atom(kind == MenuRequest::Kind::popUp ? "_NET_WM_WINDOW_TYPE_POPUP_MENU"
                                                                                     : "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, type, XCB_ATOM_ATOM, 32, 1, &menuType);
    target_ = cairo_xcb_surface_create(c, window_, connection_.visualType(screen->root_visual), std::max(1, f.width),
                                       std::max(1, f.height));
    connection_.noteCairoDevice(cairo_surface_get_device(target_));
    // Paints before mapping, so the first Expose already has a full image to copy. The flush below
    // makes the window appear before the session's grab.
    paint();
    xcb_map_window(c, window_);
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c, window_, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(c);
}

MenuWindow::~MenuWindow()
{
    // The cairo surface is finished before the window it draws to is destroyed.
    finishSurface(target_);
    if (window_ && !connection_.broken()) {
        xcb_destroy_window(connection_.xcb(), window_);
        xcb_flush(connection_.xcb());
    }
}

void MenuWindow::highlight(int row)
{
    // Rows past the end become -1.
    if (row >= int(model_.entries.size()))
        row = -1;
    const bool scrolled = placed_.reveal(row);
    // Repaints when the row changed or when revealing it scrolled; the same row with no scroll
    // costs nothing.
    if (row == highlighted_ && !scrolled)
        return;
    highlighted_ = row;
    paint();
}

bool MenuWindow::scrollBy(int dy)
{
    // Answers false when the menu did not move, for example at an end, which tells the session to
    // stop auto-scrolling.
    if (!placed_.scrollBy(dy))
        return false;
    paint();
    return true;
}

void MenuWindow::paint()
{
    if (!picture_)
        return;
    const Box& f = placed_.frame();
    {
        draw::GraphicsContext g(*picture_);
        const Box all{0, 0, f.width, f.height};
        // Filling the whole frame and then an inset rectangle leaves a border-wide frame line.
        fill(g, all, frameLine);
        fill(g, Box{border, border, f.width - 2 * border, f.height - 2 * border}, background);
        if (placed_.scrolls()) {
            const Box view = placed_.viewport();
            const double middle = f.width / 2.0;
            const double up = border + scrollArrowHeight / 2.0;
            const double down = view.bottom() + scrollArrowHeight / 2.0;
            // The up arrow is greyed at scroll 0, and the down arrow at maximumScroll.
            triangle(g, {middle - 5, up + 3}, {middle + 5, up + 3}, {middle, up - 3},
                     placed_.scroll() > 0 ? text : greyed);
            triangle(g, {middle - 5, down - 3}, {middle + 5, down - 3}, {middle, down + 3},
                     placed_.scroll() < placed_.maximumScroll() ? text : greyed);
        }
        g.save();
        // Clipping to the viewport cuts off rows that are partly under the arrow strips; rows
        // entirely outside it are skipped.
        g.clipToRect(rect(placed_.viewport()));
        for (int i = 0; i < int(model_.entries.size()); ++i) {
            const Box row = placed_.rowInWindow(i);
            if (row.bottom() <= placed_.viewport().y || row.y >= placed_.viewport().bottom())
                continue;
            const MenuEntry& entry = model_.entries[std::size_t(i)];
            // A non-selectable entry is never lit, even if it is the highlighted index.
            const bool lit = i == highlighted_ && isSelectable(entry);
            if (entry.separator) {
                fill(g, Box{row.x + 8, row.y + row.height / 2, row.width - 16, 1}, separatorLine);
                continue;
            }
            if (lit)
                fill(g, row, highlightFill);
            const Color& ink = lit ? onHighlight : entry.enabled ? text : greyed;
            const double middle = row.y + row.height / 2.0;
            if (entry.checked) {
                const double x = border + 7;
                // The points are taken in pairs, giving two strokes: a short one down to the
                // corner, then a long one up.
                const Point check[] = {{x, middle}, {x + 4, middle + 4}, {x + 4, middle + 4}, {x + 11, middle - 5}};
                g.setStrokeColor(ink);
                g.setLineWidth(2);
                g.strokeLineSegments(check, 4);
                g.setLineWidth(1);
            }
            if (!entry.icon.isNull()) {
                const Box size = placed_.layout().iconSize(entry);
                g.drawImage(entry.icon,
                            Rect{double(placed_.layout().iconX() + 3), middle - size.height / 2.0,
                                 double(size.width), double(size.height)},
                            entry.enabled ? 1.0 : 0.5);
            }
            // The baseline where the face's usual ascent and descent centre the text.
            const double baseline = middle + font_.size() * 0.36;
            // Negative indentation is treated as 0.
            const double textX = placed_.layout().textX() + std::max(0, entry.indentation) * indentStep;
            g.drawText(font_, entry.title.c_str(), Point{textX, baseline}, ink, false);
            if (!entry.keyText.empty()) {
                // The key text is right-aligned so that it ends at keyRight.
                const double width = std::max(0.0, font_.textWidth(entry.keyText.c_str()));
                g.drawText(font_, entry.keyText.c_str(), Point{placed_.layout().keyRight() - width, baseline},
                           lit ? onHighlight : entry.enabled ? keyText : greyed, false);
            }
            if (entry.submenu) {
                const double x = row.right() - arrowColumn / 2.0 - 2;
                triangle(g, {x, middle - 4.5}, {x, middle + 4.5}, {x + 5, middle}, ink);
            }
        }
        g.restore();
        // The context lives in its own scope, so its drawing is flushed and done before show
        // copies the image.
        g.flush();
    }
    show();
}

void MenuWindow::expose(int x, int y, int width, int height)
{
    if (!picture_)
        return;
    const Box clip{x, y, width, height};
    // Copies only the exposed rectangle from the image; nothing is redrawn.
    showPicture(target_, *picture_, &clip);
    xcb_flush(connection_.xcb());
}

void MenuWindow::show()
{
    expose(0, 0, placed_.frame().width, placed_.frame().height);
}

} // namespace x11
} // namespace platform
