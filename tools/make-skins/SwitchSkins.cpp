// The list switches: every image shows the whole list on glass, image k with row k lit. Row k
// fills slice k of the switch's band, the slice a press must hit to choose it.
#include "Skins.h"

#include "RhythmInfo.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace paint {

using namespace editorlayout;

namespace {

// What sets one list apart: the band it shares with the editor layout, its entries from top to
// bottom, alignment, starting font size and how much of each image is glass.
struct ListLook {
    SwitchBand band;
    std::vector<std::string> entries;
    Align align;
    double fontSize;  // the largest; shrunk until the longest entry fits
    int glassHeight;  // 0: the whole image
};

// Builds the look for one of the three list switches; any other skin throws, so callers must pass
// only switch skins.
ListLook lookOf(Skin skin)
{
    ListLook look{};
    switch (skin) {
    case kSkinVarFillSlider:
        look.band = varFillBand;
        // Entries run from "1" to the band's position count, one per position.
        for (int k = 1; k <= varFillBand.positions; ++k)
            look.entries.push_back(std::to_string(k));
        look.align = Align::centre;
        look.fontSize = 8.5;
        break;
    case kSkinRhythmSlider:
        look.band = rhythmBand;
        // One entry per row of the rhythm table, in table order.
        for (const RhythmInfo& row : g_rhythmInfo)
            look.entries.push_back(row.name);
        look.align = Align::left;
        look.fontSize = 9;
        break;
    case kSkinInstSlider: {
        look.band = instrumentBand;
        // The natural half of the kit table names the six drum sets; the recording is chosen
        // beside the list.
        const std::string natural = " Natural";
        // Only the first six kit names are used, each with its first " Natural" removed, so the
        // list shows the drum-set names alone.
        for (int k = 0; k < 6; ++k) {
            std::string name = g_kitInfo[k];
            const auto at = name.find(natural);
            if (at != std::string::npos)
                name.erase(at, natural.size());
            look.entries.push_back(name);
        }
        look.align = Align::left;
        look.fontSize = 9.5;
        look.glassHeight = instrumentGlassHeight;
        break;
    }
    default:
        throw std::logic_error("make-skins: not a switch skin");
    }
    return look;
}

} // namespace

std::unique_ptr<Canvas> drawSwitch(Skin skin, const SkinInfo& info)
{
    const ListLook look = lookOf(skin);
    // Every entry must own one band slice and one image; a mismatch stops the tool with the skin's
    // file name.
    if (int(look.entries.size()) != look.band.positions || info.images != look.band.positions)
        throw std::logic_error(std::string("make-skins: list and band disagree for ") + info.file);
    // All the images are stacked in one canvas, image k starting at y = k × imageHeight.
    auto canvas = std::make_unique<Canvas>(info.width, info.imageHeight * info.images);
    cairo_t* cr = canvas->cr();
    const double w = info.width, h = info.imageHeight;
    // Row height as a fraction: a 120-pixel band with 6 positions gives 20 pixels per row.
    const double step = double(look.band.hotHeight) / look.band.positions;
    const double ledX = 6.5;
    const double textLeft = 13;
    const double textRight = w - 5;

    Font font;
    font.bold = false;
    font.size = look.fontSize;
    // Each entry shrinks the shared size in quarter-point steps until it fits between textLeft and
    // textRight, so afterwards every entry fits at one size, unless the 6-point floor is reached
    // first.
    for (const std::string& entry : look.entries)
        while (textWidth(cr, font, entry) > textRight - textLeft && font.size > 6)
            font.size -= 0.25;
    // The lit row is drawn bold, which runs wider, so its size is shrunk again by the same rule,
    // starting from the regular size.
    Font litFont = font;
    litFont.bold = true;
    while (textWidth(cr, litFont, look.entries.front()) > textRight - textLeft && litFont.size > 6)
        litFont.size -= 0.25;
    for (const std::string& entry : look.entries)
        while (textWidth(cr, litFont, entry) > textRight - textLeft && litFont.size > 6)
            litFont.size -= 0.25;

    for (int image = 0; image < info.images; ++image) {
        const double y0 = image * h;
        cairo_save(cr);
        cairo_rectangle(cr, 0, y0, w, h);
        // Clipping to the image's own slice keeps its glass and bar from bleeding into the
        // neighbouring images.
        cairo_clip(cr);
        // A glassHeight of 0 means the glass covers the whole image.
        lcdGlass(cr, 0, y0, w, look.glassHeight > 0 ? look.glassHeight : h, 3);
        for (int row = 0; row < look.band.positions; ++row) {
            const double top = y0 + look.band.topMargin + row * step;
            const double centre = top + step / 2;
            const bool lit = row == image;
            if (lit) {
                // The lit row: a bar that fills the row's slice, in whole pixels.
                const double barTop = std::ceil(top) + 0.5;
                const double barBottom = std::floor(top + step) - 0.5;
                roundedRect(cr, 3, barTop, w - 6, barBottom - barTop, 2);
                cairo_pattern_t* bar = cairo_pattern_create_linear(0, barTop, 0, barBottom);
                cairo_pattern_add_color_stop_rgba(bar, 0, 0.55, 1.0, 0.97, 0.95);
                cairo_pattern_add_color_stop_rgba(bar, 1, 0.25, 0.78, 0.75, 0.95);
                cairo_set_source(cr, bar);
                cairo_fill(cr);
                cairo_pattern_destroy(bar);
            } else if (row > 0) {
                // A faint rule between rows.
                cairo_rectangle(cr, textLeft - 2, std::round(top), w - textLeft - 3, 1);
                cairo_set_source_rgba(cr, 0.4, 1.0, 0.96, 0.06);
                cairo_fill(cr);
            }
            const Colour ink = lit ? rgb(3, 28, 30) : scaled(palette::accent, 0.62);
            const Font& f = lit ? litFont : font;
            // Adding 0.36 of the font size to the row's centre places the baseline so the letters
            // sit about centred in the row.
            const double baseline = centre + f.size * 0.36;
            // Each row gets a small LED dot left of its text, dark on the lit bar and dim
            // elsewhere.
            cairo_arc(cr, ledX, centre, 1.6, 0, 2 * M_PI);
            setColour(cr, lit ? rgb(3, 28, 30) : scaled(palette::accent, 0.22));
            cairo_fill(cr);
            if (look.align == Align::centre)
                text(cr, f, look.entries[row], (textLeft + textRight) / 2, baseline, Align::centre, ink);
            else
                text(cr, f, look.entries[row], textLeft, baseline, Align::left, ink);
        }
        cairo_restore(cr);
    }
    return canvas;
}

} // namespace paint
