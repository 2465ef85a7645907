/*
 * Implements the skin painter's primitives on a cairo ARGB32 image surface: colour arithmetic, a
 * xorshift noise source, a Canvas owning its surface and context, and composite shapes drawn
 * through that context. Most shapes only build paths and fill or stroke them on the cairo_t.
 * brushGrain and writePng instead work on the surface's pixel memory directly: each flushes the
 * surface before touching it, and brushGrain marks it dirty afterwards so later cairo drawing sees
 * the change. writePng turns cairo's premultiplied pixels into straight RGBA and writes them
 * through libpng into a temporary file that replaces the target only on success. Tracked text is
 * placed glyph by glyph on whole pixels, so measured and drawn widths agree.
 */
#include "Canvas.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace paint {

// Per-component linear interpolation, alpha included; t is not clamped, so t = 0 gives a, t = 1
// gives b, and values outside 0..1 extrapolate. Example: red 0.2 mixed toward 1.0 at t = 0.6 gives
// 0.2 + 0.8 * 0.6 = 0.68.
Colour mix(Colour a, Colour b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Colour scaled(Colour c, double brightness)
{
    return {std::min(1.0, c.r * brightness), std::min(1.0, c.g * brightness), std::min(1.0, c.b * brightness), c.a};
}

// The 13/17/5 xorshift on a 32-bit state never reaches zero from a nonzero state, which is why the
// constructor turns seed 0 into 1. Dividing 0..2^32-1 by 2^31 gives 0..2, and subtracting 1 gives
// [-1, 1); a state of exactly 2^31 gives 0.0.
double Noise::next()
{
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_ / 2147483648.0 - 1.0;
}

// The members initialise in declaration order, so surface_ exists before cr_ is made on it. cairo
// reports a failed surface through its status rather than a null pointer, hence the status test.
Canvas::Canvas(int width, int height)
    : width_(width), height_(height), surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_))
{
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("Canvas: cannot make a surface of " + std::to_string(width) + " x " +
                                 std::to_string(height));
    // Grey antialiasing with hinting and hint metrics off keeps glyph shapes and advances from
    // snapping differently depending on where text is placed.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr_, options);
    cairo_font_options_destroy(options);
}

// The context is destroyed before the surface it draws on.
Canvas::~Canvas()
{
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

namespace {

// libpng reports errors by longjmp back to here; nothing local changes after the setjmp.
bool writeRows(png_structp png, png_infop info, std::FILE* file, int width, int height, const unsigned char* rows)
{
    // setjmp returns nonzero when libpng longjmps back after an error; the function then reports
    // false instead of carrying on with a broken write.
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Unfiltered rows: the checks read the pixels back with nothing but zlib.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    // Level 9 is zlib's strongest compression; it changes only the file size, not the pixels.
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    // Output rows are packed at width * 4 bytes with no padding, unlike the surface's
    // stride-spaced rows.
    for (int y = 0; y < height; ++y)
        png_write_row(png, rows + std::size_t(y) * width * 4);
    png_write_end(png, nullptr);
    return true;
}

} // namespace

void Canvas::writePng(const std::string& path) const
{
    // The flush makes pending cairo drawing reach the pixel memory before it is read.
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);

    // cairo keeps premultiplied native-endian ARGB words; PNG wants straight RGBA bytes.
    std::vector<unsigned char> rows(std::size_t(width_) * height_ * 4);
    // Surface rows lie stride bytes apart, which can be more than width * 4, so each row's start
    // is computed from the stride.
    for (int y = 0; y < height_; ++y) {
        const auto* in = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        unsigned char* out = rows.data() + std::size_t(y) * width_ * 4;
        for (int x = 0; x < width_; ++x) {
            const std::uint32_t p = in[x];
            // ARGB32 stores each pixel as a native-endian 32-bit word, so reading whole words puts
            // alpha in the top byte on any byte order.
            const unsigned a = p >> 24;
            const unsigned c[3] = {(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF};
            for (int k = 0; k < 3; ++k)
                out[4 * x + k] = a == 0 ? 0 : (unsigned char)std::min(255u, (c[k] * 255 + a / 2) / a);
            out[4 * x + 3] = (unsigned char)a;
        }
    }

    // Writing to path + ".part" and then renaming keeps a half-written PNG from ever standing
    // under the real name; on any failure the part file is removed.
    const std::string temporary = path + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        throw std::runtime_error("make-skins: cannot write " + path);
    // No error callbacks are given, so libpng's default error handling longjmps to the setjmp in
    // writeRows.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info && writeRows(png, info, file, width_, height_, rows.data());
    // libpng's destroy call accepts null for the structures that were never created, which covers
    // a failed create above.
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // A failing fclose also counts as a failed write, since buffered bytes are written out at that
    // point.
    if (std::fclose(file) != 0)
        ok = false;
    // The rename runs only when every step succeeded; because of the short-circuit, a failed write
    // never renames, and the part file is removed.
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        throw std::runtime_error("make-skins: cannot write " + path);
    }
}

void setColour(cairo_t* cr, Colour c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// The radius is clamped to half the shorter side so opposite corners cannot overlap: w = 10, h = 6
// and radius 5 give r = 3. The four quarter arcs run clockwise from the top-right corner, and
// cairo joins them with straight edges. new_sub_path keeps the shape from being joined by a line
// to any earlier current point.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius)
{
    const double r = std::min(radius, std::min(w, h) / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void brushGrain(Canvas& canvas, int x0, int y0, int w, int h, double strength, std::uint32_t seed)
{
    // Works directly on the pixel memory, so the surface is flushed first and marked dirty at the
    // end.
    cairo_surface_flush(canvas.surface());
    unsigned char* data = cairo_image_surface_get_data(canvas.surface());
    const int stride = cairo_image_surface_get_stride(canvas.surface());
    Noise noise(seed);
    // line is sized from the requested width before clipping; the extra 64 entries cover the
    // 24-sample lookahead used below. The noise drawn per row therefore depends on both the seed
    // and the requested w.
    std::vector<double> line(std::size_t(w) + 64);
    // Clamps the region's origin to zero and its width and height to the canvas's right and bottom
    // edges.
    x0 = std::max(0, x0);
    y0 = std::max(0, y0);
    w = std::min(w, canvas.width() - x0);
    h = std::min(h, canvas.height() - y0);
    for (int y = y0; y < y0 + h; ++y) {
        // Noise smeared along the row makes the streaks of brushed metal; a per-row offset
        // makes them differ from row to row.
        const double rowShade = noise.next() * 0.4;
        for (double& v : line)
            v = noise.next();
        // A running sum over the last 24 noise values: streak[i] is the mean of line[i-23..i].
        // Early entries average fewer values but are still divided by 24, and the lookup below
        // starts at index span to skip them.
        double run = 0;
        const int span = 24;
        std::vector<double> streak(line.size());
        for (std::size_t i = 0; i < line.size(); ++i) {
            run += line[i];
            if (i >= span)
                run -= line[i - span];
            streak[i] = run / span;
        }
        auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride);
        for (int x = x0; x < x0 + w; ++x) {
            // Combines the smoothed streak (weighted 2.2), the row's shade and a quarter of the
            // raw noise.
            const double grain = (streak[std::size_t(x - x0) + span] * 2.2 + rowShade + line[std::size_t(x - x0)] * 0.25);
            const std::uint32_t p = row[x];
            // Pixels are premultiplied, so each channel is clamped to 0..a to stay valid, and
            // transparent pixels are skipped. The delta scales with alpha: grain 0.5, strength
            // 0.05 and a = 255 give lround(6.375) = 6.
            const int a = int(p >> 24);
            if (a == 0)
                continue;
            const int delta = int(std::lround(grain * strength * a));
            auto channel = [&](int shift) {
                const int c = int((p >> shift) & 0xFF) + delta;
                return std::uint32_t(std::clamp(c, 0, a)) << shift;
            };
            row[x] = (p & 0xFF000000u) | channel(16) | channel(8) | channel(0);
        }
    }
    // Marking the surface dirty tells cairo its pixels changed behind its back, so later drawing
    // on this canvas starts from the grained pixels.
    cairo_surface_mark_dirty(canvas.surface());
}

void brushedPanel(Canvas& canvas, double x, double y, double w, double h, Colour top, Colour bottom,
                  std::uint32_t seed)
{
    cairo_t* cr = canvas.cr();
    // The gradient runs only along y, from the panel's top to its bottom in user space.
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgb(gradient, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(gradient, 1, bottom.r, bottom.g, bottom.b);
    cairo_rectangle(cr, x, y, w, h);
    cairo_set_source(cr, gradient);
    cairo_fill(cr);
    cairo_pattern_destroy(gradient);
    // The grain covers the pixel rectangle truncated from the double coordinates, at a fixed
    // strength of 0.05.
    brushGrain(canvas, int(x), int(y), int(w), int(h), 0.05, seed);
}

void bevel(cairo_t* cr, double x, double y, double w, double h, double radius, bool sunken, double strength)
{
    // strength scales only the alphas of the two edge colours.
    const Colour light = rgb(255, 255, 255, 0.16 * strength);
    const Colour dark = rgb(0, 0, 0, 0.55 * strength);
    cairo_save(cr);
    cairo_set_line_width(cr, 1.0);
    // One stroke whose colour turns from the upper-left edge's to the lower-right edge's.
    roundedRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, radius);
    // The gradient line is skewed, ending at x + 0.3 * w, so the top and left edges fall in the
    // first colour's range and the bottom and right in the second's. The colour fades to half
    // alpha at 0.45 and switches at 0.55.
    cairo_pattern_t* edge = cairo_pattern_create_linear(x, y, x + w * 0.3, y + h);
    const Colour first = sunken ? dark : light;
    const Colour second = sunken ? light : dark;
    cairo_pattern_add_color_stop_rgba(edge, 0, first.r, first.g, first.b, first.a);
    cairo_pattern_add_color_stop_rgba(edge, 0.45, first.r, first.g, first.b, first.a * 0.5);
    cairo_pattern_add_color_stop_rgba(edge, 0.55, second.r, second.g, second.b, second.a * 0.5);
    cairo_pattern_add_color_stop_rgba(edge, 1, second.r, second.g, second.b, second.a);
    cairo_set_source(cr, edge);
    cairo_stroke(cr);
    cairo_pattern_destroy(edge);
    cairo_restore(cr);
}

// The body is filled with the path preserved, then clipped to that same rounded path so the shine
// and the top shadow stay inside the corners. The restore drops the clip before the bevel is
// stroked around the edge.
void lcdGlass(cairo_t* cr, double x, double y, double w, double h, double radius)
{
    cairo_save(cr);
    roundedRect(cr, x, y, w, h, radius);
    cairo_pattern_t* body = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgb(body, 0, 0.015, 0.03, 0.05);
    cairo_pattern_add_color_stop_rgb(body, 1, 0.03, 0.07, 0.09);
    cairo_set_source(cr, body);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(body);
    // A faint reflection over the upper half of the glass.
    cairo_clip(cr);
    cairo_pattern_t* shine = cairo_pattern_create_linear(0, y, 0, y + h * 0.55);
    cairo_pattern_add_color_stop_rgba(shine, 0, 1, 1, 1, 0.09);
    cairo_pattern_add_color_stop_rgba(shine, 1, 1, 1, 1, 0.0);
    cairo_rectangle(cr, x, y, w, h * 0.55);
    cairo_set_source(cr, shine);
    cairo_fill(cr);
    cairo_pattern_destroy(shine);
    // Inner shadow along the top edge.
    cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
    cairo_rectangle(cr, x, y, w, 1);
    cairo_fill(cr);
    cairo_restore(cr);
    bevel(cr, x, y, w, h, radius, true, 1.0);
}

// The shadow path sits 1 pixel lower, and the cap above it is inset by 1 and raised by 0.5, so the
// shadow shows mainly along the bottom.
void keycap(cairo_t* cr, double x, double y, double w, double h, bool lit)
{
    cairo_save(cr);
    // Drop shadow under the cap.
    roundedRect(cr, x + 0.5, y + 1.0, w - 1, h - 1, 3);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    cairo_fill(cr);
    const double inset = 1.0;
    roundedRect(cr, x + inset, y + inset - 0.5, w - 2 * inset, h - 2 * inset, 2.5);
    cairo_pattern_t* body = cairo_pattern_create_linear(0, y, 0, y + h);
    if (lit) {
        cairo_pattern_add_color_stop_rgb(body, 0, 0.27, 0.31, 0.36);
        cairo_pattern_add_color_stop_rgb(body, 1, 0.16, 0.19, 0.23);
    } else {
        cairo_pattern_add_color_stop_rgb(body, 0, 0.21, 0.23, 0.27);
        cairo_pattern_add_color_stop_rgb(body, 1, 0.11, 0.12, 0.15);
    }
    cairo_set_source(cr, body);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(body);
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.8);
    cairo_stroke(cr);
    // Top highlight of the cap.
    cairo_move_to(cr, x + 3, y + inset + 0.5);
    cairo_line_to(cr, x + w - 3, y + inset + 0.5);
    cairo_set_source_rgba(cr, 1, 1, 1, lit ? 0.28 : 0.17);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// The glow, 2.6 times the radius, is filled before the lens so the lens covers its middle. The
// lens gradient's focus sits 0.3 r up and left for a highlight; unlit LEDs use 22% of the colour
// at the rim and 35% at the centre.
void led(cairo_t* cr, double cx, double cy, double r, Colour colour, bool lit)
{
    cairo_save(cr);
    if (lit) {
        cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r * 2.6);
        cairo_pattern_add_color_stop_rgba(glow, 0, colour.r, colour.g, colour.b, 0.45);
        cairo_pattern_add_color_stop_rgba(glow, 1, colour.r, colour.g, colour.b, 0.0);
        cairo_arc(cr, cx, cy, r * 2.6, 0, 2 * M_PI);
        cairo_set_source(cr, glow);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
    }
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    const Colour body = lit ? colour : scaled(colour, 0.22);
    cairo_pattern_t* lens = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.3, 0, cx, cy, r);
    const Colour centre = lit ? mix(colour, rgb(255, 255, 255), 0.6) : scaled(colour, 0.35);
    cairo_pattern_add_color_stop_rgb(lens, 0, centre.r, centre.g, centre.b);
    cairo_pattern_add_color_stop_rgb(lens, 1, body.r, body.g, body.b);
    cairo_set_source(cr, lens);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(lens);
    cairo_set_line_width(cr, 0.8);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.7);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// The shadow disc, moved and grown, is filled first, then the face with a diagonal gradient from
// light at the upper left to dark at the lower right. The context is not saved, so the last source
// stays set afterwards.
void metalDisc(cairo_t* cr, double cx, double cy, double r, Colour light, Colour dark, double shadowX, double shadowY,
               double shadowGrow)
{
    cairo_arc(cr, cx + shadowX, cy + shadowY, r + shadowGrow, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_pattern_t* face = cairo_pattern_create_linear(cx - r, cy - r, cx + r, cy + r);
    cairo_pattern_add_color_stop_rgb(face, 0, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(face, 1, dark.r, dark.g, dark.b);
    cairo_set_source(cr, face);
    cairo_fill(cr);
    cairo_pattern_destroy(face);
}

// Translating and then rotating turns the slot about the screw's centre; the save/restore undoes
// the transform. The slot is 1.6 r long and 1.4 pixels thick.
void screw(cairo_t* cr, double cx, double cy, double r, double slotAngle)
{
    cairo_save(cr);
    metalDisc(cr, cx, cy, r, rgb(184, 191, 204), rgb(71, 79, 92), 0, 0.6, 0.6);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, slotAngle);
    cairo_rectangle(cr, -r * 0.8, -0.7, r * 1.6, 1.4);
    cairo_set_source_rgba(cr, 0.08, 0.09, 0.11, 0.9);
    cairo_fill(cr);
    cairo_restore(cr);
}

namespace {

void selectFont(cairo_t* cr, const Font& font)
{
    cairo_select_font_face(cr, font.family, CAIRO_FONT_SLANT_NORMAL,
                           font.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, font.size);
}

// The glyphs of s in a tracked font, placed from x = 0 on the baseline y = 0, and their width.
// The surface draws each glyph at a whole pixel, so the glyphs are placed on whole pixels
// themselves: each step is the glyph's own advance plus the tracking, rounded. The gap between
// two letters then depends on the letters alone, not on where the rounding of a fractional
// place happens to fall.
std::vector<cairo_glyph_t> trackedGlyphs(cairo_t* cr, const Font& font, const std::string& s, double& width)
{
    selectFont(cr, font);
    width = 0;
    std::vector<cairo_glyph_t> out;
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    // Glyphs are laid out from (0, 0); if the conversion fails, the result is an empty vector with
    // width 0.
    if (cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(cr), 0, 0, s.c_str(), int(s.size()), &glyphs, &count,
                                         nullptr, nullptr, nullptr) != CAIRO_STATUS_SUCCESS)
        return out;
    for (int i = 0; i < count; ++i) {
        cairo_text_extents_t extents;
        cairo_glyph_extents(cr, &glyphs[i], 1, &extents);
        out.push_back(cairo_glyph_t{glyphs[i].index, width, 0});
        // Each step is rounded, and the tracking is left off after the last glyph. Example: an
        // advance of 5.3 with tracking 0.84 gives round(6.14) = 6.
        width += std::round(extents.x_advance + (i + 1 < count ? font.tracking : 0.0));
    }
    // The glyph array was allocated by cairo and is freed here; out holds copies of the indices.
    cairo_glyph_free(glyphs);
    return out;
}

} // namespace

double textWidth(cairo_t* cr, const Font& font, const std::string& s)
{
    // Untracked text measures with cairo's own unrounded advance. Tracked text measures as the sum
    // of the same rounded steps that text() uses, so the alignment matches what is drawn.
    if (font.tracking != 0.0) {
        double width = 0;
        trackedGlyphs(cr, font, s, width);
        return width;
    }
    selectFont(cr, font);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, s.c_str(), &extents);
    return extents.x_advance;
}

void text(cairo_t* cr, const Font& font, const std::string& s, double x, double baseline, Align align, Colour colour)
{
    // Measured the way the text will be drawn, so centred and right-aligned text lands where
    // intended.
    const double width = textWidth(cr, font, s);
    double pen = x;
    if (align == Align::centre)
        pen = x - width / 2;
    else if (align == Align::right)
        pen = x - width;
    setColour(cr, colour);
    if (font.tracking == 0.0) {
        selectFont(cr, font);
        cairo_move_to(cr, pen, baseline);
        cairo_show_text(cr, s.c_str());
        return;
    }
    // The width is already known from textWidth, so this second measurement is discarded.
    double unused = 0;
    std::vector<cairo_glyph_t> glyphs = trackedGlyphs(cr, font, s, unused);
    // The start is rounded because every glyph offset is already a whole number; each glyph
    // therefore lands on a whole pixel.
    const double start = std::round(pen);
    for (cairo_glyph_t& g : glyphs) {
        g.x += start;
        g.y = baseline;
    }
    cairo_show_glyphs(cr, glyphs.data(), int(glyphs.size()));
}

// The tracking is 12% of the size (0.84 pixels at size 7). The shadow, in 55% black one pixel
// lower, is drawn first so the print covers it.
void caption(cairo_t* cr, const std::string& s, double x, double baseline, Align align, double size, Colour colour)
{
    Font font;
    font.size = size;
    font.tracking = size * 0.12;
    text(cr, font, s, x, baseline + 1, align, rgb(0, 0, 0, 0.55));
    text(cr, font, s, x, baseline, align, colour);
}

} // namespace paint
