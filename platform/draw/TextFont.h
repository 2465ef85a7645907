#pragma once

#include <memory>
#include <string>

typedef struct _cairo_scaled_font cairo_scaled_font_t;

namespace platform {
namespace draw {

// A face resolved from a name at one size in pixels, ready to measure and draw text. Text is
// laid out glyph after glyph from the face's unhinted advances, so widths scale linearly with
// the size and do not depend on the surface drawn into. GUI thread only.
class TextFont {
public:
    // Resolution: the name as a full face name ("DejaVu Sans Bold Oblique"), then as a family
    // ("DejaVu Serif"), then through the families fontconfig binds to it as metric equivalents
    // ("Courier New" is "Liberation Mono"), then, for the generic names "sans-serif", "serif" and
    // "monospace", the family the configuration gives them, and for the Mac's standard faces
    // "Helvetica" and "Lucida Grande" the sans-serif family, as their own face; failing all, a
    // trailing style word (Bold, Italic, Oblique) is taken off and adds its style; anything still
    // unknown falls back to the sans-serif family. bold and italic then ask for a face of the
    // same family with those traits added (an oblique face answers for italic); when the family
    // has none, the plain face stays. Sizes of 0 or less take 12. Null when no font at all can
    // be found, and, without allowFallback, when the name finds nothing before the sans-serif
    // fallback.
    static std::unique_ptr<TextFont> create(const std::string& name, double size, bool bold, bool italic,
                                            bool allowFallback = true);

    ~TextFont();
    TextFont(const TextFont&) = delete;
    TextFont& operator=(const TextFont&) = delete;

    const std::string& faceName() const { return faceName_; }   // full name of the resolved face
    const std::string& familyName() const { return familyName_; }
    double size() const { return size_; }

    // Sum of the glyph advances of a UTF-8 text in pixels; -1 for null or malformed text.
    double textWidth(const char* utf8) const;

    // Underline from the face's metrics: centre below the baseline and thickness, in pixels.
    double underlinePosition() const { return underlinePosition_; }
    double underlineThickness() const { return underlineThickness_; }

    // Vertical metrics of the face, in pixels: above and below the baseline, from one baseline
    // to the next (ascent, descent and the line gap), and the widest glyph advance.
    double ascent() const { return ascent_; }
    double descent() const { return descent_; }
    double lineSpacing() const { return lineSpacing_; }
    double maxAdvance() const { return maxAdvance_; }

private:
    friend class GraphicsContext;
    TextFont() = default;

    cairo_scaled_font_t* scaled_ = nullptr;
    std::string faceName_;
    std::string familyName_;
    double size_ = 0;
    double underlinePosition_ = 0;
    double underlineThickness_ = 0;
    double ascent_ = 0;
    double descent_ = 0;
    double lineSpacing_ = 0;
    double maxAdvance_ = 0;
};

} // namespace draw
} // namespace platform
