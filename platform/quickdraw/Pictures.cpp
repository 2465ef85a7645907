// Text, icons and pictures of the current port.

#include "PortState.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

void selectFont(cairo_t* cr, CGrafPtr port)
{
    const char* family = port->textFont == 4 ? "monospace" : "sans-serif";
    cairo_select_font_face(cr, family, (port->textFace & italic) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           (port->textFace & bold) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, port->textSize > 0 ? port->textSize : 12);
}

// A scratch context for measuring.
cairo_t* measuringContext(CGrafPtr port)
{
    static cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    selectFont(cr, port);
    return cr;
}

struct PngReader {
    const unsigned char* bytes;
    size_t size;
    size_t at;
};

cairo_status_t readPng(void* closure, unsigned char* data, unsigned int length)
{
    auto* reader = static_cast<PngReader*>(closure);
    if (reader->size - reader->at < length)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, reader->bytes + reader->at, length);
    reader->at += length;
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

void TextFont(int16_t family)
{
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

int16_t TextWidth(const void* text, int16_t first, int16_t count)
{
    CGrafPtr port = quickdraw::currentPort();
    if (!port || !text || count <= 0)
        return 0;
    std::string part(static_cast<const char*>(text) + first, size_t(count));
    cairo_t* cr = measuringContext(port);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, part.c_str(), &extents);
    cairo_destroy(cr);
    return int16_t(extents.x_advance + 0.5);
}

void GetFontInfo(FontInfo* info)
{
    CGrafPtr port = quickdraw::currentPort();
    if (!info)
        return;
    *info = {0, 0, 0, 0};
    if (!port)
        return;
    cairo_t* cr = measuringContext(port);
    cairo_font_extents_t extents;
    cairo_font_extents(cr, &extents);
    cairo_destroy(cr);
    info->ascent = int16_t(extents.ascent + 0.5);
    info->descent = int16_t(extents.descent + 0.5);
    info->widMax = int16_t(extents.max_x_advance + 0.5);
    info->leading = int16_t(std::max(0.0, extents.height - extents.ascent - extents.descent) + 0.5);
}

void DrawText(const void* text, int16_t first, int16_t count)
{
    CGrafPtr port = quickdraw::currentPort();
    if (!port || !text || count <= 0)
        return;
    const int16_t width = TextWidth(text, first, count);
    FontInfo info;
    GetFontInfo(&info);
    const Rect box{int16_t(port->pen.v - info.ascent - 1), port->pen.h, int16_t(port->pen.v + info.descent + 1),
                   int16_t(port->pen.h + width + 1)};
    if (cairo_t* cr = quickdraw::contextClippedTo(box)) {
        std::string part(static_cast<const char*>(text) + first, size_t(count));
        selectFont(cr, port);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_set_font_options(cr, options);
        cairo_font_options_destroy(options);
        quickdraw::setColor(cr, port->fore);
        cairo_move_to(cr, port->pen.h, port->pen.v);
        cairo_show_text(cr, part.c_str());
        cairo_destroy(cr);
        cairo_surface_flush(port->surface);
    }
    port->pen.h = int16_t(port->pen.h + width);
}

void PlotIcon(const Rect* rect, Handle icon)
{
    constexpr int side = 32;
    if (!rect || !icon || !*icon || GetHandleSize(icon) < side * side / 8)
        return;
    CGrafPtr port = quickdraw::currentPort();
    cairo_t* cr = quickdraw::contextClippedTo(*rect);
    if (!cr)
        return;
    const auto* bits = reinterpret_cast<const uint8_t*>(*icon);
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
