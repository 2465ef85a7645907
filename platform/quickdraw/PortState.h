#pragma once

// The records behind the opaque QuickDraw handles; private to this library.

#include "DrawTypes.h"
#include "QuickDraw.h"

#include <cairo.h>

#include <cstdint>
#include <vector>

// A back or fill pattern: either a one-bit 8 x 8 pattern painted in the port's colours, or a
// colour tile.
struct OpaquePixPatHandle {
    bool isBits = true;
    Pattern bits{};                 // all clear: plain back colour
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;      // 0xRRGGBB, row by row, when !isBits
};

struct OpaqueRgnHandle {
    cairo_region_t* region = nullptr;
};

struct OpaqueWindowPtr {
    CGrafPtr port = nullptr;
    std::vector<Rect> invalRects;   // surface coordinates
};

struct OpaqueGrafPtr {
    cairo_surface_t* surface = nullptr;
    int width = 0;
    int height = 0;
    Rect bounds{};                  // local coordinates of the surface; top-left is the origin
    Point globalOrigin{};           // the surface's top-left in global coordinates
    cairo_region_t* clip = nullptr; // local coordinates
    RGBColor fore{0, 0, 0};
    RGBColor back{0xFFFF, 0xFFFF, 0xFFFF};
    Point pen{};
    int16_t penWidth = 1;
    int16_t penHeight = 1;
    int16_t penMode = patCopy;
    int16_t textMode = srcOr;
    int16_t textFont = 0;
    int16_t textSize = 12;
    int16_t textFace = 0;
    OpaquePixPatHandle backPattern;
    WindowRef window = nullptr;
    BitMap bitMap{};                // what GetPortBitMapForCopyBits last answered
};

namespace quickdraw {

cairo_rectangle_int_t toCairo(const Rect& rect);
Rect fromCairo(const cairo_rectangle_int_t& rect);
bool isEmpty(const Rect& rect);

// Paints area (local coordinates of port, taken over) inside the port's clip and surface with a
// plain colour or a pattern.
void paintArea(CGrafPtr port, cairo_region_t* area, const RGBColor& color);
void paintArea(CGrafPtr port, cairo_region_t* area, const OpaquePixPatHandle& pattern);
// A context on the current port's surface clipped to the visible part of rect (local
// coordinates), with its origin at the surface's top-left; null without a current port or area.
// The caller destroys it.
cairo_t* contextClippedTo(const Rect& rect);
// The current port, or null.
CGrafPtr currentPort();
// Sets cr's source to a colour.
void setColor(cairo_t* cr, const RGBColor& color);
// A colour as the surfaces keep it (8 bits a component), for the drawing layer.
platform::draw::Color drawColor(const RGBColor& color);

} // namespace quickdraw
