#pragma once

// Image files written by the tests: PNG through libpng (8-bit RGB or RGBA, 16-bit RGB) and
// JPEG through libjpeg at a chosen quality.

#include <cstdint>
#include <functional>
#include <string>

namespace fixtures {

struct Rgba {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;
};

using PixelSource = std::function<Rgba(int x, int y)>;

enum class PngKind { rgb8, rgba8, rgb16 };

// False when the file cannot be written.
bool writePng(const std::string& path, int width, int height, PngKind kind, const PixelSource& pixel);
bool writeJpeg(const std::string& path, int width, int height, int quality, const PixelSource& pixel);

} // namespace fixtures
