/*
 * Answers a picture's size and cairo surface from its shared pixel data; a default-made image,
 * with no data, reports 0 by 0 and a null surface.
 */
#include "RasterImage.h"

#include "CairoData.h"

namespace platform {
namespace draw {

RasterImage::RasterImage(std::shared_ptr<const RasterImageData> data) : data_(std::move(data)) {}

int RasterImage::width() const
{
    return data_ ? cairo_image_surface_get_width(data_->surface) : 0;
}

int RasterImage::height() const
{
    return data_ ? cairo_image_surface_get_height(data_->surface) : 0;
}

cairo_surface_t* RasterImage::cairoSurface() const
{
    return data_ ? data_->surface : nullptr;
}

} // namespace draw
} // namespace platform
