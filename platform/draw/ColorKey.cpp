/*
 * Makes every pixel whose straight colour equals the key fully transparent, working on an ARGB32
 * copy.
 */
#include "ColorKey.h"

#include "CairoData.h"

#include <cstdint>

namespace platform {
namespace draw {

RasterImage maskColor(const RasterImage& image, Pixel key)
{
    if (image.isNull())
        return RasterImage();
    // Working on a copy leaves the source image's pixels untouched.
    cairo_surface_t* copy = copyToArgb32(image.data()->surface);
    if (!copy)
        return RasterImage();
    const int width = cairo_image_surface_get_width(copy);
    const int height = cairo_image_surface_get_height(copy);
    unsigned char* data = cairo_image_surface_get_data(copy);
    const int stride = cairo_image_surface_get_stride(copy);
    for (int y = 0; y < height; ++y) {
        auto* words = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t w = words[x];
            const std::uint32_t a = w >> 24;
            // Compares un-premultiplied values: red 64 at alpha 128 gives (64*255+64)/128 = 128.
            if (straighten((w >> 16) & 0xFF, a) == key.red && straighten((w >> 8) & 0xFF, a) == key.green &&
                straighten(w & 0xFF, a) == key.blue)
                words[x] = 0;
        }
    }
    // Cairo must be told about the direct pixel writes before the surface is drawn again.
    cairo_surface_mark_dirty(copy);
    return RasterImage(std::make_shared<const RasterImageData>(copy));
}

} // namespace draw
} // namespace platform
