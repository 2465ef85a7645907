// The background panel, with the captions and wells around the controls' places, and the
// About screen.
#include "Skins.h"

#include <cmath>
#include <string>

#ifndef MAKE_SKINS_VERSION
#error "MAKE_SKINS_VERSION (the product version) must be defined"
#endif

namespace paint {

using namespace editorlayout;

namespace {

// A raised plate of the panel: a section.
void plate(Canvas& canvas, double x0, double y0, double x1, double y1, std::uint32_t seed)
{
    // Draws in three passes: a soft shadow offset half a pixel right and 1.5 down, the grained
    // face clipped to the rounded outline, then the bevel once the clip is restored, so the
    // bevel's edge is not cut off.
    cairo_t* cr = canvas.cr();
    const double w = x1 - x0, h = y1 - y0;
    roundedRect(cr, x0 + 0.5, y0 + 1.5, w, h, 4);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_fill(cr);
    cairo_save(cr);
    roundedRect(cr, x0, y0, w, h, 4);
    cairo_clip(cr);
    // Both gradient ends are pushed a few percent toward white, so a plate reads lighter than the
    // background panel under it; the seed varies the grain from plate to plate.
    brushedPanel(canvas, x0, y0, w, h, mix(palette::panelTop, rgb(255, 255, 255), 0.05),
                 mix(palette::panelBottom, rgb(255, 255, 255), 0.035), seed);
    cairo_restore(cr);
    bevel(cr, x0, y0, w, h, 4, false, 1.2);
}

// A dark slot that a control sits in, `margin` pixels around its rectangle.
void well(cairo_t* cr, const Rect& r, double margin, double radius)
{
    // The margin grows the rectangle on every side: a rect from x 10 to 30 with margin 1 gives a
    // well starting at x 9 and 22 wide.
    const double x = r.left - margin, y = r.top - margin;
    const double w = r.right - r.left + 2 * margin, h = r.bottom - r.top + 2 * margin;
    roundedRect(cr, x, y, w, h, radius);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    cairo_fill(cr);
    // The inset bevel makes the slot read as sunk into the panel, the opposite of a plate's raised
    // bevel.
    bevel(cr, x, y, w, h, radius, true, 1.0);
}

// A round slot for a knob: a dark disc whose radius is 1.5 more than half the knob rectangle's
// width, with a faint light arc on its lower lip.
void knobWell(cairo_t* cr, const Rect& r)
{
    const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    // Only the width sets the radius: a 40-pixel-wide knob gets 20 + 1.5 = 21.5.
    const double radius = (r.right - r.left) / 2.0 + 1.5;
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_fill(cr);
    // With y pointing down, angles 0.15π to 0.85π span the bottom of the circle, so the light
    // catches the well's lower edge, shifted half a pixel down and half a pixel wider.
    cairo_arc(cr, cx, cy + 0.5, radius + 0.5, 0.15 * M_PI, 0.85 * M_PI);
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.10);
    cairo_stroke(cr);
}

// An engraved rule: a dark line with a light one under it.
void groove(cairo_t* cr, double x0, double y0, double x1, double y1)
{
    cairo_set_line_width(cr, 1);
    // The half-pixel offsets centre each 1-pixel line on a pixel row so it stays sharp; the light
    // line sits one pixel lower and to the right of the dark one.
    cairo_move_to(cr, x0 + 0.5, y0 + 0.5);
    cairo_line_to(cr, x1 + 0.5, y1 + 0.5);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    cairo_stroke(cr);
    cairo_move_to(cr, x0 + 1.5, y0 + 1.5);
    cairo_line_to(cr, x1 + 1.5, y1 + 1.5);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.09);
    cairo_stroke(cr);
}

// Panel geometry of a main control, as the editor layout places it.
Rect rectOf(MainControl c) { return placeRect(mainControls[c]); }
double centreX(const Rect& r) { return (r.left + r.right) / 2.0; }

// Section headings: 8-point captions in the accent print colour.
void title(cairo_t* cr, const std::string& s, double x, double baseline, Align align = Align::left)
{
    caption(cr, s, x, baseline, align, 8.0, palette::accentPrint);
}

// The drum-head emblem: rings of a frame drum seen from above.
void emblem(cairo_t* cr, double cx, double cy, double r, double alpha)
{
    cairo_save(cr);
    cairo_set_line_width(cr, 1.2);
    // Four concentric rings, each 22% of r smaller: for r = 24 the radii are 24, 18.72, 13.44 and
    // 8.16; only the outer ring gets the full alpha, the inner ones 55% of it.
    for (int ring = 0; ring < 4; ++ring) {
        cairo_arc(cr, cx, cy, r * (1.0 - ring * 0.22), 0, 2 * M_PI);
        cairo_set_source_rgba(cr, palette::accentPrint.r, palette::accentPrint.g, palette::accentPrint.b,
                              alpha * (ring == 0 ? 1.0 : 0.55));
        cairo_stroke(cr);
    }
    // The jingles of a riq around the rim.
    for (int k = 0; k < 10; ++k) {
        // Ten jingles 36° apart, turned by 18° so none sits on the horizontal axis, each centred
        // 1.12 r out with radius 0.07 r; for r = 24 that is 26.88 out and 1.68 across.
        const double a = k * 2 * M_PI / 10 + M_PI / 10;
        cairo_arc(cr, cx + std::cos(a) * r * 1.12, cy + std::sin(a) * r * 1.12, r * 0.07, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 0.75, 0.78, 0.83, alpha);
        cairo_fill(cr);
    }
    // Restoring puts back the line width the rings changed.
    cairo_restore(cr);
}

} // namespace

std::unique_ptr<Canvas> drawBackground(const SkinInfo& info)
{
    // A single image the size of the whole panel; each step paints over the earlier ones, so the
    // order below decides what lies on top.
    auto canvas = std::make_unique<Canvas>(info.width, info.imageHeight);
    Canvas& c = *canvas;
    cairo_t* cr = c.cr();
    const double W = info.width, H = info.imageHeight;

    brushedPanel(c, 0, 0, W, H, palette::panelTop, palette::panelBottom, 7);

    // Header: the product's name between two screws.
    cairo_rectangle(cr, 0, 0, W, 24);
    // A 24-pixel header darkened from 15% to 35% black downward, closed by a groove on its last
    // row.
    cairo_pattern_t* header = cairo_pattern_create_linear(0, 0, 0, 24);
    cairo_pattern_add_color_stop_rgba(header, 0, 0, 0, 0, 0.15);
    cairo_pattern_add_color_stop_rgba(header, 1, 0, 0, 0, 0.35);
    cairo_set_source(cr, header);
    cairo_fill(cr);
    cairo_pattern_destroy(header);
    groove(cr, 0, 23, W, 23);
    screw(cr, 10, 12, 4, 0.5);
    screw(cr, W - 10, 12, 4, 2.1);
    {
        Font brand;
        brand.size = 8;
        brand.tracking = 2.2;
        text(cr, brand, "BRENNIC", 24, 16, Align::left, palette::accentPrint);
        // The name starts 9 pixels past the measured width of the first word, so it follows it
        // whatever width the font renders.
        const double after = 24 + textWidth(cr, brand, "BRENNIC") + 9;
        Font name;
        name.family = "DejaVu Sans";
        name.size = 13;
        name.tracking = 2.6;
        // Each title is drawn twice: a translucent black copy one pixel lower first, then the
        // light text over it, giving a drop shadow.
        text(cr, name, "RITMOVA DRUM", after, 17.5, Align::left, rgb(0, 0, 0, 0.6));
        text(cr, name, "RITMOVA DRUM", after, 16.5, Align::left, rgb(226, 232, 240));
        // Right-aligned, so x is where the caption ends, 22 pixels in from the window's edge.
        caption(cr, "MIDDLE EASTERN & TURKISH PERCUSSION", W - 22, 15.5, Align::right, 7, palette::printDim);
    }

    // Sections.
    for (const Plate& p : plates)
        plate(c, p.left, p.top, p.right, p.bottom, p.seed);

    // Rhythm.
    title(cr, "RHYTHM", 50, 39, Align::centre);
    // Wells come after the plates, so they sink into the plates rather than being covered by them.
    well(cr, rectOf(kRhythmSwitch), 1, 4);

    // Variations and fills: the drag labels name the columns.
    well(cr, rectOf(kVariationsSwitch), 2, 4);
    well(cr, rectOf(kFillsSwitch), 2, 4);
    well(cr, rectOf(kVariationLabel), 1, 3);
    well(cr, rectOf(kFillLabel), 1, 3);
    {
        const Rect link = rectOf(kLinkVarFillButton);
        well(cr, link, 1, 3);
        caption(cr, "LINK", link.right + 6, link.top + 15, Align::left);
    }

    // Mixer: title, column heads, and one band per strip with its name.
    title(cr, "MIXER", 314, 39);
    // Column headings take their x from strip 0's cells, one per column, on a shared baseline
    // above the first strip.
    const char* heads[kStripColumnCount] = {"PLAY", "MUTE", "SOLO", "VEL", "REV", "VOL", "OUT"};
    for (int j = 0; j < kStripColumnCount; ++j) {
        const Rect r = stripRect(0, j);
        caption(cr, heads[j], centreX(r), 51, Align::centre, 6.5);
    }
    caption(cr, "INSTRUMENT", (kStripNameLeft + kStripNameRight) / 2.0, 51, Align::centre, 6.5);
    for (int i = 0; i < kStripCount; ++i) {
        const double top = stripTop(i);
        // Bands alternate 24% and 16% black, even strips the darker, so a row is easy to follow
        // across the columns.
        roundedRect(cr, 310, top - 6, 325, 36, 3);
        cairo_set_source_rgba(cr, 0, 0, 0, i % 2 ? 0.16 : 0.24);
        cairo_fill(cr);
        Font name;
        name.size = 9;
        name.tracking = 0.6;
        const Rect mute = stripRect(i, kMuteColumn);
        // The name's baseline is half the mute cell's height plus 3.5 below the strip's top, so
        // the text sits level with the strip's buttons.
        const double baseline = top + (mute.bottom - mute.top) / 2.0 + 3.5;
        text(cr, name, stripNames[i], kStripNameLeft + 4, baseline + 1, Align::left, rgb(0, 0, 0, 0.6));
        text(cr, name, stripNames[i], kStripNameLeft + 4, baseline, Align::left, rgb(214, 222, 232));
        for (int j = 0; j < kStripColumnCount; ++j) {
            const Rect r = stripRect(i, j);
            const Kind kind = stripColumns[j].kind;
            // Knob columns get a round well; every other column gets a rectangular one.
            if (kind == Kind::knob)
                knobWell(cr, r);
            else
                well(cr, r, 1, 3);
        }
    }

    // Kit.
    title(cr, "KIT", 108, 412);
    {
        Rect kit = rectOf(kInstrumentSwitch);
        caption(cr, "DRUM SET", kit.left + 2, kit.top - 5, Align::left);
        // The well is cut to the glass rows of the list's images, which are transparent below
        // them, so the slot matches the glass rather than the whole switch rectangle.
        kit.bottom = kit.top + instrumentGlassHeight;   // the list's glass, clear of the window's edge
        well(cr, kit, 1, 4);
        const Rect np = rectOf(kNaturalProcessedButton);
        caption(cr, "RECORDING", centreX(np), np.top - 5, Align::centre, 6.5);
        well(cr, np, 1, 3);
        const Rect link = rectOf(kLinkRhythmInstButton);
        caption(cr, "LINK", centreX(link), link.top - 5, Align::centre);
        well(cr, link, 0.5, 3);
    }

    // Displays and master.
    const struct {
        MainControl label;
        const char* words;
    } labels[] = {{kTempoRangeLabel, "TEMPO RANGE"}, {kMemoryLabel, "MEMORY"}, {kTempoLabel, "TEMPO"}, {kMetreLabel, "METRE"}};
    for (const auto& l : labels) {
        const Rect r = rectOf(l.label);
        // Each display gets a small caption just above its top edge, then its well.
        caption(cr, l.words, r.left + 1, r.top - 3, Align::left, 6.5);
        well(cr, r, 1, 3);
    }
    title(cr, "MASTER", 320, 480);
    const struct {
        MainControl knob;
        MainControl display;
        const char* words;
    } knobs[] = {{kHumanizeKnob, kHumanizeDisplay, "HUMANIZE"}, {kLimiterKnob, kLimiterDisplay, "LIMITER"},
                 {kReverbKnob, kReverbDisplay, "REVERB"}};
    for (const auto& k : knobs) {
        const Rect knob = rectOf(k.knob), display = rectOf(k.display);
        knobWell(cr, knob);
        well(cr, display, 1, 3);
        // Reverb's caption leans right, clear of Make Up's.
        const double centre = (knob.left + display.right) / 2.0 + (k.knob == kReverbKnob ? 4 : 0);
        caption(cr, k.words, centre, 549, Align::centre);
    }
    {
        const Rect makeUp = rectOf(kMakeUpKnob);
        knobWell(cr, makeUp);
        // Make Up's caption is slightly smaller and shifted one pixel left, sharing the master
        // captions' baseline.
        caption(cr, "MAKE UP", centreX(makeUp) - 1, 549, Align::centre, 6.5);
        const Rect limiter = rectOf(kLimiterButton);
        well(cr, limiter, 1, 3);
    }

    // Transport and output.
    {
        const Rect volume = rectOf(kVolumeKnob), display = rectOf(kVolumeDisplay);
        caption(cr, "VOLUME", centreX(display), display.top - 4, Align::centre);
        knobWell(cr, volume);
        well(cr, display, 1, 3);
        well(cr, rectOf(kPlayStopButton), 1, 3);
        // Grooves at fixed heights split the right-hand plate into its transport, tempo, perform
        // and mapping groups.
        groove(cr, 648, 110, 771, 110);
        caption(cr, "OUTPUT", 650, 131, Align::left);
        const Rect left = rectOf(kMeterLeft), right = rectOf(kMeterRight);
        well(cr, left, 1, 2);
        well(cr, right, 1, 2);
        // Each meter letter is centred 7 pixels left of its meter, with its baseline 3 pixels
        // above the meter's bottom.
        caption(cr, "L", left.left - 7, left.bottom - 3, Align::centre);
        caption(cr, "R", right.left - 7, right.bottom - 3, Align::centre);
    }
    // Tempo.
    {
        const Rect knob = rectOf(kBpmKnob), display = rectOf(kBpmDisplay), internal = rectOf(kInternalBpmButton);
        caption(cr, "TEMPO", centreX(display), display.top - 4, Align::centre);
        knobWell(cr, knob);
        well(cr, display, 1, 3);
        well(cr, internal, 1, 3);
        caption(cr, "INTERNAL", internal.right + 5, internal.top + 13, Align::left);
        groove(cr, 648, 256, 771, 256);
    }
    // Perform.
    {
        const Rect side = rectOf(kSideStickButton);
        caption(cr, "PERFORM", centreX(side), side.top - 6, Align::centre);
        well(cr, side, 1, 3);
        well(cr, rectOf(kAccentButton), 1, 3);
        well(cr, rectOf(kFillButton), 1, 3);
        groove(cr, 648, 394, 771, 394);
    }
    // MIDI mapping.
    {
        // The mapping menu is placed from its own layout entry, not from the main control table.
        const Rect mapping = placeRect(mappingMenu);
        caption(cr, "MIDI MAPPING", centreX(mapping), mapping.top - 3, Align::centre);
        well(cr, mapping, 1, 3);
        groove(cr, 648, 446, 771, 446);
    }
    // The maker's mark and the About plate.
    emblem(cr, 709.5, 492, 24, 0.5);
    caption(cr, "BRENNIC AUDIO", 709.5, 537, Align::centre, 7, palette::printDim);
    {
        const Rect about = rectOf(kAbout);
        const double w = about.right - about.left, h = about.bottom - about.top;
        // The About button: a black shadow one pixel down, a vertical metal gradient from light to
        // dark, brushed grain and a raised bevel.
        roundedRect(cr, about.left, about.top + 1, w, h, 4);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
        cairo_fill(cr);
        roundedRect(cr, about.left, about.top, w, h, 4);
        cairo_pattern_t* metal = cairo_pattern_create_linear(0, about.top, 0, about.bottom);
        cairo_pattern_add_color_stop_rgb(metal, 0, 0.62, 0.65, 0.70);
        cairo_pattern_add_color_stop_rgb(metal, 1, 0.36, 0.39, 0.44);
        cairo_set_source(cr, metal);
        cairo_fill(cr);
        cairo_pattern_destroy(metal);
        // The grain takes whole pixels, so fractional widths and heights are cut down.
        brushGrain(c, about.left, about.top, int(w), int(h), 0.08, 17);
        bevel(cr, about.left, about.top, w, h, 4, false, 1.5);
        Font font;
        font.size = 9;
        font.tracking = 2;
        const double cy = about.top + h / 2;
        // A dark 6-pixel disc, 16 pixels in and centred vertically, holds a serif letter as an
        // info mark.
        cairo_arc(cr, about.left + 16, cy, 6, 0, 2 * M_PI);
        cairo_set_source_rgb(cr, 0.16, 0.18, 0.22);
        cairo_fill(cr);
        Font i;
        i.family = "DejaVu Serif";
        i.size = 9;
        text(cr, i, "i", about.left + 16, cy + 3.3, Align::centre, rgb(230, 236, 242));
        // An engraved label: a faint light copy one pixel below the dark text.
        text(cr, font, "ABOUT", about.left + 50, cy + 4.2, Align::centre, rgb(255, 255, 255, 0.35));
        text(cr, font, "ABOUT", about.left + 50, cy + 3.2, Align::centre, rgb(24, 28, 34));
    }
    return canvas;
}

std::unique_ptr<Canvas> drawAbout(const SkinInfo& info)
{
    // The same size as the background, one image.
    auto canvas = std::make_unique<Canvas>(info.width, info.imageHeight);
    Canvas& c = *canvas;
    cairo_t* cr = c.cr();
    const double W = info.width, H = info.imageHeight;
    // Clipping to an 8-pixel rounded outline keeps every later fill and stroke inside the card's
    // rounded corners.
    roundedRect(cr, 0, 0, W, H, 8);
    cairo_clip(cr);
    brushedPanel(c, 0, 0, W, H, rgb(40, 46, 56), rgb(14, 22, 36), 23);
    bevel(cr, 0, 0, W, H, 8, false, 2);
    // An inner outline inset 8.5 pixels; the half pixel keeps the 1-pixel line sharp.
    roundedRect(cr, 8.5, 8.5, W - 17, H - 17, 5);
    cairo_set_line_width(cr, 1);
    setColour(cr, rgb(92, 214, 206, 0.35));
    cairo_stroke(cr);

    emblem(cr, 92, 128, 52, 0.9);
    Font maker;
    maker.size = 10;
    maker.tracking = 3;
    text(cr, maker, "BRENNIC AUDIO", 170, 84, Align::left, palette::accentPrint);
    Font name;
    name.family = "DejaVu Sans";
    name.size = 27;
    text(cr, name, "Ritmova Drum", 169, 117, Align::left, rgb(0, 0, 0, 0.6));
    text(cr, name, "Ritmova Drum", 168, 115, Align::left, rgb(232, 238, 245));
    Font version;
    version.size = 11;
    version.bold = false;
    // The version text comes from the build-time macro that the #error at the top requires.
    text(cr, version, std::string("Version ") + MAKE_SKINS_VERSION, 170, 140, Align::left, palette::print);

    Font body;
    body.bold = false;
    body.size = 9.5;
    text(cr, body, "Middle Eastern and Turkish percussion rhythms", 170, 184, Align::left, palette::print);
    text(cr, body, "36 rhythms  \xC2\xB7  12 kits  \xC2\xB7  8 instruments", 170, 200, Align::left, palette::printDim);

    // A faint rule across the card, 24 pixels from each side, on a half-pixel row so it stays one
    // pixel thick.
    cairo_move_to(cr, 24, 246.5);
    cairo_line_to(cr, W - 24, 246.5);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.12);
    cairo_stroke(cr);
    Font small;
    small.bold = false;
    small.size = 8.5;
    text(cr, small, "\xC2\xA9 Brennic Audio", 24, 270, Align::left, palette::printDim);
    // Right-aligned, so it ends 24 pixels from the right edge, mirroring the left footer.
    text(cr, small, "Click to close", W - 24, 270, Align::right, palette::printDim);
    return canvas;
}

} // namespace paint
