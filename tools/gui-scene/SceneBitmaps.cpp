/*
 * Paints the scenes' bitmaps in memory. Each maker passes a painting lambda to painted, which
 * draws it on a new image surface, flushes, and wraps a snapshot of the surface in a new CBitmap.
 * Strips stack their images downwards, so a strip of count images of height h is h × count tall
 * and image i starts at y = i × h. The caller owns the returned reference. Every maker returns
 * null when the surface cannot be created.
 */
#include "SceneBitmaps.h"

#include "CBitmap.h"

#include "GraphicsContext.h"
#include "ImageSurface.h"
#include "TextFont.h"

#include <cmath>
#include <functional>
#include <memory>

namespace scene {

namespace {

using platform::draw::Color;
using platform::draw::GraphicsContext;
using platform::draw::ImageSurface;

Color colourOf(GUI::CColor c)
{
    // Channels go from 0..255 to 0..1, so 255 becomes 1.0 and 51 becomes 0.2.
    return {c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0};
}

void fill(GraphicsContext& gc, double x, double y, double w, double h, Color c)
{
    gc.setFillColor(c);
    gc.beginPath();
    gc.addRect({x, y, w, h});
    gc.drawPath(platform::draw::PathMode::fill);
}

void text(GraphicsContext& gc, const std::string& s, double x, double baseline, double size, Color c)
{
    // When the font cannot be created the text is skipped and the bitmap is still made without it.
    if (auto font = platform::draw::TextFont::create("DejaVu Sans", size, true, false))
        gc.drawText(*font, s.c_str(), {x, baseline}, c, false);
}

// A bitmap of width × height painted by paint.
GUI::CBitmap* painted(long width, long height, const std::function<void(GraphicsContext&)>& paint)
{
    auto surface = ImageSurface::create(width, height);
    if (!surface)
        return nullptr;
    {
        // The context is ended in its own block, after its flush and before the surface is
        // snapshotted.
        GraphicsContext gc(*surface);
        paint(gc);
        gc.flush();
    }
    return new GUI::CBitmap(surface->snapshot());
}

} // namespace

GUI::CColor stripColour(long i)
{
    // The red channel wraps through the uint8_t cast, so i = 32 gives red 0 again, the same colour
    // as i = 0.
    return GUI::CColor{std::uint8_t(i * 8), 100, 200, 255};
}

GUI::CBitmap* stripBitmap(long width, long height, long count)
{
    return painted(width, height * count, [&](GraphicsContext& gc) {
        for (long i = 0; i < count; ++i) {
            fill(gc, 0, double(i * height), double(width), double(height), colourOf(stripColour(i)));
            // The number is right-aligned by allowing 8 pixels per digit and a margin of 2: with
            // width 40 and i = 3, x = 40 - 8 - 2 = 30, and the baseline sits 3 pixels above the
            // image's bottom.
            text(gc, std::to_string(i), double(width) - 8.0 * double(std::to_string(i).size()) - 2,
                 double(i * height + height - 3), 10, {0, 0, 0, 1});
        }
    });
}

GUI::CBitmap* knobFrames(long size, long count)
{
    return painted(size, size * count, [&](GraphicsContext& gc) {
        const double r = double(size) * 0.5;
        for (long i = 0; i < count; ++i) {
            const double top = double(i * size);
            fill(gc, 0, top, double(size), double(size), colourOf(stripColour(i)));
            // The fraction runs from 0 at the first frame to 1 at the last, and a strip with one
            // frame gets 0. With 31 frames, frame 15 has a fraction of 0.5.
            const double fraction = count > 1 ? double(i) / double(count - 1) : 0;
            // The angle is 225 degrees less the fraction of 270 degrees, in radians. Frame 15 of
            // 31 gets 225 - 135 = 90 degrees, a pointer straight up.
            const double angle = 3.9269908 - fraction * 4.712389;   // y up
            gc.setStrokeColor({1, 1, 1, 1});
            gc.setLineWidth(3);
            gc.beginPath();
            gc.moveTo({r, top + r});
            // The pointer is r - 3 long. Its sine is subtracted because the angle is measured with
            // y up while y grows downward here, so at 90 degrees the pointer ends at (r, top + 3).
            gc.lineTo({r + std::cos(angle) * (r - 3), top + r - std::sin(angle) * (r - 3)});
            gc.drawPath(platform::draw::PathMode::stroke);
        }
    });
}

GUI::CBitmap* knobBackground(long size)
{
    return painted(size, size, [&](GraphicsContext& gc) {
        fill(gc, 0, 0, double(size), double(size), {230 / 255.0, 230 / 255.0, 230 / 255.0, 1});
        gc.setFillColor({40 / 255.0, 40 / 255.0, 40 / 255.0, 1});
        gc.beginPath();
        gc.addEllipseInRect({0, 0, double(size), double(size)});
        gc.drawPath(platform::draw::PathMode::fill);
    });
}

GUI::CBitmap* ledStrip(long width, long height, long ledCount, bool lit)
{
    return painted(width, height, [&](GraphicsContext& gc) {
        fill(gc, 0, 0, double(width), double(height), {0, 0, 0, 1});
        // For 192 pixels and 48 LEDs the step is 4. Each LED is filled 3 pixels wide, which leaves
        // one column of the black background between LEDs.
        const double step = double(width) / double(ledCount);
        for (long i = 0; i < ledCount; ++i)
            fill(gc, double(i) * step, 0, step - 1, double(height), {0, lit ? 220 / 255.0 : 60 / 255.0, 0, 1});
    });
}

GUI::CBitmap* digitStrip(long width, long height)
{
    return painted(width, height * 10, [&](GraphicsContext& gc) {
        for (long d = 0; d < 10; ++d) {
            // Red is 20 × d, so digit 9 has red 180.
            fill(gc, 0, double(d * height), double(width), double(height), {d * 20 / 255.0, 50 / 255.0, 150 / 255.0, 1});
            text(gc, std::to_string(d), 3, double(d * height + height - 3), double(height) * 0.6, {1, 1, 1, 1});
        }
    });
}

GUI::CBitmap* sliderHandle(long width, long height)
{
    return painted(width, height, [&](GraphicsContext& gc) {
        fill(gc, 0, 0, double(width), double(height), {250 / 255.0, 170 / 255.0, 0, 1});
        if (width >= height)
            fill(gc, double(width / 2 - 1), 2, 2, double(height - 4), {0.2, 0.2, 0.2, 1});
        else
            fill(gc, 2, double(height / 2 - 1), double(width - 4), 2, {0.2, 0.2, 0.2, 1});
    });
}

GUI::CBitmap* sliderTrack(long width, long height)
{
    return painted(width, height, [&](GraphicsContext& gc) {
        const Color groove{70 / 255.0, 70 / 255.0, 70 / 255.0, 1};
        fill(gc, 0, 0, double(width), double(height), groove);
        // The groove's light line follows the same orientation rule as the handle's grip line.
        if (width >= height)
            fill(gc, 2, double(height / 2 - 1), double(width - 4), 2, {0.6, 0.6, 0.6, 1});
        else
            fill(gc, double(width / 2 - 1), 2, 2, double(height - 4), {0.6, 0.6, 0.6, 1});
    });
}

GUI::CBitmap* splashPicture(long width, long height, const std::string& title)
{
    return painted(width, height, [&](GraphicsContext& gc) {
        fill(gc, 0, 0, double(width), double(height), {200 / 255.0, 60 / 255.0, 160 / 255.0, 1});
        // The title's baseline sits 10 pixels above the bottom of the picture.
        text(gc, title, 10, double(height) - 10, 16, {1, 1, 1, 1});
    });
}

} // namespace scene
