#pragma once

#include "DrawTypes.h"
#include "RasterImage.h"

namespace platform {
namespace draw {

// A copy of image in which every pixel whose red, green and blue equal the key's is fully
// transparent; the key's alpha is not compared. Null for a null image. GUI thread only.
RasterImage maskColor(const RasterImage& image, Pixel key);

} // namespace draw
} // namespace platform
