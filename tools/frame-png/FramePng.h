#pragma once

#include <memory>
#include <string>

namespace GUI {
class CFrame;
}
namespace platform {
namespace draw {
class ImageSurface;
}
} // namespace platform

// Pictures of a whole frame for tests and tools (never linked into the plug-in): the frame's
// rectangle drawn in one pass into a fresh image of its size, as the native view would show it
// after a full redraw. Drawing clears the dirty state of the views it draws. GUI thread only.
namespace rdx {

// Null for a null or empty frame, or one too large for an image.
std::unique_ptr<platform::draw::ImageSurface> renderFrame(GUI::CFrame* frame);
// The same picture as a PNG file; false when there is no picture or the file cannot be written.
bool renderFrameToPng(GUI::CFrame* frame, const std::string& path);

// A PNG (or JPEG) file's pixels, to compare with a picture; null when it cannot be read.
std::unique_ptr<platform::draw::ImageSurface> readPicture(const std::string& path);

// How many pixels of the rectangle (left, top inclusive; right, bottom exclusive) differ in red,
// green or blue between two pictures (alpha is not compared: a window shows none). The
// rectangle must lie inside both.
long differingPixels(const platform::draw::ImageSurface& a, const platform::draw::ImageSurface& b, int left, int top,
                     int right, int bottom);

} // namespace rdx
