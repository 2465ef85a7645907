#pragma once

#include "RasterImage.h"

#include <string>

namespace platform {
namespace draw {

// A picture read from a file, with what the file says about it.
struct ImageFile {
    RasterImage image;          // null when the file could not be read
    bool hasAlpha = false;      // the file carries transparency (an alpha channel or a PNG key)
    int bitsPerComponent = 0;   // the file's sample depth (PNG: 1, 2, 4, 8 or 16; JPEG: 8)
};

// Reads a PNG or JPEG file, told apart by its first bytes whatever its name says. A file that
// is missing, of another kind, malformed or larger than a surface can be gives a null image.
// The image's pixels are 8 bits per component whatever the file's depth. GUI thread only.
ImageFile readImageFile(const std::string& path);

} // namespace draw
} // namespace platform
