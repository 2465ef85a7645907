/*
 * Exercises the drawing context over a graphics context on an image surface and with no graphics
 * context at all, and the offscreen context that paints into a surface of its own. Tests draw,
 * then read pixels back to check colour, width and antialiasing. They also check that the
 * context's defaults reach the graphics context and that its saved state is unwound on forget.
 * Other tests follow the reference counts on shared font descriptions and the global counters of
 * live contexts and bitmap area.
 */
#include "CDrawContext.h"
#include "CFontDesc.h"
#include "COffscreenContext.h"
#include "PixelSupport.h"
#include "ToolkitGlobals.h"

#include "GraphicsContext.h"
#include "ImageSurface.h"

#include <gtest/gtest.h>

using namespace GUI;
using platform::draw::GraphicsContext;
using platform::draw::ImageSurface;
using platform::draw::Pixel;

namespace {

// All four channels must match exactly, so a partly covered edge pixel with partial alpha never
// counts as the colour.
bool isColour(const Pixel& p, CColor c)
{
    return p.red == c.red && p.green == c.green && p.blue == c.blue && p.alpha == c.alpha;
}

// Counts the pixels in row y whose alpha is nonzero, whatever their colour; untouched pixels of
// the surface count as empty.
int inkedInRow(const ImageSurface& s, int y)
{
    int n = 0;
    for (int x = 0; x < s.width(); ++x)
        n += s.pixel(x, y).alpha != 0 ? 1 : 0;
    return n;
}

} // namespace

TEST(CDrawContext, SendsEveryDefaultToTheGraphicsContextAndPutsItsStateBack)
{
    auto surface = ImageSurface::create(32, 32);
    ASSERT_TRUE(surface);
    GraphicsContext system(*surface);
    // A system context that arrives with state of its own.
    system.setStrokeColor({1, 0, 0, 1});
    system.setFillColor({0, 0, 1, 1});
    system.setLineWidth(5);
    system.setShapeAntialias(true);

    // Construction leaves the system context two saves deep, and forget has to unwind both.
    auto* context = new CDrawContext(nullptr, &system, nullptr);
    EXPECT_EQ(system.saveDepth(), 2);
    context->moveTo(CPoint(0, 10));
    // A one-pixel line at y = 10 fills row 9 only: all 32 pixels of row 9 are inked and rows 8 and
    // 10 stay empty, so neither the incoming width of 5 nor antialiasing got through.
    context->lineTo(CPoint(32, 10));   // white, one pixel, on row 9
    EXPECT_EQ(inkedInRow(*surface, 9), 32);
    EXPECT_TRUE(isColour(surface->pixel(16, 9), kWhiteCColor));
    EXPECT_EQ(inkedInRow(*surface, 8) + inkedInRow(*surface, 10), 0);
    context->drawEllipse(CRect(2, 14, 30, 30), kDrawFilled);
    for (int y = 14; y < 30; ++y)
        for (int x = 2; x < 30; ++x) {
            const Pixel p = surface->pixel(x, y);
            // With a black fill and antialiasing off, every pixel in the ellipse's box is either
            // untouched or exactly black; a grey, partly covered edge pixel fails.
            ASSERT_TRUE(p.alpha == 0 || isColour(p, kBlackCColor)) << x << ", " << y;   // black, aliased
        }
    context->forget();

    // Forget restores both saves, so the stroke colour and width set before construction are back.
    EXPECT_EQ(system.saveDepth(), 0);
    EXPECT_EQ(system.strokeColor().red, 1);
    EXPECT_EQ(system.lineWidth(), 5);
}

TEST(CDrawContext, WithoutSystemContextIsHarmless)
{
    // Both counters are read first and compared relative to that, since other tests and the
    // standard fonts hold references of their own.
    const long contexts = gNbCDrawContext;
    const long systemFontUsers = kSystemFont->getNbReference();
    auto* context = new CDrawContext(nullptr, nullptr, nullptr);
    EXPECT_EQ(gNbCDrawContext, contexts + 1);
    EXPECT_EQ(kSystemFont->getNbReference(), systemFontUsers + 1);
    // Without a system context the clip defaults to 0, 0 .. 1000, 1000, there is no image and no
    // graphics context, and string widths come back as -1.
    CRect clip = context->clipRect;
    EXPECT_EQ(clip, CRect(0, 0, 1000, 1000));
    EXPECT_EQ(context->getCGImage().isNull(), true);
    EXPECT_EQ(context->beginCGContext(false), nullptr);
    EXPECT_EQ(context->getStringWidth("Maksum"), -1);
    context->forget();
    EXPECT_EQ(gNbCDrawContext, contexts);
    EXPECT_EQ(kSystemFont->getNbReference(), systemFontUsers);
}

TEST(CDrawContext, DefaultsAndClip)
{
    auto* context = new CDrawContext(nullptr, nullptr, nullptr);
    EXPECT_EQ(context->getFrameColor(), kWhiteCColor);
    EXPECT_EQ(context->getFillColor(), kBlackCColor);
    EXPECT_EQ(context->getFontColor(), kWhiteCColor);
    EXPECT_EQ(context->getLineWidth(), 1);
    EXPECT_EQ(context->getLineStyle(), kLineSolid);
    EXPECT_EQ(context->getDrawMode(), kCopyMode);
    EXPECT_EQ(context->getFont(), kSystemFont);
    // The offset is added to what the caller passes: a clip of 0 .. 10 becomes 5, 7 .. 15, 17 and
    // moveTo(1, 2) leaves the pen at (6, 9), while resetClipRect goes back to the default
    // rectangle with no offset.
    context->offset = CPoint(5, 7);
    context->setClipRect(CRect(0, 0, 10, 10));
    EXPECT_EQ(context->clipRect, CRect(5, 7, 15, 17));
    context->resetClipRect();
    EXPECT_EQ(context->clipRect, CRect(0, 0, 1000, 1000));
    context->moveTo(CPoint(1, 2));
    EXPECT_EQ(context->getPenLocation(), CPoint(6, 9));
    context->forget();
}

TEST(CDrawContext, SetFontSharesOrMakesADescriptionAndCounts)
{
    auto* context = new CDrawContext(nullptr, nullptr, nullptr);
    // Size 0 and style -1 ask for nothing different from the font passed, so the shared standard
    // description is used with one more reference, and the system font the context held by default
    // goes back to its single reference.
    context->setFont(kNormalFont, 0, -1);
    EXPECT_EQ(context->getFont(), kNormalFont);
    EXPECT_EQ(kNormalFont->getNbReference(), 2);
    EXPECT_EQ(kSystemFont->getNbReference(), 1);
    // Size 12 and style 0 equal kNormalFont's own values, so no private copy is made.
    context->setFont(kNormalFont, 12, 0);   // equal size and style: still the shared one
    EXPECT_EQ(context->getFont(), kNormalFont);
    EXPECT_EQ(kNormalFont->getNbReference(), 2);

    // A different size or style makes a private description with the passed font's name, held only
    // by the context, and the shared one is released.
    context->setFont(kNormalFont, 20, kBoldFace);
    CFontDesc* own = context->getFont();
    EXPECT_NE(own, kNormalFont);
    EXPECT_STREQ(own->getName(), "Helvetica");
    EXPECT_EQ(own->getSize(), 20);
    EXPECT_EQ(own->getStyle(), kBoldFace);
    EXPECT_EQ(own->getNbReference(), 1);
    EXPECT_EQ(kNormalFont->getNbReference(), 1);

    // A null font changes nothing: the private description stays in use.
    context->setFont(nullptr, 0, -1);
    EXPECT_EQ(context->getFont(), own);
    context->forget();
    // Forgetting the context releases its private copy, and kNormalFont is back to its single
    // reference.
    EXPECT_EQ(kNormalFont->getNbReference(), 1);
}

// The context's own private description passed back in: it must be remembered (or copied) before
// the old one is forgotten, or it is freed before use.
TEST(CDrawContext, SetFontWithItsOwnFontKeepsItAlive)
{
    auto* context = new CDrawContext(nullptr, nullptr, nullptr);
    context->setFont(kNormalFont, 20, -1);
    CFontDesc* own = context->getFont();
    ASSERT_EQ(own->getNbReference(), 1);

    // The context's own font with nothing to change must stay the same object with one reference,
    // neither freed nor counted twice.
    context->setFont(context->getFont(), 0, -1);
    EXPECT_EQ(context->getFont(), own);
    EXPECT_EQ(own->getNbReference(), 1);
    EXPECT_STREQ(own->getName(), "Helvetica");

    context->setFont(context->getFont(), 16, kItalicFace);   // copied from the font it replaces
    EXPECT_STREQ(context->getFont()->getName(), "Helvetica");
    EXPECT_EQ(context->getFont()->getSize(), 16);
    EXPECT_EQ(context->getFont()->getStyle(), kItalicFace);
    context->forget();
}

TEST(CDrawContext, SetFontWithTheOnlyReferenceToItsFontDoesNotDestroyIt)
{
    struct WatchedFont : CFontDesc {
        explicit WatchedFont(bool* destroyed) : CFontDesc("DejaVu Serif", 15, 0), destroyed(destroyed) {}
        ~WatchedFont() override { *destroyed = true; }
        bool* destroyed;
    };
    bool destroyed = false;
    auto* watched = new WatchedFont(&destroyed);
    auto* context = new CDrawContext(nullptr, nullptr, nullptr);
    context->setFont(watched, 0, -1);
    watched->forget();   // the context holds the only reference now
    ASSERT_FALSE(destroyed);
    // Name, size and style equal the current font's, so the context keeps the object it has; the
    // font survives though nothing else references it, and only forgetting the context destroys
    // it.
    context->setFont(context->getFont(), 15, 0);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(context->getFont(), watched);
    context->forget();
    EXPECT_TRUE(destroyed);
}

TEST(CDrawContext, DrawPointRestoresFrameColourAndWidth)
{
    // A 12 by 12 offscreen context painted black; findInk is then given black as the background
    // colour.
    auto* context = new COffscreenContext(nullptr, 12, 12, kBlackCColor);
    context->setFrameColor(kGreenCColor);
    context->setLineWidth(3);
    // drawPoint draws in its own colour and then puts back the caller's green frame colour and
    // width 3; exactly one pixel changes.
    context->drawPoint(CPoint(6, 6), kRedCColor);
    EXPECT_EQ(context->getFrameColor(), kGreenCColor);
    EXPECT_EQ(context->getLineWidth(), 3);
    const InkBox ink = findInk(*context, kBlackCColor);
    EXPECT_EQ(ink.count, 1);
    EXPECT_EQ(ink.top, 5);   // the odd-width shift puts row 6 on row 5
    EXPECT_EQ(pixelAt(*context, ink.left, ink.top), kRedCColor);
    // Later strokes use the restored state again.
    context->moveTo(CPoint(0, 10));
    context->lineTo(CPoint(12, 10));
    // The later width-3 line at y = 10 is green on rows 9 and 10, so the restored colour and width
    // are the ones in use.
    EXPECT_EQ(pixelAt(*context, 6, 9), kGreenCColor);
    EXPECT_EQ(pixelAt(*context, 6, 10), kGreenCColor);
    context->forget();
}

TEST(CDrawContext, DrawModesOneAndTwoDrawAsModeZero)
{
    struct Case {
        CDrawMode mode;
        bool blended;
    };
    // Only kAntialias may leave shades between black and white; the copy, or and xor modes must
    // draw pure white on black, aliased as mode 0 is.
    const Case cases[] = {{kCopyMode, false}, {kOrMode, false}, {kXorMode, false}, {kAntialias, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        auto* context = new COffscreenContext(nullptr, 24, 24, kBlackCColor);
        context->setDrawMode(c.mode);
        context->setFrameColor(kWhiteCColor);
        context->moveTo(CPoint(1, 2));
        context->lineTo(CPoint(22, 19));
        context->drawArc(CRect(2, 2, 22, 22), 30, 300, kDrawStroked);
        // Counts pixels that are neither the black background nor the white stroke, which only
        // blended edges produce.
        int inBetween = 0;
        for (long y = 0; y < 24; ++y)
            for (long x = 0; x < 24; ++x) {
                const CColor p = pixelAt(*context, x, y);
                inBetween += (p != kBlackCColor && p != kWhiteCColor) ? 1 : 0;
            }
        EXPECT_EQ(inBetween > 0, c.blended);
        context->forget();
    }
}

TEST(CDrawContext, BeginCGContextClipsAndFlipsUntilReleased)
{
    auto* context = new COffscreenContext(nullptr, 20, 20, kBlackCColor);
    context->setClipRect(CRect(0, 0, 20, 10));
    CGraphicsContext* gc = context->beginCGContext(false);
    ASSERT_NE(gc, nullptr);
    // y flipped: (2, -8) .. (7, -3) lands on rows 3 .. 7; the clip keeps rows 10 and below clean.
    gc->setFillColor({1, 0, 0, 1});
    // The first rectangle spans y -8 .. -3, rows 3 .. 7 after the flip, 25 pixels; the second
    // spans -18 .. -8, rows 8 .. 17, of which the clip keeps rows 8 and 9, 2 rows of 5, for 35
    // pixels and a bottom row of 9.
    gc->addRect({2, -8, 5, 5});
    gc->addRect({10, -18, 5, 10});
    gc->drawPath(platform::draw::PathMode::fill);
    context->releaseCGContext(gc);
    const InkBox ink = findInk(*context, kBlackCColor);
    EXPECT_EQ(pixelAt(*context, 4, 5), kRedCColor);
    EXPECT_EQ(ink.top, 3);
    EXPECT_EQ(ink.bottom, 9);
    EXPECT_EQ(ink.count, 25 + 5 * 2);

    // Released: the clip and the flip are gone again.
    context->resetClipRect();
    context->setFillColor(kGreenCColor);
    context->setLineWidth(2);
    context->drawRect(CRect(0, 14, 20, 19), kDrawFilled);
    EXPECT_EQ(pixelAt(*context, 10, 16), kGreenCColor);
    context->forget();
}

TEST(COffscreenContext, CountersFollowCreationAndDestruction)
{
    const long contexts = gNbCDrawContext;
    const long offscreens = gNbCOffscreenContext;
    const long area = gBitmapAllocation;
    auto* a = new COffscreenContext(nullptr, 30, 20, kBlackCColor);
    auto* b = new COffscreenContext(nullptr, 5, 4, kBlackCColor);
    EXPECT_EQ(gNbCDrawContext, contexts + 2);
    EXPECT_EQ(gNbCOffscreenContext, offscreens + 2);
    // Bitmap allocation grows by the area of each offscreen: 30 * 20 = 600 plus 5 * 4 = 20.
    EXPECT_EQ(gBitmapAllocation, area + 600 + 20);
    // An offscreen context's clip starts as its whole area.
    EXPECT_EQ(a->clipRect, CRect(0, 0, 30, 20));
    EXPECT_EQ(a->getCGImage().width(), 30);
    a->forget();
    b->forget();
    EXPECT_EQ(gNbCDrawContext, contexts);
    EXPECT_EQ(gNbCOffscreenContext, offscreens);
    EXPECT_EQ(gBitmapAllocation, area);
}

// The graphics context appears after the base constructor has stored its defaults; it gets them
// all, so a white background is white to the edge and later white strokes are white.
TEST(COffscreenContext, PaintsItsWholeAreaInTheBackgroundColour)
{
    // Black and yellow as well as white, so a background that happens to equal a default colour
    // cannot make the test pass on its own.
    for (const CColor background : {kWhiteCColor, kBlackCColor, kYellowCColor}) {
        SCOPED_TRACE(testing::Message() << background);
        auto* context = new COffscreenContext(nullptr, 9, 7, background);
        EXPECT_EQ(findInk(*context, background).count, 0);
        // The background colour also becomes the context's frame and fill colour.
        EXPECT_EQ(context->getFrameColor(), background);
        EXPECT_EQ(context->getFillColor(), background);
        context->forget();
    }
}
