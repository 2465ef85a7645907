#pragma once

#include <memory>

typedef struct _cairo_surface cairo_surface_t;

namespace platform {
namespace draw {

struct RasterImageData;

// An immutable picture: a copy of a surface's pixels at one moment. Copies share the pixels;
// a default-made image is null and draws nothing. GUI thread only.
class RasterImage {
public:
    RasterImage() = default;
    explicit RasterImage(std::shared_ptr<const RasterImageData> data);

    bool isNull() const { return !data_; }
    int width() const;
    int height() const;

    const RasterImageData* data() const { return data_.get(); }
    // cairo's view of the pixels, for a platform layer that hands the picture on (the image
    // keeps its reference: one who keeps the surface takes a reference of its own); null for a
    // null image.
    cairo_surface_t* cairoSurface() const;

private:
    std::shared_ptr<const RasterImageData> data_;
};

} // namespace draw
} // namespace platform
