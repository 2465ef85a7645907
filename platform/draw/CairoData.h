#pragma once

// Private to the drawing layer: what its handles hold. Nothing outside platform/draw includes it.

#include <cairo.h>

#include <cstdint>

namespace platform {
namespace draw {

struct RasterImageData {
    explicit RasterImageData(cairo_surface_t* s) : surface(s) {}
    ~RasterImageData() { cairo_surface_destroy(surface); }
    RasterImageData(const RasterImageData&) = delete;
    RasterImageData& operator=(const RasterImageData&) = delete;

    cairo_surface_t* surface;   // image surface, ARGB32, one reference owned
};

// A new ARGB32 image surface with source's pixels (one reference for the caller); null when it
// cannot be made.
inline cairo_surface_t* copyToArgb32(cairo_surface_t* source)
{
    cairo_surface_flush(source);
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(source),
                                                       cairo_image_surface_get_height(source));
    if (cairo_surface_status(copy) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(copy);
        return nullptr;
    }
    cairo_t* cr = cairo_create(copy);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(copy);
    return copy;
}

// One straight colour byte from a premultiplied component and its alpha (0 when transparent).
inline std::uint8_t straighten(std::uint32_t premultiplied, std::uint32_t alpha)
{
    return alpha == 0 ? 0 : static_cast<std::uint8_t>((premultiplied * 255 + alpha / 2) / alpha);
}

} // namespace draw
} // namespace platform
