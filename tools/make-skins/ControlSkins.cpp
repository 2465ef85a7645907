// Knobs, buttons, glass displays, level meters and the drag labels.
#include "Skins.h"

#include <cmath>
#include <stdexcept>

namespace paint {

using namespace editorlayout;

namespace {

constexpr double degrees = M_PI / 180.0;
// The knobs sweep 300 degrees clockwise from the lower left; in cairo's angles (y down) the
// start lies at 120 degrees.
constexpr double knobStart = 120 * degrees;
// Sweep ends at 120 + 300 = 420 degrees, that is 60 degrees, at the lower right; value 0.5 lands
// at 270 degrees, straight up with y pointing down.
constexpr double knobSweep = 300 * degrees;

// Draws one knob frame centred at (cx, cy); value in 0..1 picks a point along the sweep for the
// lit arc and the pointer. The track is stroked twice: a wider dark line, then a narrower dim teal
// one on top, which leaves a dark outline. The lit part is drawn only for value > 0.
void knobFrame(cairo_t* cr, double cx, double cy, double size, double value, bool big)
{
    // The radii scale with the image size: a small knob 40 pixels wide gets an arc radius of 17.2
    // and a cap radius of 11.4.
    const double arcRadius = size * (big ? 0.435 : 0.43);
    const double arcWidth = big ? 2.2 : 1.7;
    const double capRadius = size * (big ? 0.30 : 0.285);

    // The track, then the lit part of it.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_width(cr, arcWidth + 1.0);
    cairo_arc(cr, cx, cy, arcRadius, knobStart, knobStart + knobSweep);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.75);
    cairo_stroke(cr);
    cairo_set_line_width(cr, arcWidth);
    cairo_arc(cr, cx, cy, arcRadius, knobStart, knobStart + knobSweep);
    setColour(cr, scaled(palette::accent, 0.16));
    cairo_stroke(cr);
    if (value > 0) {
        cairo_arc(cr, cx, cy, arcRadius, knobStart, knobStart + knobSweep * value);
        setColour(cr, rgb(102, 255, 246, 0.35));
        cairo_set_line_width(cr, arcWidth + 1.2);
        // stroke_preserve keeps the lit arc's path, so the solid, thinner stroke follows the same
        // path over the wider, 35% halo.
        cairo_stroke_preserve(cr);
        setColour(cr, palette::accent);
        cairo_set_line_width(cr, arcWidth - 0.4);
        cairo_stroke(cr);
    }

    // Shadow, knurled skirt and the turned metal cap.
    metalDisc(cr, cx, cy, capRadius + 0.9, rgb(140, 148, 161), rgb(41, 43, 51), 0.4, 0.9, 0.5);

    cairo_arc(cr, cx, cy, capRadius, 0, 2 * M_PI);
    // A radial gradient from a small circle up and to the left of centre out to 1.15 times the cap
    // gives the turned cap its highlight.
    cairo_pattern_t* cap = cairo_pattern_create_radial(cx - capRadius * 0.45, cy - capRadius * 0.5, capRadius * 0.1,
                                                       cx, cy, capRadius * 1.15);
    cairo_pattern_add_color_stop_rgb(cap, 0, 0.93, 0.94, 0.96);
    cairo_pattern_add_color_stop_rgb(cap, 0.55, 0.66, 0.69, 0.73);
    cairo_pattern_add_color_stop_rgb(cap, 1, 0.38, 0.40, 0.45);
    cairo_set_source(cr, cap);
    cairo_fill(cr);
    cairo_pattern_destroy(cap);

    // The pointer: a dark groove from near the centre to the cap's edge.
    const double angle = knobStart + knobSweep * value;
    // The pointer runs along the same angle as the end of the lit arc, from 25% to 92% of the
    // cap's radius.
    const double inner = capRadius * 0.25;
    const double outer = capRadius * 0.92;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, big ? 1.8 : 1.4);
    cairo_move_to(cr, cx + std::cos(angle) * inner, cy + std::sin(angle) * inner);
    cairo_line_to(cr, cx + std::cos(angle) * outer, cy + std::sin(angle) * outer);
    cairo_set_source_rgb(cr, 0.07, 0.08, 0.10);
    cairo_stroke(cr);
}

// A keycap's label: a word, a symbol, or both.
enum class Symbol { none, play, stop, link };

void drawSymbol(cairo_t* cr, Symbol symbol, double cx, double cy, double size, Colour colour)
{
    setColour(cr, colour);
    switch (symbol) {
    case Symbol::none:
        break;
    case Symbol::play:
        cairo_move_to(cr, cx - size * 0.42, cy - size * 0.5);
        cairo_line_to(cr, cx + size * 0.5, cy);
        cairo_line_to(cr, cx - size * 0.42, cy + size * 0.5);
        cairo_close_path(cr);
        cairo_fill(cr);
        break;
    case Symbol::stop:
        roundedRect(cr, cx - size * 0.42, cy - size * 0.42, size * 0.84, size * 0.84, 0.8);
        cairo_fill(cr);
        break;
    case Symbol::link: {
        // Two chain links, crossed at 45 degrees.
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        // Both links lie along the rotated x axis: the first spans -1.35 l to 0 and the second 0
        // to 1.35 l, so their rounded ends meet at the centre.
        cairo_rotate(cr, -M_PI / 4);
        cairo_set_line_width(cr, 1.6);
        const double l = size * 0.62, t = size * 0.36;
        roundedRect(cr, -l - l * 0.35, -t / 2, l * 1.35, t, t / 2);
        cairo_stroke(cr);
        roundedRect(cr, -l * 0.0, -t / 2, l * 1.35, t, t / 2);
        cairo_stroke(cr);
        cairo_restore(cr);
        break;
    }
    }
}

struct ButtonLook {
    const char* offWord;
    const char* onWord;
    Symbol offSymbol;
    Symbol onSymbol;
    Colour light;   // the lit colour
    bool ledLamp;   // an LED at the left of the cap
    double fontSize;
};

// Maps each of the eleven button skins to its look; any other skin throws logic_error. Entries
// with empty words draw a symbol only, and their font size of 0 is never used, because text is
// drawn only when the word is non-empty.
ButtonLook lookOf(Skin skin)
{
    switch (skin) {
    case kSkinButtonLink: return {"", "", Symbol::link, Symbol::link, palette::accent, false, 0};
    case kSkinButtonSnareSideStick: return {"SIDE STICK", "SIDE STICK", Symbol::none, Symbol::none, palette::accent, true, 8.5};
    case kSkinButtonAccent: return {"ACCENT", "ACCENT", Symbol::none, Symbol::none, palette::amber, true, 8.5};
    case kSkinButtonFill: return {"FILL", "FILL", Symbol::none, Symbol::none, palette::amber, true, 8.5};
    case kSkinPlayStop: return {"PLAY", "STOP", Symbol::play, Symbol::stop, palette::green, true, 9};
    case kSkinOnOff: return {"INT", "INT", Symbol::none, Symbol::none, palette::accent, true, 7.5};
    case kSkinMixerPlay: return {"", "", Symbol::play, Symbol::play, palette::green, false, 0};
    case kSkinMixerMute: return {"M", "M", Symbol::none, Symbol::none, palette::red, false, 9};
    case kSkinMixerSolo: return {"S", "S", Symbol::none, Symbol::none, palette::yellow, false, 9};
    case kSkinNaturalProcessed: return {"NAT", "PROC", Symbol::none, Symbol::none, palette::accent, false, 7.5};
    case kSkinLimiterOnOff: return {"ON", "ON", Symbol::none, Symbol::none, palette::amber, true, 7};
    default: throw std::logic_error("make-skins: not a button skin");
    }
}

// Draws one state image at vertical offset y. The lit state takes the on word, the on symbol and
// the light colour as ink; the unlit state takes the off ones with the dim print colour.
void buttonImage(cairo_t* cr, const ButtonLook& look, double y, double w, double h, bool lit)
{
    keycap(cr, 0, y, w, h, lit);
    const Colour ink = lit ? look.light : palette::printDim;
    const char* word = lit ? look.onWord : look.offWord;
    const Symbol symbol = lit ? look.onSymbol : look.offSymbol;
    const double cy = y + h / 2 - 0.5;
    double left = 0;
    if (look.ledLamp) {
        // The LED radius is 2.6 on caps at least 28 pixels tall and 2.0 on smaller ones. left
        // reserves room for the LED and its margins: r = 2 puts the LED's centre at 8.2 and the
        // content's left edge at 11.4.
        const double r = h >= 28 ? 2.6 : 2.0;
        led(cr, 5 + r * 1.6, cy, r, look.light, lit);
        left = 5 + r * 3.2;
    }
    Font font;
    font.size = look.fontSize;
    font.tracking = look.fontSize * 0.1;
    const double wordWidth = *word ? textWidth(cr, font, word) : 0.0;
    // The symbol takes 32% of the height next to a word and 42% on its own; the 5-pixel gap is
    // used only when both are present.
    const double symbolSize = symbol == Symbol::none ? 0.0 : (*word ? h * 0.32 : h * 0.42);
    const double gap = (*word && symbol != Symbol::none) ? 5.0 : 0.0;
    const double total = wordWidth + symbolSize + gap;
    // The content is centred in the space to the right of the LED: w = 60, left = 11.4 and total =
    // 30 give x = 11.4 + 9.3 = 20.7.
    double x = left + (w - left - total) / 2;
    if (lit) {
        // The lit ink glows a little.
        cairo_save(cr);
        // The glow is clipped 2 pixels inside the image so it does not wash over the cap's edge
        // and shadow.
        cairo_rectangle(cr, 2, y + 2, w - 4, h - 4);
        cairo_clip(cr);
        cairo_pattern_t* glow = cairo_pattern_create_radial(left + (w - left) / 2, cy, 0, left + (w - left) / 2, cy, w * 0.5);
        cairo_pattern_add_color_stop_rgba(glow, 0, look.light.r, look.light.g, look.light.b, 0.22);
        cairo_pattern_add_color_stop_rgba(glow, 1, look.light.r, look.light.g, look.light.b, 0.0);
        cairo_set_source(cr, glow);
        cairo_paint(cr);
        cairo_pattern_destroy(glow);
        cairo_restore(cr);
    }
    if (symbol != Symbol::none) {
        drawSymbol(cr, symbol, x + symbolSize / 2, cy, symbolSize, ink);
        x += symbolSize + gap;
    }
    if (*word) {
        // The baseline lies 0.36 of the font size below the centre; unlit text sits half a pixel
        // lower.
        const double baseline = cy + look.fontSize * 0.36;
        text(cr, font, word, x, baseline + (lit ? 0 : 0.5), Align::left, lit ? ink : scaled(ink, 1.0));
    }
}

// A small downward triangle, 6 pixels wide, marking a drop-down.
void glassArrow(cairo_t* cr, double cx, double cy, Colour colour)
{
    cairo_move_to(cr, cx - 3, cy - 1.5);
    cairo_line_to(cr, cx + 3, cy - 1.5);
    cairo_line_to(cr, cx, cy + 2);
    cairo_close_path(cr);
    setColour(cr, colour);
    cairo_fill(cr);
}

} // namespace

// Frames are stacked top to bottom, one per image; frame k shows value k / (images - 1), so 5
// images give 0, 0.25, 0.5, 0.75 and 1. The save/restore around each frame resets the line cap and
// width that knobFrame changes.
std::unique_ptr<Canvas> drawKnob(const SkinInfo& info, bool big)
{
    auto canvas = std::make_unique<Canvas>(info.width, info.imageHeight * info.images);
    cairo_t* cr = canvas->cr();
    for (int k = 0; k < info.images; ++k) {
        cairo_save(cr);
        knobFrame(cr, info.width / 2.0, k * info.imageHeight + info.imageHeight / 2.0, info.width,
                  double(k) / (info.images - 1), big);
        cairo_restore(cr);
    }
    return canvas;
}

// Only image 1 is drawn lit; every other image, 0 included, is drawn unlit.
std::unique_ptr<Canvas> drawButton(Skin skin, const SkinInfo& info)
{
    auto canvas = std::make_unique<Canvas>(info.width, info.imageHeight * info.images);
    const ButtonLook look = lookOf(skin);
    for (int k = 0; k < info.images; ++k)
        buttonImage(canvas->cr(), look, k * info.imageHeight, info.width, info.imageHeight, k == 1);
    return canvas;
}

// Accepts only the four glass skins listed below; any other skin throws logic_error.
std::unique_ptr<Canvas> drawGlass(Skin skin, const SkinInfo& info)
{
    auto canvas = std::make_unique<Canvas>(info.width, info.imageHeight * info.images);
    cairo_t* cr = canvas->cr();
    const double w = info.width;
    switch (skin) {
    case kSkinNumberDisplay:
    case kSkinBackRangeMemory:
        lcdGlass(cr, 0, 0, w, info.imageHeight, 2.5);
        break;
    case kSkinMixerOut: {
        // Only the top rows are shown; the rest stays clear.
        const double shown = info.imageHeight - kMixerOutHiddenRows;
        // The glass covers only the shown rows; the lower kMixerOutHiddenRows rows of the image
        // stay transparent.
        lcdGlass(cr, 0, 0, w, shown, 2.5);
        glassArrow(cr, w - 7, shown / 2, scaled(palette::accent, 0.7));
        break;
    }
    case kSkinMappingSkin: {
        // A backlit LCD for the menu's dark text.
        const double h = info.imageHeight;
        // A dark rim, then a light inset face 1.5 pixels in, so the menu's dark text stands out;
        // the bevel is drawn sunken.
        roundedRect(cr, 0, 0, w, h, 2.5);
        cairo_set_source_rgb(cr, 0.02, 0.03, 0.04);
        cairo_fill(cr);
        roundedRect(cr, 1.5, 1.5, w - 3, h - 3, 1.5);
        cairo_pattern_t* lit = cairo_pattern_create_linear(0, 1.5, 0, h - 1.5);
        cairo_pattern_add_color_stop_rgb(lit, 0, 0.70, 0.93, 0.90);
        cairo_pattern_add_color_stop_rgb(lit, 1, 0.47, 0.78, 0.75);
        cairo_set_source(cr, lit);
        cairo_fill(cr);
        cairo_pattern_destroy(lit);
        glassArrow(cr, w - 9, h / 2, rgb(13, 55, 74));
        bevel(cr, 0, 0, w, h, 2.5, true);
        break;
    }
    default:
        throw std::logic_error("make-skins: not a glass skin");
    }
    return canvas;
}

// A single image, not a stack: either every LED lit or every LED unlit. LEDs 0 to 33 are green, 34
// to 41 yellow and the rest red.
std::unique_ptr<Canvas> drawMeter(const SkinInfo& info, bool lit)
{
    auto canvas = std::make_unique<Canvas>(info.width, info.imageHeight);
    cairo_t* cr = canvas->cr();
    const int h = info.imageHeight;
    cairo_rectangle(cr, 0, 0, info.width, h);
    cairo_set_source_rgb(cr, 0.015, 0.02, 0.03);
    cairo_fill(cr);
    // Integer division, so any leftover pixels at the right stay background; each LED is drawn one
    // pixel narrower than its slot, which leaves a gap.
    const int ledWidth = info.width / kVuMeterLeds;
    for (int k = 0; k < kVuMeterLeds; ++k) {
        const Colour hue = k < 34 ? palette::green : k < 42 ? palette::yellow : palette::red;
        const Colour c = lit ? hue : scaled(hue, 0.2);
        cairo_pattern_t* body = cairo_pattern_create_linear(0, 1, 0, h - 1);
        const Colour edge = scaled(c, 0.7);
        // Lit LEDs move 25% toward white at their middle. The vertical gradient runs from
        // 70%-bright edges to the middle at 0.45 and back.
        const Colour middle = lit ? mix(c, rgb(255, 255, 255), 0.25) : c;
        cairo_pattern_add_color_stop_rgb(body, 0, edge.r, edge.g, edge.b);
        cairo_pattern_add_color_stop_rgb(body, 0.45, middle.r, middle.g, middle.b);
        cairo_pattern_add_color_stop_rgb(body, 1, edge.r, edge.g, edge.b);
        cairo_rectangle(cr, k * ledWidth, 1, ledWidth - 1, h - 2);
        cairo_set_source(cr, body);
        cairo_fill(cr);
        cairo_pattern_destroy(body);
    }
    return canvas;
}

std::unique_ptr<Canvas> drawDragLabel(const SkinInfo& info, const char* word)
{
    auto canvas = std::make_unique<Canvas>(info.width, info.imageHeight);
    cairo_t* cr = canvas->cr();
    const double w = info.width, h = info.imageHeight;
    keycap(cr, 0, 0, w, h, false);
    // The grip: two columns of dimples.
    for (int column = 0; column < 2; ++column)
        for (int row = 0; row < 3; ++row) {
            const double x = 5.5 + column * 3, y = 6 + row * 3.5;
            // A faint white dot, offset down and right, is drawn under each dark pit, so each
            // dimple shows a lit lower-right rim.
            cairo_arc(cr, x + 0.4, y + 0.5, 0.9, 0, 2 * M_PI);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
            cairo_fill(cr);
            cairo_arc(cr, x, y, 0.9, 0, 2 * M_PI);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.8);
            cairo_fill(cr);
        }
    Font font;
    font.size = 7;
    font.tracking = 0.4;
    text(cr, font, word, 36, h / 2 + 2.5, Align::centre, palette::print);
    // The MIDI-file sign: a page with a folded corner and a note on it.
    const double px = w - 15, py = 4, pw = 9, ph = 12;
    // The page outline with its top-right corner cut 3 pixels, then the darker fold triangle, then
    // the note's head, stem and flag.
    cairo_move_to(cr, px, py);
    cairo_line_to(cr, px + pw - 3, py);
    cairo_line_to(cr, px + pw, py + 3);
    cairo_line_to(cr, px + pw, py + ph);
    cairo_line_to(cr, px, py + ph);
    cairo_close_path(cr);
    setColour(cr, rgb(210, 220, 230));
    cairo_fill(cr);
    cairo_move_to(cr, px + pw - 3, py);
    cairo_line_to(cr, px + pw - 3, py + 3);
    cairo_line_to(cr, px + pw, py + 3);
    cairo_close_path(cr);
    setColour(cr, rgb(120, 130, 145));
    cairo_fill(cr);
    cairo_arc(cr, px + 3.6, py + 9.3, 1.5, 0, 2 * M_PI);
    setColour(cr, rgb(14, 60, 70));
    cairo_fill(cr);
    cairo_rectangle(cr, px + 4.5, py + 3.5, 0.9, 6);
    cairo_fill(cr);
    cairo_rectangle(cr, px + 4.5, py + 3.5, 2.2, 1.0);
    cairo_fill(cr);
    return canvas;
}

} // namespace paint
