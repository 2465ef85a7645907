/*
 * Checks the rectangle, colour and global helpers of the GUI toolkit. CRect is treated as
 * half-open: it contains its left and top edges but not its right and bottom ones. bound and unite
 * change the rectangle in place, and the corner setters move only the edges they name. The last
 * test confirms that the named colours and constants hold their expected values and that the
 * global view, bitmap and context counters read zero.
 */
#include "CRect.h"
#include "BundleLink.h"
#include "ToolkitGlobals.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

using namespace GUI;

TEST(CRect, PointInsideExcludesRightAndBottomEdges)
{
    // Arguments are left, top, right and bottom. The cases are the top-left corner, the last pixel
    // inside (29, 39), a point on each excluded edge, and a point just outside the left and top
    // edges.
    const CRect r(10, 20, 30, 40);
    struct Case {
        CPoint p;
        bool inside;
    };
    const Case cases[] = {{{10, 20}, true}, {{29, 39}, true}, {{30, 25}, false}, {{15, 40}, false},
                          {{9, 25}, false}, {{15, 19}, false}};
    for (const auto& c : cases) {
        // Labels any failing expectation with the point being tested.
        SCOPED_TRACE(testing::Message() << c.p.h << ", " << c.p.v);
        EXPECT_EQ(r.pointInside(c.p), c.inside);
    }
}

TEST(CRect, EmptinessBoundAndUnite)
{
    struct Case {
        const char* label;
        CRect a;
        CRect b;
        CRect bound;
        CRect unite;
    };
    // bound is the intersection. For disjoint rectangles it collapses to zero width or height
    // instead of inverting: side by side, left is max(0, 20) = 20 and right is min(10, 30) = 10,
    // which is raised to 20.
    const Case cases[] = {
        {"overlapping", {0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}, {0, 0, 20, 20}},
        {"disjoint side by side", {0, 0, 10, 10}, {20, 0, 30, 10}, {20, 0, 20, 10}, {0, 0, 30, 10}},
        {"disjoint one above", {0, 0, 10, 10}, {0, 20, 10, 30}, {0, 20, 10, 20}, {0, 0, 10, 30}},
        {"contained", {0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}, {0, 0, 10, 10}},
        // unite takes an empty rectangle's coordinates all the same
        {"with an empty one", {0, 0, 10, 10}, {40, 40, 40, 40}, {40, 40, 40, 40}, {0, 0, 40, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each operation works on its own copy because bound and unite modify the rectangle they
        // are called on.
        CRect b = c.a;
        EXPECT_EQ(b.bound(c.b), c.bound);
        // Confirms that bound never leaves right below left or bottom above top.
        EXPECT_GE(b.right, b.left);
        EXPECT_GE(b.bottom, b.top);
        CRect u = c.a;
        EXPECT_EQ(u.unite(c.b), c.unite);
    }
    // Zero width is empty, and so is a bottom above the top (4 < 5). A 1 x 1 rectangle is not
    // empty.
    EXPECT_TRUE(CRect(5, 0, 5, 10).isEmpty());
    EXPECT_TRUE(CRect(0, 5, 10, 4).isEmpty());
    EXPECT_FALSE(CRect(0, 0, 1, 1).isEmpty());
}

TEST(CRect, CornersAndSize)
{
    CRect r(10, 20, 30, 60);
    EXPECT_EQ(r.getTopLeft(), CPoint(10, 20));
    EXPECT_EQ(r.getTopRight(), CPoint(30, 20));
    EXPECT_EQ(r.getBottomLeft(), CPoint(10, 60));
    EXPECT_EQ(r.getBottomRight(), CPoint(30, 60));
    // getSize returns width and height as a point: 30 - 10 = 20 and 60 - 20 = 40.
    EXPECT_EQ(r.getSize(), CPoint(20, 40));
    // Changes only top and right; left 10 and bottom 60 stay.
    r.setTopRight(CPoint(35, 25));
    EXPECT_EQ(r, CRect(10, 25, 35, 60));
    r.setBottomLeft(CPoint(0, 70));
    EXPECT_EQ(r, CRect(0, 25, 35, 70));
    r.setTopLeft(CPoint(5, 5));
    r.setBottomRight(CPoint(6, 7));
    EXPECT_EQ(r, CRect(5, 5, 6, 7));
    // Keeps the top-left corner and sets right = 5 + 100 and bottom = 5 + 55 - 5 = 55.
    r.setSize(CPoint(100, 50));
    EXPECT_EQ(r, CRect(5, 5, 105, 55));
}

TEST(CColor, TravelsAsOneWordWithRedLowest)
{
    // Fields are red, green, blue and alpha in that order. On a little-endian host the word read
    // back has red in the lowest byte and alpha in the highest.
    const CColor c{0x11, 0x22, 0x33, 0x44};
    std::uint32_t word = 0;
    std::memcpy(&word, &c, sizeof word);
    EXPECT_EQ(word, 0x44332211u);
}

TEST(ToolkitGlobals, NamedColoursAndConstants)
{
    struct Case {
        const char* name;
        CColor actual;
        CColor expected;
    };
    // Transparent is white with zero alpha, and grey uses 127 per channel.
    const Case cases[] = {
        {"transparent", kTransparentCColor, {255, 255, 255, 0}}, {"black", kBlackCColor, {0, 0, 0, 255}},
        {"white", kWhiteCColor, {255, 255, 255, 255}},           {"grey", kGreyCColor, {127, 127, 127, 255}},
        {"red", kRedCColor, {255, 0, 0, 255}},                   {"green", kGreenCColor, {0, 255, 0, 255}},
        {"blue", kBlueCColor, {0, 0, 255, 255}},                 {"yellow", kYellowCColor, {255, 255, 0, 255}},
        {"magenta", kMagentaCColor, {255, 0, 255, 255}},         {"cyan", kCyanCColor, {0, 255, 255, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.actual == c.expected);
    }
    EXPECT_STREQ(kDegreeSymbol, "\xC2\xB0");
    EXPECT_EQ(kCViewAttributeReferencePointer, 0x63767270u);   // 'c' 'v' 'r' 'p'
    EXPECT_EQ(kCViewTooltipAttribute, 0x63767474u);            // 'c' 'v' 't' 't'
    EXPECT_STREQ(kMsgCheckIfViewContainer, "kMsgCheckIfViewContainer");
    EXPECT_STREQ(kMsgNewFocusView, "kMsgNewFocusView");
    EXPECT_STREQ(kMsgOldFocusView, "kMsgOldFocusView");
    // Unlike the other messages, this string is not the constant's own name.
    EXPECT_STREQ(kMsgLooseFocus, "LooseFocus");
    // Where the library's file lies in no bundle folder the reference stays null; which one it
    // finds depends on where the test program is built, so name "no bundle" explicitly.
    GUI::overrideBundleFolder("");
    EXPECT_EQ(getBundleRef(), nullptr);
    // All four globals must be empty or zero at this point, so whatever views, bitmaps and
    // contexts the earlier tests created have been released by now.
    EXPECT_TRUE(gViewList.empty());
    EXPECT_EQ(gNbCView, 0);
    EXPECT_EQ(gNbCBitmap, 0);
    EXPECT_EQ(gNbDC, 0);
}
