/*
 * Owns a zero-filled block of 32-bit premultiplied ARGB words and wraps it in a cairo image
 * surface that draws straight into it. Before reading or writing block_ directly, the code flushes
 * the surface so cairo's pending drawing has landed. After writing, it marks the surface dirty so
 * cairo rereads the memory. Conversion to and from alpha-first byte blocks happens pixel by pixel,
 * in straight or premultiplied form. The destructor finishes the surface before block_ is freed,
 * so cairo stops using that memory first.
 */
#include "ImageSurface.h"

#include "CairoData.h"

#include <algorithm>
#include <new>

namespace platform {
namespace draw {

namespace {

// Native word from alpha-first bytes.
std::uint32_t packWord(const std::uint8_t* argb, AlphaMode mode)
{
    // Straight colour is scaled by alpha with rounding: v 200 with a 128 gives (25600 + 127) / 255
    // = 100. Premultiplied colour above alpha is clamped to it. Either way, no channel exceeds
    // alpha.
    const std::uint32_t a = argb[0];
    std::uint32_t c[3] = {argb[1], argb[2], argb[3]};
    for (auto& v : c)
        v = mode == AlphaMode::premultiplied ? std::min(v, a) : (v * a + 127) / 255;
    return (a << 24) | (c[0] << 16) | (c[1] << 8) | c[2];
}

} // namespace

std::unique_ptr<ImageSurface> ImageSurface::create(std::int64_t width, std::int64_t height)
{
    // Sides are checked as 64-bit values before multiplying, so an out-of-range request allocates
    // nothing.
    if (width < 1 || height < 1 || width > maxSurfaceSide || height > maxSurfaceSide)
        return nullptr;
    const std::int64_t words = width * height;
    // The value-initialising () zero-fills the block, which means fully transparent pixels.
    std::unique_ptr<std::uint32_t[]> block(new (std::nothrow) std::uint32_t[words]());
    if (!block)
        return nullptr;
    cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(block.get()),
                                                             CAIRO_FORMAT_ARGB32, static_cast<int>(width),
                                                             static_cast<int>(height), static_cast<int>(width * 4));
    // On failure cairo hands back an error surface rather than null. It is destroyed here, and the
    // block is freed by its unique_ptr.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return std::unique_ptr<ImageSurface>(
        new ImageSurface(std::move(block), static_cast<int>(width), static_cast<int>(height), s));
}

ImageSurface::ImageSurface(std::unique_ptr<std::uint32_t[]> block, int width, int height, cairo_surface_t* s)
    : block_(std::move(block)), width_(width), height_(height), surface_(s)
{
}

ImageSurface::~ImageSurface()
{
    // Finishing before destroying detaches cairo from block_ even while another reference to the
    // surface is still held.
    cairo_surface_finish(surface_);
    cairo_surface_destroy(surface_);
}

Pixel ImageSurface::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return Pixel{};
    cairo_surface_flush(surface_);
    // Rows have no padding, so the word index is y * width + x.
    const std::uint32_t w = block_[static_cast<std::size_t>(y) * width_ + x];
    const std::uint32_t a = w >> 24;
    return Pixel{straighten((w >> 16) & 0xFF, a), straighten((w >> 8) & 0xFF, a), straighten(w & 0xFF, a),
                 static_cast<std::uint8_t>(a)};
}

void ImageSurface::writeArgb(const std::uint8_t* pixels, std::ptrdiff_t rowBytes, AlphaMode mode)
{
    cairo_surface_flush(surface_);
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* src = pixels + y * rowBytes;
        std::uint32_t* dst = block_.get() + static_cast<std::size_t>(y) * width_;
        for (int x = 0; x < width_; ++x)
            dst[x] = packWord(src + 4 * x, mode);
    }
    cairo_surface_mark_dirty(surface_);
}

void ImageSurface::readArgb(std::uint8_t* pixels, std::ptrdiff_t rowBytes, AlphaMode mode) const
{
    cairo_surface_flush(surface_);
    for (int y = 0; y < height_; ++y) {
        const std::uint32_t* src = block_.get() + static_cast<std::size_t>(y) * width_;
        std::uint8_t* dst = pixels + y * rowBytes;
        for (int x = 0; x < width_; ++x) {
            const std::uint32_t w = src[x];
            const std::uint32_t a = w >> 24;
            std::uint8_t* out = dst + 4 * x;
            out[0] = static_cast<std::uint8_t>(a);
            for (int i = 0; i < 3; ++i) {
                const std::uint32_t c = (w >> (16 - 8 * i)) & 0xFF;
                out[1 + i] = mode == AlphaMode::premultiplied ? static_cast<std::uint8_t>(c) : straighten(c, a);
            }
        }
    }
}

RasterImage ImageSurface::snapshot() const
{
    cairo_surface_t* copy = copyToArgb32(surface_);
    return copy ? RasterImage(std::make_shared<const RasterImageData>(copy)) : RasterImage();
}

bool ImageSurface::writePng(const std::string& path) const
{
    cairo_surface_flush(surface_);
    return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

} // namespace draw
} // namespace platform
