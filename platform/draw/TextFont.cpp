/*
 * Builds a cairo scaled font from the file and face index that font matching picks for a name,
 * then caches its metrics so the accessors need no cairo calls. The font is unhinted and has an
 * identity device matrix, so advances and metrics are in pixels at the given size whatever the
 * surface. The object owns the scaled font and destroys it with itself.
 */
#include "TextFont.h"

#include "FontMatch.h"
#include "Utf8Text.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace platform {
namespace draw {

namespace {

constexpr double defaultSize = 12;

// Unhinted outlines and advances: the same widths on every surface and at every position.
cairo_font_options_t* layoutOptions()
{
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    return options;
}

} // namespace

std::unique_ptr<TextFont> TextFont::create(const std::string& name, double size, bool bold, bool italic,
                                           bool allowFallback)
{
    FontChoice choice;
    if (!matchFont(name, bold, italic, choice) || (choice.fallback && !allowFallback))
        return nullptr;
    // Written as !(size > 0) so that NaN also takes the default size.
    if (!(size > 0))
        size = defaultSize;

    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(choice.file.c_str()));
    FcPatternAddInteger(pattern, FC_INDEX, choice.index);
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(pattern);
    FcPatternDestroy(pattern);

    cairo_matrix_t fontMatrix;
    // The font matrix scales the em to size pixels; the identity user-to-device matrix keeps
    // metrics free of any surface transform.
    cairo_matrix_init_scale(&fontMatrix, size, size);
    cairo_matrix_t identity;
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = layoutOptions();
    cairo_scaled_font_t* scaled = cairo_scaled_font_create(face, &fontMatrix, &identity, options);
    cairo_font_options_destroy(options);
    cairo_font_face_destroy(face);   // the scaled font keeps its own reference
    if (cairo_scaled_font_status(scaled) != CAIRO_STATUS_SUCCESS) {
        cairo_scaled_font_destroy(scaled);
        return nullptr;
    }

    std::unique_ptr<TextFont> font(new TextFont());
    font->scaled_ = scaled;
    font->faceName_ = choice.fullName;
    font->familyName_ = choice.family;
    font->size_ = size;
    cairo_font_extents_t extents;
    cairo_scaled_font_extents(scaled, &extents);
    font->ascent_ = extents.ascent;
    font->descent_ = extents.descent;
    font->lineSpacing_ = extents.height;
    font->maxAdvance_ = extents.max_x_advance;
    if (FT_Face ft = cairo_ft_scaled_font_lock_face(scaled)) {
        // FreeType gives underline metrics in font units, with position negative below the
        // baseline, so negating makes it positive downward. With 2048 units per em, position -217
        // and size 12, the centre is 217 * 12 / 2048 ≈ 1.27 pixels below. A zero units-per-em is
        // skipped rather than divided by.
        if (ft->units_per_EM > 0) {
            font->underlinePosition_ = -ft->underline_position * size / ft->units_per_EM;
            font->underlineThickness_ = ft->underline_thickness * size / ft->units_per_EM;
        }
        cairo_ft_scaled_font_unlock_face(scaled);
    }
    // At size 12 the fallback gives a position of 1.2 pixels and a thickness of 0.75.
    if (font->underlineThickness_ <= 0) {   // faces without the metric: a common choice
        font->underlinePosition_ = size / 10;
        font->underlineThickness_ = size / 16;
    }
    return font;
}

TextFont::~TextFont()
{
    cairo_scaled_font_destroy(scaled_);
}

double TextFont::textWidth(const char* utf8) const
{
    // isValidUtf8 refuses null too, so null text also answers -1.
    if (!isValidUtf8(utf8))
        return -1;
    cairo_text_extents_t extents;
    cairo_scaled_font_text_extents(scaled_, utf8, &extents);
    // x_advance is the pen movement rather than the ink extent, so trailing spaces add to the
    // width.
    return extents.x_advance;
}

} // namespace draw
} // namespace platform
