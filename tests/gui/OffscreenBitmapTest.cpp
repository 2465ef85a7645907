// Offscreen contexts made on bitmaps: painted with a background bitmap, or drawing straight into
// a pixel bitmap; images of their pixels as bitmaps.

#include "BitmapSupport.h"
#include "CBitmap.h"
#include "CBitmapForOC.h"
#include "COffscreenContext.h"
#include "PixelSupport.h"
#include "ToolkitGlobals.h"

#include "GraphicsContext.h"

#include <gtest/gtest.h>

using namespace GUI;

namespace {

// A left half red and a right half blue.
PixelBitmap* makeHalves(long width, long height)
{
    // Starts all blue, then paints every column left of width / 2 red; for width 6 that is columns
    // 0 to 2 red and 3 to 5 blue. The caller holds the returned reference and must forget it.
    auto* bitmap = new PixelBitmap(width, height, kBlueCColor);
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width / 2; ++x)
            bitmap->set(x, y, kRedCColor);
    return bitmap;
}

// Reads the bitmap's drawn image, not its pixel storage. It paints the whole bitmap onto a fresh
// black context of the same size, reads one pixel, then forgets the context. Comparing this with
// bitmap->at() shows whether the image is stale.
CColor drawnAt(CBitmap* bitmap, long x, long y)
{
    auto* canvas = new COffscreenContext(nullptr, bitmap->getWidth(), bitmap->getHeight(), kBlackCColor);
    CRect all(0, 0, bitmap->getWidth(), bitmap->getHeight());
    bitmap->draw(canvas, all);
    const CColor c = pixelAt(*canvas, x, y);
    canvas->forget();
    return c;
}

} // namespace

// A context made from a background bitmap takes that bitmap's size and starts painted with it.
// Without a bitmap it is 20 by 20 and black. None of the three cases draws in a bitmap: the first
// one does not ask to, and the other two have none.
TEST(OffscreenOnBitmap, StartsPaintedWithItsBackgroundBitmapOrBlack)
{
    PixelBitmap* halves = makeHalves(6, 3);
    struct PaintCase {
        const char* name;
        CBitmap* background;
        bool drawInBitmap;
        long width, height;
        CColor left, right;
    };
    const PaintCase cases[] = {
        {"background bitmap", halves, false, 6, 3, kRedCColor, kBlueCColor},
        {"no bitmap", nullptr, false, 20, 20, kBlackCColor, kBlackCColor},
        {"no bitmap to draw in", nullptr, true, 20, 20, kBlackCColor, kBlackCColor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* context = new COffscreenContext(nullptr, c.background, c.drawInBitmap);
        EXPECT_EQ(context->getWidth(), c.width);
        EXPECT_EQ(context->getHeight(), c.height);
        EXPECT_FALSE(context->drawsInBitmap());
        // A filled drawRect leaves its last column and row to the stroke, so the black
        // painting is checked inside them.
        EXPECT_EQ(pixelAt(*context, 0, 1), c.left);
        // For the 6 wide case this reads column 4, in the blue half. For the 20 wide cases it
        // reads column 18.
        EXPECT_EQ(pixelAt(*context, c.width - 2, 1), c.right);
        context->forget();
    }
    // Released only after the loop, because the first case's context paints from it.
    halves->forget();
}

// Both ways of handing drawing back must write into the bitmap's pixels and leave its left half
// alone. They must also return the reference the context took.
TEST(OffscreenOnBitmap, DrawingIntoABitmapReachesItsPixelsAndItsImage)
{
    struct HandOver {
        const char* name;
        bool throughGraphicsContext;   // else a primitive, then the context is forgotten
    };
    const HandOver cases[] = {{"beginCGContext / releaseCGContext", true}, {"drawRect, then forget", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PixelBitmap* bitmap = makeHalves(8, 4);
        // Reading it here builds the bitmap's image before the context exists, so later reads can
        // show whether that image was rebuilt.
        EXPECT_EQ(drawnAt(bitmap, 7, 0), kBlueCColor);   // its image is made now
        // The count is taken after the image exists, so the only change expected is the single
        // reference the drawing context holds.
        const long references = bitmap->getNbReference();

        auto* context = new COffscreenContext(nullptr, bitmap, true);
        EXPECT_TRUE(context->drawsInBitmap());
        EXPECT_EQ(bitmap->getNbReference(), references + 1);
        // Pixel (0, 0) is red only if the context's surface was filled from the bitmap's own
        // pixels.
        EXPECT_EQ(pixelAt(*context, 0, 0), kRedCColor);   // started from the bitmap's pixels
        if (c.throughGraphicsContext) {
            CGraphicsContext* gc = context->beginCGContext(true);
            ASSERT_NE(gc, nullptr);
            gc->setFillColor({0, 1, 0, 1});
            gc->beginPath();
            // Origin 6 and width 2 cover columns 6 and 7 over all 4 rows.
            gc->addRect({6, 0, 2, 4});
            gc->drawPath(platform::draw::PathMode::fill);
            context->releaseCGContext(gc);
            // Checked after releaseCGContext, which is when the drawn pixels are expected to be in
            // the bitmap's storage.
            EXPECT_EQ(bitmap->at(7, 2), kGreenCColor);
            EXPECT_EQ(drawnAt(bitmap, 7, 2), kGreenCColor);   // setBitsDirty made it anew
            context->forget();
        } else {
            context->setFillColor(kGreenCColor);
            context->drawRect(CRect(5, 0, 8, 4), kDrawFilled);   // fills columns 5 and 6
            context->forget();
            EXPECT_EQ(bitmap->at(6, 2), kGreenCColor);
            EXPECT_EQ(drawnAt(bitmap, 6, 2), kBlueCColor);   // no setBitsDirty: the old image
            bitmap->setBitsDirty();
            EXPECT_EQ(drawnAt(bitmap, 6, 2), kGreenCColor);
        }
        EXPECT_EQ(bitmap->at(0, 2), kRedCColor);
        // Holds on both paths, so forget() and releaseCGContext-then-forget each return the
        // context's reference.
        EXPECT_EQ(bitmap->getNbReference(), references);
        bitmap->forget();
    }
}

// A bitmap built from an image of halves has width 4 but no pixel handle. Asking to draw in it is
// refused, and the context is painted from it instead.
TEST(OffscreenOnBitmap, PictureBitmapCannotBeDrawnIntoAndIsPaintedInstead)
{
    PixelBitmap* halves = makeHalves(4, 2);
    auto* picture = new CBitmapForOC(halves->createCGImage());
    EXPECT_EQ(picture->getWidth(), 4);
    EXPECT_EQ(picture->getHandle(), nullptr);
    auto* context = new COffscreenContext(nullptr, picture, true);
    EXPECT_FALSE(context->drawsInBitmap());
    // Red at the left and blue at the bottom right of the 4 by 2 picture show that the image was
    // painted unchanged.
    EXPECT_EQ(pixelAt(*context, 0, 0), kRedCColor);
    EXPECT_EQ(pixelAt(*context, 3, 1), kBlueCColor);
    context->forget();
    picture->forget();
    // Released in the reverse order of their use: the context, then the picture made from halves'
    // image, then halves.
    halves->forget();
}

TEST(OffscreenOnBitmap, ImageOfThePixelsIsACopyAtThatMoment)
{
    auto* context = new COffscreenContext(nullptr, 5, 3, kRedCColor);
    // The image is taken while the context is all red. The blue fill after it must not reach the
    // copy.
    auto* copy = new CBitmapForOC(context->getCGImage());
    context->setFillColor(kBlueCColor);
    context->drawRect(CRect(0, 0, 5, 3), kDrawFilled);
    EXPECT_EQ(copy->getWidth(), 5);
    EXPECT_EQ(copy->getHeight(), 3);
    EXPECT_EQ(drawnAt(copy, 2, 1), kRedCColor);
    copy->forget();
    context->forget();

    // A context this wide is expected to hold no pixels, and then its image is null.
    auto* noPixels = new COffscreenContext(nullptr, 40000, 2, kRedCColor);
    EXPECT_TRUE(noPixels->getCGImage().isNull());
    noPixels->forget();
}
