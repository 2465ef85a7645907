/*
 * Checks text rendering on offscreen contexts in two ways: it draws the same string by two routes
 * and compares the pixels, or it finds the inked pixels against a black background. Most tests
 * build white-on-black canvases through textCanvas and release every context with forget before
 * they end. The tests cover the baseline and alignment inside a rectangle, width rounding, face
 * styles, underline and font colour, and inputs that measure -1 and draw nothing. They also cover
 * contexts that have no surface, and a PNG written for a person to inspect.
 */
#include "CDrawContext.h"
#include "CFontDesc.h"
#include "COffscreenContext.h"
#include "PixelSupport.h"
#include "ToolkitGlobals.h"

#include "ImageSurface.h"
#include "TextFont.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

using namespace GUI;

namespace {

// findInk treats this colour as empty, so any pixel that differs from it counts as ink.
const CColor background = kBlackCColor;

// A fresh black offscreen context drawing text in white with font at size and style.
COffscreenContext* textCanvas(long width, long height, long size, long style = 0)
{
    // The caller owns the returned context and must release it with forget.
    auto* c = new COffscreenContext(nullptr, width, height, background);
    c->setFont(kNormalFont, size, style);
    c->setFontColor(kWhiteCColor);
    return c;
}

} // namespace

TEST(DrawText, BaselineFollowsTheRectangleRule)
{
    struct Case {
        CRect rect;
        long size;
        long baseline;   // bottom - height / 2 + size / 2 - 1, halves truncated
    };
    // In the first case the height 30 halves to 15 and the size 12 halves to 6, so 40 - 15 + 6 - 1
    // = 30. In the third case the height 13 halves to 6, giving 20 - 6 + 4 - 1 = 17.
    const Case cases[] = {
        {CRect(10, 10, 110, 40), 12, 30},
        {CRect(0, 0, 50, 31), 11, 20},
        {CRect(5, 7, 60, 20), 9, 17},
        {CRect(0, 0, 80, 45), 20, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << ", rectangle bottom " << c.rect.bottom);
        // The two canvases start out identical, so any pixel difference can only come from where
        // each call placed the glyph.
        COffscreenContext* inRect = textCanvas(120, 50, c.size);
        COffscreenContext* atPoint = textCanvas(120, 50, c.size);
        inRect->drawStringUTF8("H", c.rect, kLeftText);
        atPoint->drawStringUTF8("H", CPoint(c.rect.left, c.baseline));
        // Equal pixels show that the rectangle form, left aligned, draws at exactly the derived
        // baseline point at rect.left.
        EXPECT_TRUE(samePixels(*inRect, *atPoint));
        const InkBox ink = findInk(*inRect, background);
        EXPECT_EQ(ink.bottom, c.baseline - 1);   // "H" stands on the baseline
        EXPECT_GE(ink.left, c.rect.left);
        inRect->forget();
        atPoint->forget();
    }
}

TEST(DrawText, HorizontalAlignment)
{
    const CRect rect(10, 10, 110, 40);
    const char* text = "Ritmo";
    struct Case {
        CHoriTxtAlign align;
        std::function<long(long width)> x;
    };
    // Centring truncates toward zero: a width of 41 gives 10 + 50 - 20.5 = 39.5, which is drawn at
    // 39. The y of 30 is the baseline rule from the previous test for this 30-high rectangle at
    // size 12.
    const Case cases[] = {
        {kLeftText, [](long) { return 10L; }},
        {kRightText, [](long width) { return 110 - width; }},
        {kCenterText, [](long width) { return long(10.0f + 100 * 0.5f - width * 0.5f); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "alignment " << c.align);
        COffscreenContext* inRect = textCanvas(120, 50, 12);
        COffscreenContext* atPoint = textCanvas(120, 50, 12);
        const long width = inRect->getStringWidth(text);
        // A width this large keeps the three expected x positions apart, so a wrong alignment
        // cannot match by accident.
        ASSERT_GT(width, 20);
        inRect->drawString(text, rect, 0, c.align);
        atPoint->drawStringUTF8(text, CPoint(c.x(width), 30));
        EXPECT_TRUE(samePixels(*inRect, *atPoint));
        if (c.align == kRightText) {
            // A band of 107 to 109 is allowed for where the last glyph's ink ends inside its
            // advance.
            const InkBox ink = findInk(*inRect, background);
            EXPECT_LE(ink.right, 109);   // ends at the right edge
            EXPECT_GE(ink.right, 107);
        }
        inRect->forget();
        atPoint->forget();
    }
}

TEST(DrawText, WidthIsTheRoundedAdvance)
{
    COffscreenContext* c = textCanvas(10, 10, 12);
    const CPlatformFont* font = c->getFont()->getPlatformFont();
    ASSERT_TRUE(font);
    for (const char* text : {"i", "iiiiiii", "Samai Thakil", "\xC2\xB0"}) {
        SCOPED_TRACE(text);
        // The platform font's fractional advance is the reference. The context's integer width
        // must lie within half a pixel of it, so it is rounded and not truncated.
        const double advance = font->textWidth(text);
        EXPECT_LE(std::abs(c->getStringWidthUTF8(text) - advance), 0.5);
    }
    // An empty string is valid text and measures 0, unlike the null text further below, which
    // measures -1.
    EXPECT_EQ(c->getStringWidth(""), 0);
    c->forget();
}

TEST(DrawText, StylesChangeTheFace)
{
    const char* text = "Ayoub-Zar";
    COffscreenContext* plain = textCanvas(140, 40, 16);
    COffscreenContext* bold = textCanvas(140, 40, 16, kBoldFace);
    COffscreenContext* italic = textCanvas(140, 40, 16, kItalicFace);
    COffscreenContext* boldItalic = textCanvas(140, 40, 16, kBoldFace | kItalicFace);
    // Only the bold face must be wider; the italic face is checked through its pixels instead.
    EXPECT_GT(bold->getStringWidth(text), plain->getStringWidth(text));
    for (COffscreenContext* c : {plain, bold, italic, boldItalic})
        c->drawStringUTF8(text, CPoint(4, 28));
    // The slant changes the pixels even if the italic advance were to match the plain one.
    EXPECT_FALSE(samePixels(*plain, *italic));
    EXPECT_EQ(italic->getFont()->getPlatformFont()->faceName(), "DejaVu Sans Oblique");
    EXPECT_EQ(boldItalic->getFont()->getPlatformFont()->faceName(), "DejaVu Sans Bold Oblique");
    for (COffscreenContext* c : {plain, bold, italic, boldItalic})
        c->forget();
}

TEST(DrawText, UnderlineAndFontColour)
{
    for (long style : {long(kNormalFace), long(kUnderlineFace)}) {
        SCOPED_TRACE(style ? "underlined" : "plain");
        COffscreenContext* c = textCanvas(80, 40, 30, style);
        c->setFontColor(kCyanCColor);
        c->drawStringUTF8("HH", CPoint(4, 28));
        const InkBox ink = findInk(*c, background);
        // The baseline is at 28, so plain glyphs end on row 27 and only the underline puts ink
        // below it.
        EXPECT_EQ(ink.bottom > 27, style == kUnderlineFace);
        bool fullInk = false;   // fully covered stem pixels show the font colour itself
        for (long y = 0; y < 40; ++y)
            for (long x = 0; x < 80; ++x) {
                const CColor p = pixelAt(*c, x, y);
                fullInk = fullInk || p == kCyanCColor;
                // Blending cyan with black adds no red, so antialiased edges may mix green and
                // blue but every pixel keeps red at 0.
                EXPECT_EQ(p.red, 0);
            }
        EXPECT_TRUE(fullInk);
        c->forget();
    }
}

TEST(DrawText, MeasuresMinusOneAndDrawsNothingWhenItCannot)
{
    struct Case {
        const char* label;
        const char* text;
        std::function<void(COffscreenContext&)> prepare;
    };
    // Each case is a different reason measuring fails; all three must give -1 and leave the canvas
    // empty.
    const Case cases[] = {
        {"null text", nullptr, [](COffscreenContext&) {}},
        {"malformed UTF-8", "Sa\xE9" "di", [](COffscreenContext&) {}},
        {"font without a name",
         "Saidi",
         [](COffscreenContext& c) {
             auto* nameless = new CFontDesc(nullptr, 12, 0);
             c.setFont(nameless);
             // The test drops its own reference right after handing the font to the context.
             nameless->forget();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        COffscreenContext* context = textCanvas(60, 30, 12);
        c.prepare(*context);
        EXPECT_EQ(context->getStringWidthUTF8(c.text), -1);
        context->drawString(c.text, CRect(0, 0, 60, 30), 0, kLeftText);
        context->drawStringUTF8(c.text, CPoint(2, 20));
        // Neither the rectangle form nor the point form may draw anything when the text cannot be
        // measured.
        EXPECT_EQ(findInk(*context, background).count, 0);
        context->forget();
    }
}

// Sides no surface can have: the context keeps its state and every call is harmless.
TEST(DrawText, ContextWithoutSurfaceNeverCrashes)
{
    // The sizes are too large, zero wide, negative and 32768 wide, and each leaves the context
    // without a surface.
    for (const CPoint size : {CPoint(40000, 40000), CPoint(0, 10), CPoint(-3, -3), CPoint(32768, 1)}) {
        SCOPED_TRACE(testing::Message() << size.h << " x " << size.v);
        auto* empty = new COffscreenContext(nullptr, size.h, size.v, kWhiteCColor);
        EXPECT_EQ(empty->getSurface(), nullptr);
        EXPECT_TRUE(empty->getCGImage().isNull());
        EXPECT_EQ(empty->beginCGContext(true), nullptr);
        empty->releaseCGContext(nullptr);
        EXPECT_EQ(empty->getStringWidth("Maksum"), -1);
        empty->drawString("Maksum", CRect(0, 0, 100, 20));
        empty->drawStringUTF8("Maksum", CPoint(0, 10));
        const CPoint points[4] = {CPoint(0, 0), CPoint(5, 5), CPoint(9, 0), CPoint(0, 9)};
        empty->drawLines(points, 2);
        empty->drawPolygon(points, 4, kDrawFilledAndStroked, true);
        empty->drawEllipse(CRect(0, 0, 10, 20), kDrawFilled);
        empty->drawArc(CRect(0, 0, 10, 10), 0, 270);
        empty->drawPoint(CPoint(1, 1), kRedCColor);
        empty->lineTo(CPoint(3, 4));
        // Pen and fill state still update when there is no surface.
        EXPECT_EQ(empty->getPenLocation(), CPoint(3, 4));
        empty->setFillColor(kRedCColor);
        EXPECT_EQ(empty->getFillColor(), kRedCColor);

        auto* real = new COffscreenContext(nullptr, 8, 8, kBlackCColor);
        // Copying in either direction changes nothing, so the real canvas stays entirely black.
        empty->copyFrom(real, CRect(0, 0, 8, 8));
        real->copyFrom(empty, CRect(0, 0, 8, 8));
        EXPECT_EQ(findInk(*real, kBlackCColor).count, 0);
        real->forget();
        empty->forget();
    }
}

// A small drawing written as a PNG for a person to look at.
TEST(DrawText, WritesAPngOfASmallDrawing)
{
    auto* c = new COffscreenContext(nullptr, 160, 100, CColor{30, 30, 40, 255});
    c->setDrawMode(kAntialias);
    c->setFrameColor(kWhiteCColor);
    c->drawRect(CRect(4, 4, 156, 96), kDrawStroked);
    c->setFillColor(CColor{200, 60, 40, 255});
    c->setFrameColor(kYellowCColor);
    c->setLineWidth(2);
    c->drawEllipse(CRect(12, 12, 52, 52), kDrawFilledAndStroked);
    c->setFrameColor(kCyanCColor);
    c->setLineWidth(3);
    c->drawArc(CRect(62, 12, 102, 52), 0, 90, kDrawStroked);
    c->setLineStyle(kLineOnOffDash);
    c->setLineWidth(2);
    c->setFrameColor(kGreenCColor);
    c->moveTo(CPoint(112, 14));
    c->lineTo(CPoint(150, 50));
    c->setLineStyle(kLineSolid);
    c->setFont(kNormalFont, 14, kBoldFace | kUnderlineFace);
    c->setFontColor(kWhiteCColor);
    c->drawStringUTF8("Maksum 4/4", CRect(8, 60, 152, 90), kCenterText);
    const std::string path = std::string(RDX_TEST_OUTPUT_DIR) + "/small-drawing.png";
    // Removing any earlier file makes the size check below judge only this run's output.
    std::remove(path.c_str());
    ASSERT_TRUE(c->getSurface()->writePng(path));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_TRUE(f);
    std::fseek(f, 0, SEEK_END);
    // More than 200 bytes is taken as a sign that image data was encoded.
    EXPECT_GT(std::ftell(f), 200);
    std::fclose(f);
    c->forget();
}
