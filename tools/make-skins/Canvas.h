#pragma once
// Drawing helpers for the skins: an ARGB cairo canvas, the panel's materials (brushed metal,
// LCD glass, keycaps, LEDs), silk-screened text and the PNG writer. Everything is a function of
// its arguments and of a seeded noise source: the same call draws the same pixels on every run.

#include <cairo.h>

#include <cstdint>
#include <string>

namespace paint {

struct Colour {
    double r, g, b, a = 1.0;
};

// Colour from 0..255 components.
constexpr Colour rgb(int r, int g, int b, double a = 1.0) { return {r / 255.0, g / 255.0, b / 255.0, a}; }
Colour mix(Colour a, Colour b, double t);
Colour scaled(Colour c, double brightness);

// The panel's palette.
namespace palette {
constexpr Colour panelTop = rgb(44, 48, 56);
constexpr Colour panelBottom = rgb(20, 29, 43);
constexpr Colour print = rgb(184, 194, 207);        // silk-screened captions
constexpr Colour printDim = rgb(120, 132, 148);
constexpr Colour accent = rgb(102, 255, 246);       // the displays' teal
constexpr Colour accentPrint = rgb(92, 214, 206);   // section titles
constexpr Colour glass = rgb(6, 12, 18);
constexpr Colour keyOff = rgb(46, 51, 59);
constexpr Colour amber = rgb(255, 176, 56);
constexpr Colour green = rgb(74, 232, 112);
constexpr Colour red = rgb(255, 72, 58);
constexpr Colour yellow = rgb(246, 214, 62);
} // namespace palette

// A seeded noise source (xorshift): the only randomness the skins use.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1u) {}
    double next();  // uniform in [-1, 1)
private:
    std::uint32_t state_;
};

// An ARGB surface with its context; width × height pixels.
class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Writes the canvas as an 8-bit RGBA PNG (not premultiplied, unfiltered rows, no time
    // stamp); throws std::runtime_error naming the file when it cannot be written.
    void writePng(const std::string& path) const;

private:
    int width_;
    int height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

void setColour(cairo_t* cr, Colour c);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);

// The panel: a vertical charcoal-to-blue gradient with a brushed grain along x.
void brushedPanel(Canvas& canvas, double x, double y, double w, double h, Colour top, Colour bottom,
                  std::uint32_t seed);
// Adds a horizontal brushed grain of the given strength (about 0.02) to a region's pixels.
void brushGrain(Canvas& canvas, int x, int y, int w, int h, double strength, std::uint32_t seed);

// A bevelled frame around a rectangle: light on the lower right and dark on the upper left
// when `sunken`, the other way round when raised.
void bevel(cairo_t* cr, double x, double y, double w, double h, double radius, bool sunken, double strength = 1.0);
// A dark glass window: the LCDs, the displays and the lists.
void lcdGlass(cairo_t* cr, double x, double y, double w, double h, double radius);
// A keycap filling the rectangle; `lit` brightens it.
void keycap(cairo_t* cr, double x, double y, double w, double h, bool lit);
// A round LED of radius r, with a glow when lit.
void led(cairo_t* cr, double cx, double cy, double r, Colour colour, bool lit);
// A disc lit from the upper left, over its shadow moved by (shadowX, shadowY) and grown.
void metalDisc(cairo_t* cr, double cx, double cy, double r, Colour light, Colour dark, double shadowX, double shadowY,
               double shadowGrow);
// A panel screw.
void screw(cairo_t* cr, double cx, double cy, double r, double slotAngle);

enum class Align { left, centre, right };
// Text in DejaVu through fontconfig, antialiased in grey, unhinted (the same pixels wherever it
// is drawn). `tracking` adds pixels between letters. (x, baseline) is the anchor.
struct Font {
    const char* family = "DejaVu Sans Condensed";
    double size = 8.0;
    bool bold = true;
    double tracking = 0.0;
};
double textWidth(cairo_t* cr, const Font& font, const std::string& text);
void text(cairo_t* cr, const Font& font, const std::string& text, double x, double baseline, Align align, Colour colour);
// Silk-screened caption: light print with a faint shadow.
void caption(cairo_t* cr, const std::string& text, double x, double baseline, Align align, double size = 7.0,
             Colour colour = palette::print);

} // namespace paint
