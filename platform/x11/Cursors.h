#pragma once

#include "Desktop.h"

#include <cstdint>
#include <map>

typedef struct xcb_connection_t xcb_connection_t;
struct xcb_screen_t;
struct xcb_cursor_context_t;

namespace platform {
namespace x11 {

// The system cursors as X cursors: from the cursor theme when it has one of the cursor's names,
// else the shape of the core cursor font. Made on first use, freed with the set. GUI thread only.
class Cursors {
public:
    Cursors(xcb_connection_t* connection, xcb_screen_t* screen);
    ~Cursors();
    Cursors(const Cursors&) = delete;
    Cursors& operator=(const Cursors&) = delete;

    // 0 (the parent's cursor) when neither the theme nor the core font gives one.
    std::uint32_t cursorFor(headless::SystemCursor cursor);
    // The I-beam shown over text fields.
    std::uint32_t textCursor();

private:
    std::uint32_t load(const char* const themeNames[2], std::uint16_t coreGlyph);

    xcb_connection_t* connection_;
    xcb_cursor_context_t* context_ = nullptr;
    std::uint32_t coreFont_ = 0;
    std::map<headless::SystemCursor, std::uint32_t> made_;
    std::uint32_t text_ = 0;
};

} // namespace x11
} // namespace platform
