/*
 * Draws onto small image surfaces through a graphics context and checks the result by counting
 * pixels that pass a predicate over a rectangle. `Canvas` pairs each surface with a context that
 * draws into it, and every test builds its own canvas, so no state is carried from one test to the
 * next. Paths are placed on pixel centres (.5) so that a one-pixel stroke covers exactly one row.
 * The tests cover default state, save/restore pairing, recovery from bad requests, how long a path
 * lives, separate line segments, image alpha, and antialiasing and underlines for shapes and text.
 */
#include "GraphicsContext.h"
#include "ImageSurface.h"
#include "TextFont.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform::draw;

namespace {

// Opaque black, the ink a fresh context draws with.
const Pixel black{0, 0, 0, 255};

// Number of pixels in [x0, x1) x [y0, y1) for which test holds.
int countPixels(const ImageSurface& s, int x0, int y0, int x1, int y1, const std::function<bool(Pixel)>& test)
{
    // Counts over the half-open rectangle, so a single row y is counted as y0 = y and y1 = y + 1.
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += test(s.pixel(x, y)) ? 1 : 0;
    return n;
}

// `inked` matches any pixel with coverage; `partial` matches only antialiased edges, which are
// neither empty nor fully opaque.
bool inked(Pixel p) { return p.alpha != 0; }
bool partial(Pixel p) { return p.alpha != 0 && p.alpha != 255; }

struct Canvas {
    Canvas(int w, int h) : surface(ImageSurface::create(w, h)), context(*surface) {}
    std::unique_ptr<ImageSurface> surface;
    // Declared after `surface` so the surface is built first and is already there when the context
    // is bound to it.
    GraphicsContext context;
};

void horizontalLine(GraphicsContext& c, double y, double x0, double x1)
{
    c.beginPath();
    c.moveTo({x0, y});
    c.lineTo({x1, y});
    c.drawPath(PathMode::stroke);
}

} // namespace

TEST(GraphicsContext, StartsWithBlackOnePixelStrokes)
{
    Canvas k(12, 12);
    // A one-pixel stroke centred on y 5.5 fills row 5 exactly: 12 black pixels and no ink anywhere
    // else.
    horizontalLine(k.context, 5.5, 0, 12);
    EXPECT_EQ(countPixels(*k.surface, 0, 5, 12, 6, [](Pixel p) { return p == black; }), 12);
    EXPECT_EQ(countPixels(*k.surface, 0, 0, 12, 12, inked), 12);
}

TEST(GraphicsContext, SaveAndRestorePairUpAndAStrayRestoreIsDropped)
{
    Canvas k(12, 12);
    GraphicsContext& c = k.context;
    // At depth 0 a restore is dropped, and the depth stays at 0.
    c.restore();   // nothing saved: ignored, the context keeps drawing
    EXPECT_EQ(c.saveDepth(), 0);
    c.save();
    c.setFillColor({1, 0, 0, 1});
    c.setLineWidth(4);
    c.clipToRect({0, 0, 6, 12});
    EXPECT_EQ(c.saveDepth(), 1);
    // Restore brings back the fill colour, the line width and the clip as they were at save.
    c.restore();
    EXPECT_EQ(c.fillColor().red, 0);
    EXPECT_EQ(c.lineWidth(), 1);
    c.addRect({0, 0, 12, 12});
    c.drawPath(PathMode::fill);
    // Pixel (11, 11) lies outside the 6-wide clip that was set, yet it is black, so the clip was
    // undone by the restore.
    EXPECT_EQ(k.surface->pixel(11, 11), black);   // the clip went with the restore
}

TEST(GraphicsContext, RequestsTheRasteriserCannotTakeLeaveItWorking)
{
    struct Case {
        const char* label;
        std::function<void(GraphicsContext&)> request;
    };
    // The dash arrays live outside the lambdas that capture them by reference, so they outlast
    // every case.
    const double zeros[2] = {0, 0};
    const double negative[2] = {3, -1};
    const Case cases[] = {
        {"zero scale", [](GraphicsContext& c) { c.scale(0, 1); }},
        {"infinite translation", [](GraphicsContext& c) { c.translate(1.0 / 0.0, 0); }},
        {"all-zero dash", [&](GraphicsContext& c) { c.setDash(zeros, 2, 0); }},
        {"negative dash", [&](GraphicsContext& c) { c.setDash(negative, 2, 0); }},
        {"negative line width", [](GraphicsContext& c) { c.setLineWidth(-3); }},
    };
    // Each bad request is made inside a save/restore. After the restore, a full fill must still
    // turn all 12 × 12 = 144 pixels black.
    for (const auto& x : cases) {
        SCOPED_TRACE(x.label);
        Canvas k(12, 12);
        k.context.save();
        x.request(k.context);
        // 6.3 radians is a little over 2π, so the arc is a full circle.
        k.context.addArc({6, 6}, 4, 0, 6.3, ArcDirection::increasing);
        k.context.drawPath(PathMode::stroke);
        k.context.restore();
        k.context.addRect({0, 0, 12, 12});
        k.context.drawPath(PathMode::fill);
        EXPECT_EQ(countPixels(*k.surface, 0, 0, 12, 12, [](Pixel p) { return p == black; }), 144);
    }
}

TEST(GraphicsContext, PathSurvivesSaveRestoreAndClearing)
{
    Canvas k(12, 12);
    GraphicsContext& c = k.context;
    c.beginPath();
    c.moveTo({0, 3.5});
    c.lineTo({12, 3.5});
    c.save();
    c.restore();
    // Neither save/restore nor clearing the pixels throws away the path under construction.
    c.clearRect({0, 0, 12, 12});
    c.drawPath(PathMode::stroke);
    EXPECT_EQ(countPixels(*k.surface, 0, 3, 12, 4, inked), 12);
    // drawing consumed the path
    c.drawPath(PathMode::stroke);
    c.clearRect({0, 0, 12, 12});
    c.drawPath(PathMode::stroke);
    EXPECT_EQ(countPixels(*k.surface, 0, 0, 12, 12, inked), 0);
}

TEST(GraphicsContext, LineSegmentsStaySeparate)
{
    Canvas k(12, 12);
    // Two pairs of points make two separate segments; 24 inked pixels in total shows that no line
    // joins (12, 2.5) to (0, 9.5).
    const Point ends[4] = {{0, 2.5}, {12, 2.5}, {0, 9.5}, {12, 9.5}};
    k.context.strokeLineSegments(ends, 4);
    EXPECT_EQ(countPixels(*k.surface, 0, 2, 12, 3, inked), 12);
    EXPECT_EQ(countPixels(*k.surface, 0, 9, 12, 10, inked), 12);
    EXPECT_EQ(countPixels(*k.surface, 0, 0, 12, 12, inked), 24);
}

TEST(GraphicsContext, ImageDrawnWithHalfAlphaHalvesOverBlack)
{
    auto white = ImageSurface::create(2, 2);
    ASSERT_TRUE(white);
    {
        // The context ends with this scope, before the surface is snapshotted.
        GraphicsContext c(*white);
        c.setFillColor({1, 1, 1, 1});
        c.addRect({0, 0, 2, 2});
        c.drawPath(PathMode::fill);
    }
    Canvas k(4, 4);
    k.context.addRect({0, 0, 4, 4});
    k.context.drawPath(PathMode::fill);
    // White at 0.5 over opaque black gives red of about 255 × 0.5 = 127.5, with alpha kept at 255.
    k.context.drawImage(white->snapshot(), {0, 0, 4, 4}, 0.5);   // scaled up to the rectangle
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const Pixel p = k.surface->pixel(x, y);
            EXPECT_NEAR(p.red, 128, 1);
            EXPECT_EQ(p.alpha, 255);
        }
}

TEST(GraphicsContext, ShapeAndTextAntialiasingAreSeparate)
{
    const auto font = TextFont::create("DejaVu Sans", 20, false, false);
    ASSERT_TRUE(font);
    struct Case {
        bool shapes;
        bool text;
    };
    // Each case turns on only one kind of antialiasing. The circle (centre 20, 40, radius 12) lies
    // in x < 40, y ≥ 26, and the text lies in x ≥ 40, y < 26, so each region shows partial pixels
    // only if its own setting is on.
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(testing::Message() << "shapes " << c.shapes << ", text " << c.text);
        Canvas k(80, 60);
        k.context.setShapeAntialias(c.shapes);
        k.context.setTextAntialias(c.text);
        k.context.addArc({20, 40}, 12, 0, 6.3, ArcDirection::increasing);
        k.context.drawPath(PathMode::stroke);
        ASSERT_TRUE(k.context.drawText(*font, "Sa", {40, 25}, {0, 0, 1, 1}, false));
        EXPECT_EQ(countPixels(*k.surface, 0, 26, 40, 60, partial) > 0, c.shapes);
        EXPECT_EQ(countPixels(*k.surface, 40, 0, 80, 26, partial) > 0, c.text);
        // Checks that the text was drawn at all, whether or not its edges are smooth.
        EXPECT_GT(countPixels(*k.surface, 40, 0, 80, 26, inked), 20);
    }
}

TEST(GraphicsContext, UnderlineLiesBelowTheBaseline)
{
    const auto font = TextFont::create("DejaVu Sans", 20, false, false);
    ASSERT_TRUE(font);
    for (bool underline : {false, true}) {
        SCOPED_TRACE(underline ? "underlined" : "plain");
        Canvas k(60, 40);
        // The baseline is y 25, and "H" has no descender, so rows 25 and below hold only underline
        // ink.
        ASSERT_TRUE(k.context.drawText(*font, "HH", {5, 25}, {0, 0, 0, 1}, underline));
        // "H" sits on the baseline: any ink below it is the underline, as wide as the text.
        EXPECT_EQ(countPixels(*k.surface, 0, 25, 60, 40, inked) > 0, underline);
        if (underline) {
            const int width = int(font->textWidth("HH"));
            // Skips one column at each end of the text, which starts at x 5. For example, a width
            // of 30 scans columns 6 to 33 (28 columns) and needs at least 28 inked pixels.
            EXPECT_GE(countPixels(*k.surface, 6, 25, 5 + width - 1, 40, inked), width - 2);
        }
    }
    Canvas k(20, 20);
    // 0xFF is never valid UTF-8: the draw reports failure and leaves the canvas untouched.
    EXPECT_FALSE(k.context.drawText(*font, "\xFF", {0, 10}, {0, 0, 0, 1}, true));
    EXPECT_EQ(countPixels(*k.surface, 0, 0, 20, 20, inked), 0);
}
