#pragma once

// Reading the pixels of offscreen contexts in tests.

#include "CColor.h"
#include "COffscreenContext.h"

#include "DrawTypes.h"
#include "ImageSurface.h"

#include <algorithm>
#include <ostream>

namespace GUI {

inline std::ostream& operator<<(std::ostream& os, const CColor& c)
{
    return os << '(' << int(c.red) << ", " << int(c.green) << ", " << int(c.blue) << ", " << int(c.alpha) << ')';
}

inline CColor pixelAt(const COffscreenContext& context, long x, long y)
{
    const platform::draw::Pixel p = context.getSurface()->pixel(int(x), int(y));
    return CColor{p.red, p.green, p.blue, p.alpha};
}

// Bounds of the pixels that differ from background; empty (right < left) when there are none.
struct InkBox {
    long left = 1 << 30;
    long top = 1 << 30;
    long right = -1;
    long bottom = -1;
    long count = 0;
};

inline InkBox findInk(const COffscreenContext& context, CColor background)
{
    InkBox box;
    for (long y = 0; y < context.getHeight(); ++y)
        for (long x = 0; x < context.getWidth(); ++x)
            if (pixelAt(context, x, y) != background) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
                ++box.count;
            }
    return box;
}

// True when both contexts hold the same pixels.
inline bool samePixels(const COffscreenContext& a, const COffscreenContext& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return false;
    for (long y = 0; y < a.getHeight(); ++y)
        for (long x = 0; x < a.getWidth(); ++x)
            if (pixelAt(a, x, y) != pixelAt(b, x, y))
                return false;
    return true;
}

} // namespace GUI
