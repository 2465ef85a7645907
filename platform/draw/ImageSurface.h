#pragma once

#include "DrawTypes.h"
#include "RasterImage.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace platform {
namespace draw {

// An offscreen ARGB surface whose pixel block it owns. Inside, pixels are native-endian 32-bit
// words with premultiplied alpha; blocks in any other layout go through writeArgb / readArgb,
// which convert pixel by pixel. GUI thread only.
class ImageSurface {
public:
    // Null when a side is outside 1 .. maxSurfaceSide (checked before anything is allocated) or
    // when the block cannot be had. The block starts fully transparent.
    static std::unique_ptr<ImageSurface> create(std::int64_t width, std::int64_t height);

    ~ImageSurface();
    ImageSurface(const ImageSurface&) = delete;
    ImageSurface& operator=(const ImageSurface&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }

    // Straight-alpha bytes of one pixel; a transparent pixel outside the surface.
    Pixel pixel(int x, int y) const;

    // Copies a width x height block of alpha-first bytes (A, R, G, B) in or out, rowBytes apart.
    // Premultiplied input whose colour exceeds its alpha is clamped to the alpha.
    void writeArgb(const std::uint8_t* pixels, std::ptrdiff_t rowBytes, AlphaMode mode);
    void readArgb(std::uint8_t* pixels, std::ptrdiff_t rowBytes, AlphaMode mode) const;

    // A copy of the current pixels, unaffected by later drawing.
    RasterImage snapshot() const;

    // Writes the pixels as a PNG file; false when the file cannot be written.
    bool writePng(const std::string& path) const;

    // cairo's view of the pixels, for a windowing layer that copies them to the screen (as a
    // source only; the surface keeps its reference).
    cairo_surface_t* cairoSurface() const { return surface_; }

private:
    friend class GraphicsContext;

    ImageSurface(std::unique_ptr<std::uint32_t[]> block, int width, int height, cairo_surface_t* s);

    std::unique_ptr<std::uint32_t[]> block_;   // the pixel words, row after row, no padding
    int width_;
    int height_;
    cairo_surface_t* surface_;                  // cairo's view of block_
};

} // namespace draw
} // namespace platform
