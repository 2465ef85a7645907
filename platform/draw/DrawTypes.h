#pragma once

#include <cstdint>

// Value types of the drawing layer. User space has its origin at the top left with y growing
// downwards, as in the GUI toolkit; units are pixels of the surface drawn into.
namespace platform {
namespace draw {

// Largest side an image surface can have (the rasteriser's own limit).
constexpr std::int64_t maxSurfaceSide = 32767;

struct Point {
    double x = 0;
    double y = 0;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// Straight (not premultiplied) colour, each component 0 .. 1.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
};

// One pixel as straight-alpha bytes, for reading surfaces back.
struct Pixel {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 0;
};

inline bool operator==(const Pixel& a, const Pixel& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}
inline bool operator!=(const Pixel& a, const Pixel& b) { return !(a == b); }

enum class PathMode { stroke, fill, fillStroke };

// Arcs run from the start angle to the end angle through increasing or decreasing angles.
// Angle 0 points along +x; in this y-down space increasing angles turn clockwise on screen.
enum class ArcDirection { increasing, decreasing };

// Byte layout of foreign pixel blocks: alpha, red, green, blue in memory order, 4 bytes a pixel.
enum class AlphaMode { straight, premultiplied };

} // namespace draw
} // namespace platform
