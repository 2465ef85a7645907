// Text, icons and pictures of the current port.

#include "PortState.h"

#include "GraphicsContext.h"
#include "TextFont.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace {

namespace draw = platform::draw;

// The face of the port's text: family 4 in the desktop's monospace face, every other family in
// its sans-serif face, at the port's size (12 for none) with its bold and italic bits. Each is
// made once and kept for the process; null only when no font is installed.
const draw::TextFont* portFont(CGrafPtr port)
{
    const bool monospace = port->textFont == 4;
    const int16_t size = port->textSize > 0 ? port->textSize : 12;
    const bool boldFace = (port->textFace & bold) != 0;
    const bool italicFace = (port->textFace & italic) != 0;
    // The cache lives for the process. A null font from create is cached too, so a failed lookup
    // is not retried.
    static std::map<std::tuple<bool, int16_t, bool, bool>, std::unique_ptr<draw::TextFont>> fonts;
    const auto key = std::make_tuple(monospace, size, boldFace, italicFace);
    auto at = fonts.find(key);
    if (at == fonts.end())
        at = fonts.emplace(key, draw::TextFont::create(monospace ? "monospace" : "sans-serif", size, boldFace, italicFace))
                 .first;
    return at->second.get();
}

// A read cursor over an in-memory buffer, for cairo's PNG stream reader; at never exceeds size.
struct PngReader {
    const unsigned char* bytes;
    size_t size;
    size_t at;
};

cairo_status_t readPng(void* closure, unsigned char* data, unsigned int length)
{
    auto* reader = static_cast<PngReader*>(closure);
    // Checks the remaining bytes rather than at + length, so the test cannot overflow. A short
    // buffer makes cairo fail instead of reading past the end.
    if (reader->size - reader->at < length)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, reader->bytes + reader->at, length);
    reader->at += length;
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

void TextFont(int16_t family)
{
    // The text settings belong to the current port; without a port, the call does nothing.
    if (CGrafPtr port = quickdraw::currentPort())
        port->textFont = family;
}

void TextSize(int16_t size)
{
    if (CGrafPtr port = quickdraw::currentPort())
        port->textSize = size;
}

void TextFace(int16_t face)
{
    if (CGrafPtr port = quickdraw::currentPort())
        port->textFace = face;
}

// Measures count bytes starting at first and rounds to the nearest pixel: 41.4 gives 41. A
// negative width is clamped to 0.
int16_t TextWidth(const void* text, int16_t first, int16_t count)
{
    CGrafPtr port = quickdraw::currentPort();
    if (!port || !text || count <= 0)
        return 0;
    const draw::TextFont* font = portFont(port);
    if (!font)
        return 0;
    // The copy hands the font a NUL-terminated string of exactly count bytes.
    const std::string part(static_cast<const char*>(text) + first, size_t(count));
    return int16_t(std::max(0.0, font->textWidth(part.c_str())) + 0.5);
}

void GetFontInfo(FontInfo* info)
{
    CGrafPtr port = quickdraw::currentPort();
    if (!info)
        return;
    *info = {0, 0, 0, 0};
    const draw::TextFont* font = port ? portFont(port) : nullptr;
    if (!font)
        return;
    info->ascent = int16_t(font->ascent() + 0.5);
    info->descent = int16_t(font->descent() + 0.5);
    info->widMax = int16_t(font->maxAdvance() + 0.5);
    // Leading is the line spacing beyond ascent plus descent, clamped at 0. For example, 15.2 −
    // 11.6 − 2.9 = 0.7, which rounds to 1.
    info->leading = int16_t(std::max(0.0, font->lineSpacing() - font->ascent() - font->descent()) + 0.5);
}

void DrawText(const void* text, int16_t first, int16_t count)
{
    CGrafPtr port = quickdraw::currentPort();
    if (!port || !text || count <= 0)
        return;
    const int16_t width = TextWidth(text, first, count);
    FontInfo info;
    GetFontInfo(&info);
    // The clip box reaches one pixel past the ascent, the descent and the width. With the pen at h
    // 10, v 20, ascent 9, descent 3 and width 30, the box is top 10, left 10, bottom 24, right 41.
    const Rect box{int16_t(port->pen.v - info.ascent - 1), port->pen.h, int16_t(port->pen.v + info.descent + 1),
                   int16_t(port->pen.h + width + 1)};
    const draw::TextFont* font = portFont(port);
    cairo_t* cr = font ? quickdraw::contextClippedTo(box) : nullptr;
    if (cr) {
        const std::string part(static_cast<const char*>(text) + first, size_t(count));
        {
            draw::GraphicsContext context(cr);
            context.drawText(*font, part.c_str(), {double(port->pen.h), double(port->pen.v)},
                             quickdraw::drawColor(port->fore), false);
        }
        cairo_destroy(cr);
        cairo_surface_flush(port->surface);
    }
    // The pen advances by the measured width even when nothing was drawn, such as with no font or
    // nothing visible.
    port->pen.h = int16_t(port->pen.h + width);
}

void PlotIcon(const Rect* rect, Handle icon)
{
    constexpr int side = 32;
    // The icon is a 32×32 one-bit bitmap, 4 bytes per row, so it needs at least 128 bytes.
    if (!rect || !icon || !*icon || GetHandleSize(icon) < side * side / 8)
        return;
    CGrafPtr port = quickdraw::currentPort();
    cairo_t* cr = quickdraw::contextClippedTo(*rect);
    if (!cr)
        return;
    const auto* bits = reinterpret_cast<const uint8_t*>(*icon);
    // Each bit becomes a cell scaled to rect: a 64×64 rect gives 2×2 cells. All set cells are
    // filled in one pass with the foreground colour.
    const double cellWidth = double(rect->right - rect->left) / side;
    const double cellHeight = double(rect->bottom - rect->top) / side;
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column)
            if (bits[row * 4 + column / 8] & (0x80 >> (column % 8)))
                cairo_rectangle(cr, rect->left + column * cellWidth, rect->top + row * cellHeight, cellWidth,
                                cellHeight);
    quickdraw::setColor(cr, port->fore);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(port->surface);
}

void DrawPicture(PicHandle picture, const Rect* rect)
{
    if (!rect || !picture || !*picture)
        return;
    // The picture bytes are read as a PNG stream. A negative handle size counts as 0.
    PngReader reader{reinterpret_cast<const unsigned char*>(*picture), size_t(std::max(0, GetHandleSize(picture))), 0};
    cairo_surface_t* image = cairo_image_surface_create_from_png_stream(&readPng, &reader);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_width(image) <= 0 ||
        cairo_image_surface_get_height(image) <= 0) {
        cairo_surface_destroy(image);
        return;
    }
    CGrafPtr port = quickdraw::currentPort();
    if (cairo_t* cr = quickdraw::contextClippedTo(*rect)) {
        cairo_translate(cr, rect->left, rect->top);
        // Scales the image to fill rect exactly. The nearest filter keeps source pixels as
        // hard-edged blocks.
        cairo_scale(cr, double(rect->right - rect->left) / cairo_image_surface_get_width(image),
                    double(rect->bottom - rect->top) / cairo_image_surface_get_height(image));
        cairo_set_source_surface(cr, image, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(port->surface);
    }
    cairo_surface_destroy(image);
}
