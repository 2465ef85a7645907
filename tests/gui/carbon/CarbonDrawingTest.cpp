// Drawing in the Carbon build: contexts from a given cairo context or the window's port, fonts
// found only by their own names (or aliases; the Mac's standard faces as the sans-serif face),
// the standard fonts' style rebuilt after a change, and the double-click delay from the system's
// double-click time.

#include "CDrawContext.h"
#include "CFontDesc.h"
#include "CKickButton.h"
#include "COffscreenContext.h"

#include "CarbonTest.h"
#include "GraphicsContext.h"
#include "QuickDraw.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace GUI;

struct Surface {
    Surface() : surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 120, 40)), cr(cairo_create(surface))
    {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
    }
    ~Surface()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    std::vector<unsigned char> pixels()
    {
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        return std::vector<unsigned char>(data, data + cairo_image_surface_get_stride(surface) * 40);
    }
    cairo_surface_t* surface;
    cairo_t* cr;
};

TEST(CarbonDrawing, AFontThatMatchesNoInstalledNameMeasuresMinusOneAndDrawsNothing)
{
    Surface s;
    CGraphicsContext gc(s.cr);
    CFontDesc missing("Quirky Nonexistent Face", 12, 0);
    CFontDesc helvetica("Helvetica", 12, 0), lucida("Lucida Grande", 12, 0), dejavu("DejaVu Sans", 12, 0);
    auto* context = new CDrawContext(nullptr, &gc, nullptr);
    context->setFont(&missing);
    context->setFontColor(CColor{0, 0, 0, 255});
    const std::vector<unsigned char> before = s.pixels();
    EXPECT_EQ(-1, context->getStringWidthUTF8("Tempo"));
    context->drawStringUTF8("Tempo", CPoint(5, 30), true);
    context->synchronizeCGContext();
    EXPECT_EQ(before, s.pixels());
    // The standard names are found (as the sans-serif face: no alias names them here), and draw.
    for (CFontDesc* font : {&helvetica, &lucida, &dejavu}) {
        context->setFont(font);
        EXPECT_GT(context->getStringWidthUTF8("Tempo"), 20) << font->getName();
    }
    context->drawStringUTF8("Tempo", CPoint(5, 30), true);
    context->synchronizeCGContext();
    EXPECT_NE(before, s.pixels());
    context->forget();
}

TEST(CarbonDrawing, AGivenContextWithoutAFrameKeepsTheWideClipAndNoOffset)
{
    Surface s;
    CGraphicsContext gc(s.cr);
    auto* context = new CDrawContext(nullptr, &gc, nullptr);
    EXPECT_EQ(CRect(0, 0, 1000, 1000), context->clipRect);
    EXPECT_EQ(0, context->offset.h);
    EXPECT_EQ(0, context->offset.v);
    context->forget();
}

// A context made for a window answers the window's port and that port's pixels for copying;
// one without a window, and an offscreen context, answer none. The text state turns 1 once text
// was measured.
TEST(CarbonDrawing, TheWindowsPortItsPixelsAndTheTextState)
{
    CarbonResetRecords();
    WindowRef window = CarbonNewWindow(0, 100, 50, 300, 200, "port");
    auto* onWindow = new CDrawContext(nullptr, nullptr, window);
    CGrafPtr port = GetWindowPort(window);
    ASSERT_NE(nullptr, port);
    EXPECT_EQ(port, onWindow->getWindowPort());
    const auto* bits = static_cast<const BitMap*>(onWindow->getPortBitmap());
    ASSERT_NE(nullptr, bits);
    Rect bounds{};
    GetPortBounds(port, &bounds);
    EXPECT_NE(nullptr, bits->baseAddr);
    EXPECT_GE(bits->rowBytes, 4 * (bounds.right - bounds.left));
    EXPECT_TRUE(EqualRect(&bounds, &bits->bounds));

    EXPECT_EQ(0, onWindow->getTextState());
    CFontDesc missing("Quirky Nonexistent Face", 12, 0), helvetica("Helvetica", 12, 0);
    onWindow->setFont(&missing);
    onWindow->getStringWidthUTF8("Tempo");
    EXPECT_EQ(0, onWindow->getTextState()) << "nothing was measured";
    onWindow->setFont(&helvetica);
    ASSERT_GT(onWindow->getStringWidthUTF8("Tempo"), 0);
    EXPECT_EQ(1, onWindow->getTextState());
    onWindow->forget();

    Surface s;
    CGraphicsContext gc(s.cr);
    auto* plain = new CDrawContext(nullptr, &gc, nullptr);
    EXPECT_EQ(nullptr, plain->getWindowPort());
    EXPECT_EQ(nullptr, plain->getPortBitmap());
    auto* offscreen = new COffscreenContext(plain, nullptr);
    EXPECT_EQ(nullptr, offscreen->getPortBitmap());
    offscreen->forget();
    plain->forget();
    CarbonDisposeWindow(window);
    CarbonResetRecords();
}

TEST(CarbonDrawing, EveryNameOrSizeChangeDropsTheStyleEvenTheSameSize)
{
    CFontDesc font("Helvetica", 12, kBoldFace);
    ASSERT_NE(nullptr, font.getPlatformFont());
    font.setSize(12);
    EXPECT_FALSE(font.hasPlatformFont());
    ASSERT_NE(nullptr, font.getPlatformFont());
    font.setName("Lucida Grande");
    EXPECT_FALSE(font.hasPlatformFont());
    EXPECT_NE(nullptr, font.getPlatformFont());
    font.setName("Lucida Grande");   // equal text: kept
    EXPECT_TRUE(font.hasPlatformFont());
}

TEST(CarbonDrawing, ControlsTakeTheSystemDoubleClickTimeButAtLeast250)
{
    struct Row {
        UInt32 ticks;
        long delay;
    };
    for (const Row row : {Row{20, 250}, Row{249, 250}, Row{250, 250}, Row{600, 600}}) {
        CarbonSetDoubleClickTicks(row.ticks);
        auto* button = new CKickButton(CRect(0, 0, 10, 10), nullptr, 1, nullptr, CPoint(0, 0));
        EXPECT_EQ(row.delay, button->getDoubleClickDelay()) << row.ticks;
        button->forget();
    }
    CarbonResetRecords();
}

} // namespace
