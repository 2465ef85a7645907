// Primitives drawn into offscreen contexts, checked pixel by pixel against the geometry the
// drawing rules give. Shapes are drawn aliased (draw mode 0); where an edge passes exactly through
// pixel centres the rasteriser may round either way and the case leaves those pixels open.

#include "CDrawContext.h"
#include "COffscreenContext.h"
#include "PixelSupport.h"
#include "ToolkitGlobals.h"

#include "ImageSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

using namespace GUI;

namespace {

// Every context is 24 × 24.
constexpr long side = 24;
const CColor background = kBlackCColor;

using Expect = std::optional<CColor>;   // nullopt: either outcome is fine
// Cases return this where the rasteriser may round either way.
const Expect any = std::nullopt;

bool in(long x, long y, long left, long top, long right, long bottom)
{
    // Half-open: right and bottom are outside.
    return left <= x && x < right && top <= y && y < bottom;
}

// The band between an outer and an inner rectangle.
bool ring(long x, long y, const CRect& outer, const CRect& inner)
{
    return in(x, y, outer.left, outer.top, outer.right, outer.bottom) &&
           !in(x, y, inner.left, inner.top, inner.right, inner.bottom);
}

double distanceFrom(long x, long y, double cx, double cy)
{
    // Measured from the pixel's centre, half a pixel in from its corner.
    return std::hypot(x + 0.5 - cx, y + 0.5 - cy);
}

// Where a pixel centre lies in an ellipse inscribed in r: < 1 inside, > 1 outside.
double ellipseRadius(long x, long y, const CRect& r)
{
    // Half-axes a and b scale the pixel centre's distance from the middle, so 1 is the inscribed
    // ellipse itself; for r = (4, 4, 20, 20), pixel (11, 11) gives hypot(-0.5 / 8, -0.5 / 8),
    // about 0.09.
    const double a = r.width() / 2.0;
    const double b = r.height() / 2.0;
    return std::hypot((x + 0.5 - r.left - a) / a, (y + 0.5 - r.top - b) / b);
}

// Every pixel a case does not expect inked must stay the background.
Expect inkIf(bool inked, CColor ink) { return inked ? ink : background; }

struct PixelCase {
    const char* name;
    std::function<void(CDrawContext&)> draw;
    std::function<Expect(long x, long y)> expect;
    long inkCount;   // pixels differing from the background, or -1 for no count
};

void line(CDrawContext& c, long width, CPoint from, CPoint to)
{
    // The width stays set on the context for later draws.
    c.setLineWidth(width);
    c.moveTo(from);
    c.lineTo(to);
}

// A 16 x 16 source whose every pixel has its own colour, and where the copy of (x, y) must land.
CColor gradient(long x, long y)
{
    // x and y run 0 to 15, so 16 × 15 = 240 is the largest red or green and no two pixels share a
    // colour.
    return CColor{std::uint8_t(x * 16), std::uint8_t(y * 16), 128, 255};
}

COffscreenContext* makeGradientSource()
{
    auto* source = new COffscreenContext(nullptr, 16, 16, background);
    // Bytes in alpha, red, green, blue order, 16 × 4 bytes to a row.
    std::vector<std::uint8_t> argb(16 * 16 * 4);
    for (long y = 0; y < 16; ++y)
        for (long x = 0; x < 16; ++x) {
            const CColor c = gradient(x, y);
            std::uint8_t* p = &argb[(y * 16 + x) * 4];
            p[0] = c.alpha;
            p[1] = c.red;
            p[2] = c.green;
            p[3] = c.blue;
        }
    // Straight alpha: the colour bytes are not premultiplied; every alpha here is 255 anyway.
    source->getSurface()->writeArgb(argb.data(), 16 * 4, platform::draw::AlphaMode::straight);
    return source;
}

// The first case: a width-1 stroke of (2, 3, 12, 10) inks only the border columns 2 and 11 and
// rows 3 and 9, and nothing inside.
const PixelCase pixelCases[] = {
    {"stroked rectangle, width 1, covers exactly its own rows and columns",
     [](CDrawContext& c) { c.drawRect(CRect(2, 3, 12, 10), kDrawStroked); },
     [](long x, long y) { return inkIf(ring(x, y, CRect(2, 3, 12, 10), CRect(3, 4, 11, 9)), kWhiteCColor); }, -1},

    {"stroked rectangle, odd width 3, grows one pixel up and left",
     [](CDrawContext& c) {
         // Three pixels wide: the band runs from 3 to 5 and 14 to 16 across, from 3 to 5 and 12 to
         // 14 down, one pixel past the rectangle on every side.
         c.setLineWidth(3);
         c.drawRect(CRect(4, 4, 16, 14), kDrawStroked);
     },
     [](long x, long y) { return inkIf(ring(x, y, CRect(3, 3, 17, 15), CRect(6, 6, 14, 12)), kWhiteCColor); }, -1},

    {"stroked rectangle, even width 2, is not shifted",
     [](CDrawContext& c) {
         // Two pixels wide: columns 3, 4 and 14, 15; rows 4, 5 and 13, 14.
         c.setLineWidth(2);
         c.drawRect(CRect(4, 4, 16, 14), kDrawStroked);
     },
     [](long x, long y) { return inkIf(ring(x, y, CRect(3, 4, 16, 15), CRect(5, 6, 14, 13)), kWhiteCColor); }, -1},

    {"offset moves the rectangle",
     [](CDrawContext& c) {
         // offset is added to every coordinate: (2, 3, 12, 10) becomes (5, 5, 15, 12).
         c.offset = CPoint(3, 2);
         c.drawRect(CRect(2, 3, 12, 10), kDrawStroked);
     },
     [](long x, long y) { return inkIf(ring(x, y, CRect(5, 5, 15, 12), CRect(6, 6, 14, 11)), kWhiteCColor); }, -1},

    {"horizontal line given at row 8 lands on row 7",
     [](CDrawContext& c) { line(c, 1, CPoint(3, 8), CPoint(20, 8)); },
     [](long x, long y) -> Expect {
         // A width-1 line at y 8 inks row 7 between its ends; drawn 2 wide, as in the next case,
         // it fills rows 7 and 8 from column 3 to 19.
         if (y == 7 && (x == 3 || x == 20))
             return any;   // the ends sit on pixel centres
         return inkIf(y == 7 && x > 3 && x < 20, kWhiteCColor);
     },
     -1},

    {"horizontal line of even width 2 covers rows 7 and 8",
     [](CDrawContext& c) { line(c, 2, CPoint(3, 8), CPoint(20, 8)); },
     [](long x, long y) { return inkIf(in(x, y, 3, 7, 20, 9), kWhiteCColor); }, -1},

    {"vertical line at column 6 moves half a pixel right",
     [](CDrawContext& c) { line(c, 1, CPoint(6, 2), CPoint(6, 20)); },
     [](long x, long y) -> Expect {
         // The line inks column 6 from row 2 to 18, with rows 1 and 19 open at its ends.
         if (x == 6 && (y == 1 || y == 19))
             return any;
         return inkIf(x == 6 && y >= 2 && y < 19, kWhiteCColor);
     },
     -1},

    {"dashes of width 2: two on, two off",
     [](CDrawContext& c) {
         // x / 2 alternates every two columns from the line's start at 0: 0 and 1 on, 2 and 3 off,
         // and so on.
         c.setLineStyle(kLineOnOffDash);
         line(c, 2, CPoint(0, 8), CPoint(side, 8));
     },
     [](long x, long y) { return inkIf((y == 7 || y == 8) && (x / 2) % 2 == 0, kWhiteCColor); }, -1},

    {"dashes of width 3: three on, three off, shifted half a pixel",
     [](CDrawContext& c) {
         // Width 3 covers rows 6 to 8.
         c.setLineStyle(kLineOnOffDash);
         line(c, 3, CPoint(0, 8), CPoint(side, 8));
     },
     [](long x, long y) -> Expect {
         if (y < 6 || y > 8)
             return background;
         const long phase = x % 6;   // dash boundaries fall on the centres of columns 0 and 3 of each 6
         if (phase == 0 || phase == 3)
             return any;
         // Columns 1 and 2 of each six lie inside a dash, 4 and 5 inside a gap; x 13 has phase 1
         // and is inked.
         return inkIf(phase < 3, kWhiteCColor);
     },
     -1},

    {"filled rectangle with even width sits one row lower and one column short",
     [](CDrawContext& c) {
         // Even width 2 moves the fill: rows 3 to 11 and columns 2 to 10 of the rectangle (2, 2,
         // 12, 12).
         c.setFillColor(kGreenCColor);
         c.setLineWidth(2);
         c.drawRect(CRect(2, 2, 12, 12), kDrawFilled);
     },
     [](long x, long y) { return inkIf(in(x, y, 2, 3, 11, 12), kGreenCColor); }, -1},

    {"filled and stroked rectangle: frame colour on the edge, fill colour inside",
     [](CDrawContext& c) {
         c.setFillColor(kGreenCColor);
         c.drawRect(CRect(2, 2, 12, 12), kDrawFilledAndStroked);
     },
     [](long x, long y) -> Expect {
         // Frame colour on the rectangle's border, fill colour from one pixel in.
         if (ring(x, y, CRect(2, 2, 12, 12), CRect(3, 3, 11, 11)))
             return kWhiteCColor;
         return inkIf(in(x, y, 3, 3, 11, 11), kGreenCColor);
     },
     -1},

    {"filled rectangle, width 1, stays within the stroked outline",
     [](CDrawContext& c) {
         // Width 1: the fill only has to cover the inside (3, 3, 11, 11); the border pixels are
         // open.
         c.setFillColor(kGreenCColor);
         c.drawRect(CRect(2, 2, 12, 12), kDrawFilled);
     },
     [](long x, long y) -> Expect {
         if (ring(x, y, CRect(2, 2, 12, 12), CRect(3, 3, 11, 11)))
             return any;   // the filled path runs through these pixels' centres
         return inkIf(in(x, y, 3, 3, 11, 11), kGreenCColor);
     },
     -1},

    {"arc from 0 to 90 degrees is the top-left quarter (0 at the top, counter-clockwise)",
     [](CDrawContext& c) { c.drawArc(CRect(2, 2, 22, 22), 0, 90, kDrawStroked); },
     [](long x, long y) -> Expect {
         // Centre (12, 12), radius 10; pixels 8.5 to 11.5 away may be inked, all others must stay
         // background.
         const double d = distanceFrom(x, y, 12, 12);
         // Pixels right of column 12 or below row 12 are outside the quarter.
         if (x >= 13 || y >= 13 || d < 8.5 || d > 11.5)
             return background;
         // (4, 5) has its centre at (4.5, 5.5), 7.5 left and 6.5 up of (12, 12): about 9.9 away,
         // on the circle.
         if ((x == 4 && y == 5) || (x == 5 && y == 4))
             return kWhiteCColor;   // on the circle, half-way round the quarter
         return any;
     },
     -1},

    {"arc from 90 to 180 degrees is the bottom-left quarter",
     [](CDrawContext& c) { c.drawArc(CRect(2, 2, 22, 22), 90, 180, kDrawStroked); },
     [](long x, long y) -> Expect {
         // The same band, from row 11 down and left of column 13.
         const double d = distanceFrom(x, y, 12, 12);
         if (x >= 13 || y < 11 || d < 8.5 || d > 11.5)
             return background;
         // (4, 18) and (5, 19) mirror the first arc's pixels below the centre, also about 9.9
         // away.
         if ((x == 4 && y == 18) || (x == 5 && y == 19))
             return kWhiteCColor;
         return any;
     },
     -1},

    {"filled circle stays inside its rectangle",
     [](CDrawContext& c) {
         c.setFillColor(kGreenCColor);
         c.drawEllipse(CRect(4, 4, 20, 20), kDrawFilled);
     },
     [](long x, long y) -> Expect {
         const CRect r(4, 4, 20, 20);
         if (!in(x, y, r.left, r.top, r.right, r.bottom))
             return background;
         // Pixels well inside, below 0.85, must be green; the rim from there to the rectangle is
         // open.
         return ellipseRadius(x, y, r) < 0.85 ? Expect(kGreenCColor) : any;
     },
     -1},

    {"filled ellipse stays inside its rectangle",
     [](CDrawContext& c) {
         c.setFillColor(kGreenCColor);
         c.drawEllipse(CRect(2, 6, 22, 18), kDrawFilled);
     },
     [](long x, long y) -> Expect {
         const CRect r(2, 6, 22, 18);
         if (!in(x, y, r.left, r.top, r.right, r.bottom))
             return background;
         const double e = ellipseRadius(x, y, r);
         // Pixels outside the ellipse itself, above 1, must also be background.
         return e < 0.85 ? Expect(kGreenCColor) : e > 1.0 ? Expect(background) : any;
     },
     -1},

    {"drawLines draws separate segments",
     [](CDrawContext& c) {
         const CPoint points[4] = {CPoint(2, 4), CPoint(20, 4), CPoint(2, 14), CPoint(20, 14)};
         // Four points and a count of 2: the points pair up into two lines, with nothing drawn
         // from (20, 4) to (2, 14).
         c.drawLines(points, 2);
     },
     [](long x, long y) -> Expect {
         // Each line lands one row up, as above, with the end pixels open.
         if ((y == 3 || y == 13) && (x == 2 || x == 20))
             return any;
         return inkIf((y == 3 || y == 13) && x > 2 && x < 20, kWhiteCColor);
     },
     -1},

    {"open polygon has no closing side",
     [](CDrawContext& c) {
         const CPoint points[3] = {CPoint(2, 2), CPoint(20, 2), CPoint(20, 20)};
         c.setLineWidth(2);
         // false leaves the polygon open.
         c.drawPolygon(points, 3, kDrawStroked, false);
     },
     [](long x, long y) -> Expect {
         if (in(x, y, 1, 1, 3, 3) || in(x, y, 19, 19, 21, 21))
             return any;
         // Width 2 around y 2 gives rows 1 and 2 from column 1 to 20, and around x 20 columns 19
         // and 20; the two ends are open.
         return inkIf(in(x, y, 1, 1, 21, 3) || in(x, y, 19, 1, 21, 21), kWhiteCColor);
     },
     -1},

    {"closed polygon adds the closing side",
     [](CDrawContext& c) {
         const CPoint points[3] = {CPoint(2, 2), CPoint(20, 2), CPoint(20, 20)};
         c.setLineWidth(2);
         c.drawPolygon(points, 3, kDrawStroked, true);
     },
     [](long x, long y) -> Expect {
         // The closing side from (20, 20) to (2, 2) must ink each pixel (x, x) from 4 to 17.
         if (x == y && x >= 4 && x <= 17)
             return kWhiteCColor;   // on the diagonal
         if (x + 2 < y)
             return background;     // below the diagonal, away from the stroke
         return any;
     },
     -1},

    {"clip is restored after nested draws",
     [](CDrawContext& c) {
         // The clip holds for the fill, the text and the ellipse that follow; only the red fill
         // reaches inside (4, 4, 12, 12).
         c.setClipRect(CRect(4, 4, 12, 12));
         c.setFillColor(kRedCColor);
         c.setLineWidth(2);
         c.drawRect(CRect(0, 0, side, side), kDrawFilled);
         c.setFontColor(kGreenCColor);
         c.drawStringUTF8("M", CRect(14, 2, 22, 10), kLeftText);   // outside the clip: nothing
         c.drawEllipse(CRect(0, 0, side, side), kDrawStroked);
         // Setting the whole area as the clip again lets the last line, at y 20, ink row 19 across
         // the context.
         c.setClipRect(CRect(0, 0, side, side));
         line(c, 1, CPoint(0, 20), CPoint(side, 20));
     },
     [](long x, long y) -> Expect {
         if (in(x, y, 4, 4, 12, 12))
             return kRedCColor;
         if (y == 19)
             return x == 0 ? any : Expect(kWhiteCColor);
         return background;
     },
     -1},

    {"copyFrom puts the source point on the destination's top left",
     [](CDrawContext& c) {
         COffscreenContext* source = makeGradientSource();
         // offset (2, 1) moves the target rectangle (4, 4, 12, 12) to (6, 5, 14, 13).
         c.offset = CPoint(2, 1);
         // The source point (8, 8) goes to the target's top left, so target pixel (6, 5) receives
         // gradient(8, 8) and each pixel after it the matching source pixel.
         source->copyFrom(&c, CRect(4, 4, 12, 12), CPoint(8, 8));
         // The source is released right after the copy.
         source->forget();
     },
     [](long x, long y) -> Expect {
         if (in(x, y, 6, 5, 14, 13))
             return gradient(x - 6 + 8, y - 5 + 8);
         return background;
     },
     -1},

    {"copyFrom stays inside the target's clip",
     [](CDrawContext& c) {
         COffscreenContext* source = makeGradientSource();
         // Only the top eight rows of the 16 × 16 copy fall inside the clip.
         c.setClipRect(CRect(0, 0, side, 8));
         source->copyFrom(&c, CRect(0, 0, 16, 16), CPoint(0, 0));
         source->forget();
     },
     [](long x, long y) -> Expect { return in(x, y, 0, 0, 16, 8) ? gradient(x, y) : background; }, -1},

    {"drawPoint inks one pixel on the row above",
     [](CDrawContext& c) { c.drawPoint(CPoint(6, 6), kRedCColor); },
     [](long x, long y) -> Expect { return y == 5 && (x == 6 || x == 7) ? any : Expect(background); }, 1},
};

} // namespace

TEST(DrawPixels, PrimitivesCoverTheirGeometry)
{
    for (const PixelCase& c : pixelCases) {
        SCOPED_TRACE(c.name);
        // A new context per case, so offset, clip and line settings never carry over.
        auto* context = new COffscreenContext(nullptr, side, side, background);
        ASSERT_NE(context->getSurface(), nullptr);
        // White is the stroke colour every case expects unless it sets its own.
        context->setFrameColor(kWhiteCColor);
        c.draw(*context);
        int wrong = 0;
        for (long y = 0; y < side; ++y)
            for (long x = 0; x < side; ++x) {
                const Expect e = c.expect(x, y);
                const CColor actual = pixelAt(*context, x, y);
                // Open pixels are skipped; only the first five wrong pixels are reported, but all
                // are counted.
                if (e && *e != actual && ++wrong <= 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << actual << ", expected " << *e;
            }
        EXPECT_EQ(wrong, 0);
        // Only the last case, drawPoint at (6, 6), gives a count: one inked pixel, on row 5 in
        // column 6 or 7.
        if (c.inkCount >= 0) {
            EXPECT_EQ(findInk(*context, background).count, c.inkCount);
        }
        context->forget();
    }
}
