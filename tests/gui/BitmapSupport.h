#pragma once

// Pixel bitmaps for tests, filled and read back through their alpha-first bytes.

#include "CBitmap.h"
#include "CColor.h"

#include <cstdint>

namespace GUI {

// A pixel bitmap without a frame (the public form takes a frame and ignores it).
struct PixelBitmap : CBitmap {
    PixelBitmap(long width, long height) : CBitmap(width, height) {}
    PixelBitmap(long width, long height, CColor c) : CBitmap(width, height) { fill(c); }

    void set(long x, long y, CColor c)
    {
        std::uint8_t* p = getHandle() + 4 * (y * getWidth() + x);
        p[0] = c.alpha;
        p[1] = c.red;
        p[2] = c.green;
        p[3] = c.blue;
    }
    CColor at(long x, long y) const
    {
        const std::uint8_t* p = getHandle() + 4 * (y * getWidth() + x);
        return CColor{p[1], p[2], p[3], p[0]};
    }
    void fill(CColor c)
    {
        for (long y = 0; y < getHeight(); ++y)
            for (long x = 0; x < getWidth(); ++x)
                set(x, y, c);
    }
};

} // namespace GUI
