#pragma once

// Private to the drawing layer: what its handles hold. Nothing outside platform/draw includes it.

#include <cairo.h>

namespace platform {
namespace draw {

struct RasterImageData {
    explicit RasterImageData(cairo_surface_t* s) : surface(s) {}
    ~RasterImageData() { cairo_surface_destroy(surface); }
    RasterImageData(const RasterImageData&) = delete;
    RasterImageData& operator=(const RasterImageData&) = delete;

    cairo_surface_t* surface;   // image surface, ARGB32, one reference owned
};

} // namespace draw
} // namespace platform
