/*
 * Tests a QuickDraw-style drawing layer through offscreen ports, reading pixels back as 0xRRGGBB
 * with QDPortPixel(port, x, y). Rect is {top, left, bottom, right}, with right and bottom
 * excluded, and Point is {v, h}. Most tests use a fixture that makes a fresh 40x30 port current
 * and disposes it afterwards, so drawing calls without a port argument go to it. The tests cover
 * pen lines, rectangles, clipping and origins, region bands, rectangle arithmetic, pattern tiles
 * (including ones from the current resource map), ovals, PNG output, text width and text drawing.
 */
#include "MacCore.h"
#include "PixPatTile.h"
#include "QuickDrawTest.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr uint32_t white = 0xFFFFFF;
constexpr uint32_t black = 0x000000;
const RGBColor red{0xFFFF, 0, 0};

// A fresh 40 x 30 offscreen port made current, disposed at the end.
class QuickDrawPort : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The port must be current, because calls such as PaintRect and MoveTo take no port.
        port = QDNewOffscreenPort(40, 30);
        ASSERT_NE(port, nullptr);
        SetPort(port);
    }
    void TearDown() override { QDDisposeOffscreenPort(port); }

    // The surface's painted pixels (any colour but white) as a set of (x, y) rows of text.
    std::vector<std::string> picture() const
    {
        std::vector<std::string> rows;
        for (int y = 0; y < 30; ++y) {
            std::string row;
            for (int x = 0; x < 40; ++x)
                row += QDPortPixel(port, int16_t(x), int16_t(y)) == white ? '.' : '#';
            rows.push_back(row);
        }
        return rows;
    }
    // Painted pixels inside {top, left, bottom, right} and none outside.
    void expectExactly(Rect r) const
    {
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                EXPECT_EQ(QDPortPixel(port, int16_t(x), int16_t(y)) != white, inside) << "x " << x << " y " << y;
            }
    }

    CGrafPtr port = nullptr;
};

TEST_F(QuickDrawPort, PenHangsBelowAndRightOfItsPosition)
{
    struct Case {
        const char* name;
        int16_t penW, penH;
        Point from, to;
        Rect painted;
    };
    // In vertical 1x1, v runs from 3 to 9 at h 5, and the one-pixel pen adds a row below, giving
    // bottom 10. A 3x2 pen from h 2 to 12 at v 4 paints down to 4 + 2 = 6 and right to 12 + 3 =
    // 15. A zero-width pen paints nothing, but the pen still moves.
    const Case cases[] = {
        {"vertical 1x1", 1, 1, {3, 5}, {9, 5}, {3, 5, 10, 6}},
        {"vertical upwards", 1, 1, {9, 5}, {3, 5}, {3, 5, 10, 6}},
        {"horizontal 1x1", 1, 1, {4, 2}, {4, 12}, {4, 2, 5, 13}},
        {"single point", 1, 1, {7, 7}, {7, 7}, {7, 7, 8, 8}},
        {"horizontal 3x2", 3, 2, {4, 2}, {4, 12}, {4, 2, 6, 15}},
        {"zero pen", 0, 1, {4, 2}, {4, 12}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Bottom 30 and right 40 cover the whole port.
        const Rect all{0, 0, 30, 40};
        RGBColor w{0xFFFF, 0xFFFF, 0xFFFF};
        // Erasing with a white back colour wipes the previous case's line.
        RGBBackColor(&w);
        EraseRect(&all);
        PenSize(c.penW, c.penH);
        MoveTo(c.from.h, c.from.v);
        LineTo(c.to.h, c.to.v);
        expectExactly(c.painted);
        Point pen;
        GetPen(&pen);
        EXPECT_EQ(pen.h, c.to.h);
        EXPECT_EQ(pen.v, c.to.v);
    }
}

TEST_F(QuickDrawPort, DiagonalLineTouchesBothEndsOnly)
{
    MoveTo(2, 2);
    LineTo(6, 4);
    const auto rows = picture();
    EXPECT_EQ(rows[2].find('#'), 2u);  // starts at (2, 2)
    EXPECT_EQ(rows[4].rfind('#'), 6u); // ends at (6, 4)
    for (int x = 0; x < 40; ++x) {
        int inColumn = 0;
        for (int y = 0; y < 30; ++y)
            inColumn += rows[size_t(y)][size_t(x)] == '#';
        // The line spans columns 2..6 over only 3 rows, so it steps along h and has exactly one
        // pixel per column.
        EXPECT_EQ(inColumn, x >= 2 && x <= 6 ? 1 : 0) << "column " << x; // one pixel per column
    }
}

TEST_F(QuickDrawPort, RectanglesCoverLeftToRightMinusOne)
{
    // This rectangle covers rows 3..7 and columns 4..9.
    const Rect r{3, 4, 8, 10};
    RGBForeColor(&red);
    PaintRect(&r);
    expectExactly(r);
    // QDPortPixel takes x before y, so this is the top-left corner pixel.
    EXPECT_EQ(QDPortPixel(port, 4, 3), 0xFF0000u);

    // A rectangle with top below bottom is empty and paints nothing.
    const Rect inverted{8, 10, 3, 4};
    const Rect all{0, 0, 30, 40};
    EraseRect(&all);
    PaintRect(&inverted);
    expectExactly({0, 0, 0, 0});

    // The fore colour is still red. The frame's outline lies on rows 3 and 7 and columns 4 and 9.
    FrameRect(&r);
    const auto rows = picture();
    EXPECT_EQ(rows[3].substr(0, 12), "....######..");
    EXPECT_EQ(rows[5].substr(0, 12), "....#....#..");
    EXPECT_EQ(rows[7].substr(0, 12), "....######..");
    EXPECT_EQ(rows[8].substr(0, 12), "............");
}

TEST_F(QuickDrawPort, ClipAndOriginMoveLocalCoordinates)
{
    const Rect clip{0, 0, 5, 5};
    ClipRect(&clip);
    // SetOrigin takes h then v. The clip's local bounds move by the origin, so they read as top
    // 20, left 10.
    SetOrigin(10, 20); // the clip stays on surface pixels 0..4
    RgnHandle r = NewRgn();
    GetClip(r);
    Rect bounds;
    const Rect expected{20, 10, 25, 15};
    GetRegionBounds(r, &bounds);
    EXPECT_TRUE(EqualRect(&bounds, &expected));
    DisposeRgn(r);

    const Rect big{18, 8, 40, 40}; // surface -2..30, -2..32, clipped to 0..4
    PaintRect(&big);
    expectExactly({0, 0, 5, 5});

    // Global = local - origin + global origin. For p with h 13 and v 22: h is 13 - 10 + 100 = 103,
    // and v is 22 - 20 + 200 = 202.
    QDSetPortGlobalOrigin(port, 100, 200);
    Point p{22, 13};
    LocalToGlobal(&p);
    EXPECT_EQ(p.h, 103);
    EXPECT_EQ(p.v, 202);
    GlobalToLocal(&p);
    EXPECT_EQ(p.h, 13);
    EXPECT_EQ(p.v, 22);

    Rect portBounds;
    GetPortBounds(port, &portBounds);
    // The port bounds are the 30x40 surface shifted by the origin.
    const Rect movedBounds{20, 10, 50, 50};
    EXPECT_TRUE(EqualRect(&portBounds, &movedBounds));

    // The invalid rectangle is stored in surface coordinates: subtracting origin 20,10 gives 0,0
    // 2x2.
    const Rect inval{20, 10, 22, 12};
    InvalWindowRect(GetWindowFromPort(port), &inval);
    ASSERT_EQ(QDCountInvalRects(GetWindowFromPort(port)), 1);
    Rect recorded;
    QDGetInvalRect(GetWindowFromPort(port), 0, &recorded);
    const Rect surfaceRect{0, 0, 2, 2};
    EXPECT_TRUE(EqualRect(&recorded, &surfaceRect));
    EXPECT_EQ(GetWindowPort(GetWindowFromPort(port)), port);
}

TEST(QuickDrawRegion, OperationsGiveRectanglesInBandOrder)
{
    RgnHandle a = NewRgn(), b = NewRgn(), c = NewRgn();
    const Rect ra{0, 0, 10, 10}, rb{5, 5, 15, 15};
    RectRgn(a, &ra);
    RectRgn(b, &rb);

    auto rects = [](RgnHandle r) {
        std::vector<std::vector<int>> out;
        for (int i = 0; i < CountRegionRects(r); ++i) {
            Rect x;
            GetRegionRect(r, i, &x);
            out.push_back({x.top, x.left, x.bottom, x.right});
        }
        return out;
    };
    using R = std::vector<std::vector<int>>;

    UnionRgn(a, b, c);
    // Regions come back as bands from top to bottom, each holding rectangles from left to right.
    // The union of the two squares has bands 0..5, 5..10 and 10..15, whose widths differ.
    EXPECT_EQ(rects(c), (R{{0, 0, 5, 10}, {5, 0, 10, 15}, {10, 5, 15, 15}}));
    DiffRgn(a, b, c);
    EXPECT_EQ(rects(c), (R{{0, 0, 5, 10}, {5, 0, 10, 5}}));
    SectRgn(a, b, c);
    EXPECT_EQ(rects(c), (R{{5, 5, 10, 10}}));
    // OffsetRgn takes dh, then dv: the intersection moves 2 right and 1 up.
    OffsetRgn(c, 2, -1);
    EXPECT_EQ(rects(c), (R{{4, 7, 9, 12}}));

    UnionRgn(a, b, c);
    // The inset shrinks the region's outline, 2 across and 1 down on each side, not each rectangle
    // on its own. The negative inset then restores the 0,0,15,15 bounds.
    InsetRgn(c, 2, 1);
    EXPECT_EQ(rects(c), (R{{1, 2, 6, 8}, {6, 2, 9, 13}, {9, 7, 14, 13}}));
    InsetRgn(c, -2, -1);
    Rect bounds;
    GetRegionBounds(c, &bounds);
    EXPECT_EQ((std::vector<int>{bounds.top, bounds.left, bounds.bottom, bounds.right}), (std::vector<int>{0, 0, 15, 15}));

    CopyRgn(a, c);
    EXPECT_EQ(rects(c), (R{{0, 0, 10, 10}}));
    UnionRgn(c, b, c); // the result may be an operand
    EXPECT_EQ(CountRegionRects(c), 3);

    const Rect inverted{10, 10, 0, 0};
    RectRgn(c, &inverted);
    // A rectangle with its corners swapped makes an empty region.
    EXPECT_TRUE(EmptyRgn(c));
    // RectInRgn counts a partial overlap.
    EXPECT_FALSE(RectInRgn(&rb, a) == 0);
    const Rect outside{20, 20, 30, 30};
    EXPECT_FALSE(RectInRgn(&outside, a));
    DisposeRgn(a);
    DisposeRgn(b);
    DisposeRgn(c);
}

TEST(QuickDrawRect, Arithmetic)
{
    Rect a{0, 0, 10, 10}, b{5, 5, 15, 15}, r;
    EXPECT_TRUE(SectRect(&a, &b, &r));
    EXPECT_EQ((std::vector<int>{r.top, r.left, r.bottom, r.right}), (std::vector<int>{5, 5, 10, 10}));
    const Rect far{20, 20, 30, 30};
    // With no overlap, SectRect answers false and leaves an empty result.
    EXPECT_FALSE(SectRect(&a, &far, &r));
    EXPECT_TRUE(EmptyRect(&r));
    UnionRect(&a, &far, &r);
    EXPECT_EQ((std::vector<int>{r.top, r.left, r.bottom, r.right}), (std::vector<int>{0, 0, 30, 30}));
    // Point is {v, h}. A point on the excluded right or bottom edge is outside.
    EXPECT_TRUE(PtInRect(Point{9, 9}, &a));
    EXPECT_FALSE(PtInRect(Point{10, 9}, &a));
    EXPECT_FALSE(PtInRect(Point{9, 10}, &a));
    // An inset of 6 on each side of a 10-wide rectangle leaves a negative width, which is empty.
    InsetRect(&a, 6, 1);
    EXPECT_TRUE(EmptyRect(&a));
}

TEST_F(QuickDrawPort, EraseTilesTheBackPatternFromTheSurfaceCorner)
{
    const uint32_t tile[4] = {0x102030, 0x405060, 0x708090, 0xA0B0C0};
    uint8_t bytes[64];
    const int32_t size = EncodePixPatTile(2, 2, tile, bytes, sizeof bytes);
    // 8 bytes plus 3 per pixel for the 4 pixels; a 1x1 tile below comes to 11.
    ASSERT_EQ(size, 8 + 12);
    PixPatHandle pattern = NewPixPatFromTile(bytes, size);
    ASSERT_NE(pattern, nullptr);
    BackPixPat(pattern);
    DisposePixPat(pattern); // the port keeps its own copy
    SetOrigin(-1, 0);       // local h -1 is surface column 0
    const Rect r{2, 2, 6, 7};
    EraseRect(&r);
    // The tile is anchored at the surface corner, not at the local origin. Surface column 3 (odd)
    // in row 2 (even) gives tile[1], and 4,3 gives tile[2]. Column 2 lies left of the erased
    // columns 3..7, so it stays white.
    EXPECT_EQ(QDPortPixel(port, 3, 2), 0x405060u); // column 3 is odd, row 2 even
    EXPECT_EQ(QDPortPixel(port, 4, 3), 0x708090u);
    EXPECT_EQ(QDPortPixel(port, 5, 5), 0xA0B0C0u);
    EXPECT_EQ(QDPortPixel(port, 2, 2), white);

    PixPatHandle saved = NewPixPat();
    // This copies the port's current back pattern so it can be restored after the plain pattern.
    GetPortBackPixPat(port, saved);
    Pattern plain;
    // With a plain back pattern, erasing uses the back colour.
    BackPat(GetQDGlobalsWhite(&plain));
    RGBBackColor(&red);
    EraseRect(&r);
    EXPECT_EQ(QDPortPixel(port, 4, 3), 0xFF0000u);
    BackPixPat(saved);
    EraseRect(&r);
    EXPECT_EQ(QDPortPixel(port, 4, 3), 0x708090u);
    DisposePixPat(saved);
}

TEST(QuickDrawPixPat, ReadFromTheCurrentResourceFile)
{
    const uint32_t rgb[2] = {0x123456, 0x654321};
    uint8_t bytes[16];
    const int32_t size = EncodePixPatTile(2, 1, rgb, bytes, sizeof bytes);
    const int16_t map = MacCoreNewResourceMap();
    const ResType ppat = (ResType('p') << 24) | (ResType('p') << 16) | (ResType('a') << 8) | ResType('t');
    ASSERT_TRUE(MacCoreAddResource(map, ppat, 1001, nullptr, bytes, size));
    // One byte short of a valid tile, so GetPixPat finds the resource but makes no pattern.
    ASSERT_TRUE(MacCoreAddResource(map, ppat, 1002, nullptr, bytes, size - 1));
    PixPatHandle found = GetPixPat(1001);
    EXPECT_NE(found, nullptr);
    EXPECT_EQ(GetPixPat(1002), nullptr); // malformed
    EXPECT_EQ(GetPixPat(1003), nullptr); // missing

    CGrafPtr port = QDNewOffscreenPort(4, 1);
    SetPort(port);
    BackPixPat(found);
    // The 2-pixel tile repeats across the 4 columns, so columns 2 and 3 repeat its two colours.
    const Rect all{0, 0, 1, 4};
    EraseRect(&all);
    EXPECT_EQ(QDPortPixel(port, 2, 0), 0x123456u);
    EXPECT_EQ(QDPortPixel(port, 3, 0), 0x654321u);
    QDDisposeOffscreenPort(port);
    DisposePixPat(found);
    CloseResFile(map);
}

TEST(QuickDrawPixPat, MalformedTilesGiveNoPattern)
{
    const uint32_t rgb[1] = {0};
    uint8_t good[16];
    ASSERT_EQ(EncodePixPatTile(1, 1, rgb, good, sizeof good), 11);
    // A width of 65, or a buffer one byte too small for 11 bytes, makes the encoder write nothing
    // and answer 0.
    EXPECT_EQ(EncodePixPatTile(65, 1, rgb, good, sizeof good), 0);
    EXPECT_EQ(EncodePixPatTile(1, 1, rgb, good, 10), 0);
    struct Case {
        const char* name;
        int32_t size;
        int at;
        uint8_t byte;
    };
    // Each case changes the length, or one header byte, of the valid 11-byte tile, and none may
    // give a pattern.
    const Case cases[] = {
        {"short", 10, 0, 'P'}, {"long", 12, 0, 'P'}, {"magic", 11, 3, '2'}, {"zero width", 11, 5, 0}, {"wide", 11, 4, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t bytes[16];
        std::copy(good, good + 16, bytes);
        bytes[c.at] = c.byte;
        PixPatHandle p = NewPixPatFromTile(bytes, c.size);
        EXPECT_EQ(p, nullptr);
        // Disposing a null pattern is accepted.
        DisposePixPat(p);
    }
    PixPatHandle p = NewPixPatFromTile(good, 11);
    EXPECT_NE(p, nullptr);
    DisposePixPat(p);
}

TEST_F(QuickDrawPort, OvalsStayInsideTheirRectangle)
{
    const Rect r{5, 5, 25, 35};
    RGBForeColor(&red);
    PaintOval(&r);
    // The rectangle spans x 5..34 and y 5..24, so 20,15 is its centre.
    EXPECT_EQ(QDPortPixel(port, 20, 15), 0xFF0000u); // centre
    EXPECT_EQ(QDPortPixel(port, 5, 5), white);       // corners stay clear
    EXPECT_EQ(QDPortPixel(port, 34, 24), white);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            if (x < 5 || x >= 35 || y < 5 || y >= 25) {
                EXPECT_EQ(QDPortPixel(port, int16_t(x), int16_t(y)), white);
            }
    const Rect all{0, 0, 30, 40};
    EraseRect(&all);
    RGBColor k{0, 0, 0};
    RGBForeColor(&k);
    FrameOval(&r);
    EXPECT_EQ(QDPortPixel(port, 20, 15), white); // hollow
    // The frame runs along the rectangle's top row at its centre column.
    EXPECT_EQ(QDPortPixel(port, 20, 5), black);  // top edge
}

TEST_F(QuickDrawPort, PngHoldsThePixels)
{
    const Rect r{3, 4, 8, 10};
    RGBForeColor(&red);
    PaintRect(&r);
    std::filesystem::create_directories(RDX_TEST_OUTPUT_DIR);
    const std::string path = std::string(RDX_TEST_OUTPUT_DIR) + "/quickdraw-port.png";
    // 0 means the PNG was written.
    ASSERT_EQ(QDWritePortPng(port, path.c_str()), 0);
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_image_surface_get_width(png), 40);
    ASSERT_EQ(cairo_image_surface_get_height(png), 30);
    const unsigned char* data = cairo_image_surface_get_data(png);
    const int stride = cairo_image_surface_get_stride(png);
    int differing = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            differing += (reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xFFFFFF) !=
                         QDPortPixel(port, int16_t(x), int16_t(y));
    EXPECT_EQ(differing, 0);
    cairo_surface_destroy(png);
}

// Widths are the face's unhinted advances: they scale with the size and add up glyph after
// glyph. Family 4 is the desktop's monospace face, every other family its sans-serif face.
TEST_F(QuickDrawPort, TextWidthsFollowFamilySizeAndFace)
{
    struct Case {
        int16_t family;
        bool monospace;
    };
    for (const Case& c : {Case{0, false}, Case{1, false}, Case{3, false}, Case{21, false}, Case{4, true}}) {
        SCOPED_TRACE(c.family);
        TextFont(c.family);
        TextFace(normal);
        TextSize(12);
        const int16_t narrow = TextWidth("iiiiiiii", 0, 8);
        const int16_t wide = TextWidth("MMMMMMMM", 0, 8);
        EXPECT_GT(narrow, 0);
        EXPECT_EQ(narrow == wide, c.monospace) << narrow << " " << wide;
        // first 2 and count 8 select the eight Ms in the middle.
        EXPECT_EQ(TextWidth("xxMMMMMMMMxx", 2, 8), wide);   // first and count pick the bytes
        TextSize(24);
        // The width is allowed to differ by 1 from rounding.
        EXPECT_NEAR(TextWidth("MMMMMMMM", 0, 8), 2 * wide, 1);
        TextSize(0);   // none: 12
        EXPECT_EQ(TextWidth("MMMMMMMM", 0, 8), wide);
        TextSize(12);
        TextFace(bold);   // wider, but for the monospace face's fixed cells
        if (c.monospace)
            EXPECT_EQ(TextWidth("MMMMMMMM", 0, 8), wide);
        else
            EXPECT_GT(TextWidth("MMMMMMMM", 0, 8), wide);
    }
    TextFont(3);
    TextFace(normal);
    // A count of 0, or null text, gives a width of 0.
    EXPECT_EQ(TextWidth("M", 0, 0), 0);
    EXPECT_EQ(TextWidth(nullptr, 0, 3), 0);
    FontInfo info;
    GetFontInfo(&info);
    EXPECT_GT(info.ascent, info.descent);
    EXPECT_GT(info.descent, 0);
    // The font is 12 point here, so ascent plus descent stays within 16 pixels.
    EXPECT_LE(info.ascent + info.descent, 16);
    EXPECT_GE(info.widMax, TextWidth("M", 0, 1));
}

// DrawText draws at the pen in the fore colour, inside the port's clip only, and moves the pen
// past the text by its width.
TEST_F(QuickDrawPort, DrawTextPaintsInTheForeColourInsideTheClipAndAdvancesThePen)
{
    TextFont(3);
    TextSize(12);
    RGBForeColor(&red);
    MoveTo(3, 20);
    const int16_t width = TextWidth("HHH", 0, 3);
    // first 1 and count 3 draw only "HHH", so the pen advances by the width of those three
    // letters.
    DrawText("xHHHx", 1, 3);
    Point pen;
    GetPen(&pen);
    EXPECT_EQ(pen.h, 3 + width);
    EXPECT_EQ(pen.v, 20);
    int inked = 0;
    for (int16_t y = 0; y < 30; ++y)
        for (int16_t x = 0; x < 40; ++x) {
            const uint32_t pixel = QDPortPixel(port, x, y);
            if (pixel == white)
                continue;
            ++inked;
            // Red over white: full red, green and blue faded alike.
            EXPECT_EQ(pixel >> 16, 0xFFu) << x << " " << y;
            EXPECT_EQ((pixel >> 8) & 0xFF, pixel & 0xFF) << x << " " << y;
            EXPECT_GE(x, 3);
            EXPECT_LE(x, 3 + width);
            // Ink stays within 4 rows below the pen's v of 20.
            EXPECT_LE(y, 20 + 4);
        }
    EXPECT_GT(inked, 10);

    // Clipped away: nothing drawn, and the pen still moves.
    const Rect all{0, 0, 30, 40};
    EraseRect(&all);
    const Rect clip{0, 0, 10, 40};
    ClipRect(&clip);
    MoveTo(3, 20);
    DrawText("HHH", 0, 3);
    GetPen(&pen);
    EXPECT_EQ(pen.h, 3 + width);
    expectExactly({0, 0, 0, 0});
}

TEST(QuickDrawPorts, CurrentPortIsProcessWide)
{
    // A zero width gives no port.
    EXPECT_EQ(QDNewOffscreenPort(0, 10), nullptr);
    CGrafPtr a = QDNewOffscreenPort(4, 4);
    SetPort(a);
    GrafPtr current = nullptr;
    GetPort(&current);
    EXPECT_EQ(current, a);
    QDDisposeOffscreenPort(a);
    GetPort(&current);
    // Disposing the current port leaves no port current.
    EXPECT_EQ(current, nullptr);
    const Rect r{0, 0, 2, 2};
    PaintRect(&r); // no port: nothing happens
}

} // namespace
