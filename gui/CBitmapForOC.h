#pragma once

#include "CBitmap.h"

namespace GUI {

// A bitmap over an image an offscreen context made; it shares the image and takes its size.
class CBitmapForOC : public CBitmap {
public:
    explicit CBitmapForOC(const platform::draw::RasterImage& image) : CBitmap(image) {}
};

} // namespace GUI
