/*
 * Turns system cursors into X cursor ids on demand and caches them until the set is destroyed.
 * Each shape lists up to two theme names, tried in order through the xcb cursor context, and a
 * glyph of the core cursor font used when the theme has neither or no context could be made. The
 * font is opened once, on the first fallback, and closed with the cursors.
 */
#include "Cursors.h"

#include <xcb/xcb.h>
#include <xcb/xcb_cursor.h>

#include <cstring>

namespace platform {
namespace x11 {

namespace {

using headless::SystemCursor;

struct CursorShape {
    const char* themeNames[2];   // null for none
    std::uint16_t coreGlyph;   // the shape's glyph in the core "cursor" font; its mask is the next glyph
};

CursorShape shapeOf(SystemCursor cursor)
{
    switch (cursor) {
    case SystemCursor::resizeLeftRight:
        return {{"col-resize", "sb_h_double_arrow"}, 108};
    case SystemCursor::resizeUpDown:
        return {{"row-resize", "sb_v_double_arrow"}, 116};
    case SystemCursor::crosshair:
        return {{"crosshair", nullptr}, 34};
    case SystemCursor::dragCopy:
        return {{"copy", "dnd-copy"}, 90};            // plus
    case SystemCursor::operationNotAllowed:
        return {{"not-allowed", "crossed_circle"}, 0};   // X_cursor
    case SystemCursor::openHand:
        return {{"openhand", "grab"}, 58};           // hand1
    case SystemCursor::arrow:
        break;
    }
    return {{"default", "left_ptr"}, 68};
}

} // namespace

Cursors::Cursors(xcb_connection_t* connection, xcb_screen_t* screen) : connection_(connection)
{
    // A context that cannot be made stays null, and every load then goes straight to the core
    // font.
    if (xcb_cursor_context_new(connection_, screen, &context_) < 0)
        context_ = nullptr;
}

Cursors::~Cursors()
{
    // Ids of 0 in the map are skipped; only made cursors are freed.
    for (const auto& made : made_)
        if (made.second)
            xcb_free_cursor(connection_, made.second);
    if (text_)
        xcb_free_cursor(connection_, text_);
    if (coreFont_)
        xcb_close_font(connection_, coreFont_);
    if (context_)
        xcb_cursor_context_free(context_);
}

std::uint32_t Cursors::cursorFor(SystemCursor cursor)
{
    const auto found = made_.find(cursor);
    if (found != made_.end())
        return found->second;
    const CursorShape shape = shapeOf(cursor);
    const std::uint32_t id = load(shape.themeNames, shape.coreGlyph);
    // The id is cached whichever way it was made, so each shape is loaded once.
    made_[cursor] = id;
    return id;
}

std::uint32_t Cursors::textCursor()
{
    static const char* const names[2] = {"text", "xterm"};
    if (!text_)
        text_ = load(names, 152);   // xterm
    return text_;
}

std::uint32_t Cursors::load(const char* const themeNames[2], std::uint16_t coreGlyph)
{
    std::uint32_t id = XCB_CURSOR_NONE;
    if (context_)
        for (const char* name : {themeNames[0], themeNames[1]})
            if (name && (id = xcb_cursor_load_cursor(context_, name)) != XCB_CURSOR_NONE)
                break;
    if (id == XCB_CURSOR_NONE) {
        if (!coreFont_) {
            coreFont_ = xcb_generate_id(connection_);
            // coreFont_ being nonzero afterwards keeps the font to one open per connection.
            xcb_open_font(connection_, coreFont_, std::uint16_t(std::strlen("cursor")), "cursor");
        }
        id = xcb_generate_id(connection_);
        // The mask glyph is coreGlyph + 1; the shape is drawn black (foreground 0, 0, 0) on white
        // (background 0xffff each).
        xcb_create_glyph_cursor(connection_, id, coreFont_, coreFont_, coreGlyph, std::uint16_t(coreGlyph + 1), 0, 0,
                                0, 0xffff, 0xffff, 0xffff);
    }
    return id;
}

} // namespace x11
} // namespace platform
