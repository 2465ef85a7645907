/*
 * Covers font descriptions: their name, size and style, the platform font built from them on
 * demand and dropped when they change, equality and copying, and the table of standard fonts with
 * its cleanup. Tests call getPlatformFont to build the platform font and hasPlatformFont to see
 * whether one is held. A description is created with new and released with forget, as
 * reference-counted objects are.
 */
#include "CFontDesc.h"

#include "TextFont.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace GUI;

TEST(CFontDesc, PlatformFontIsDroppedOnlyWhenTheDescriptionChanges)
{
    struct Case {
        const char* label;
        std::function<void(CFontDesc&)> change;
        bool kept;
    };
    // Only setName with the same text keeps the platform font; setSize and setStyle drop it even
    // when the value is unchanged, and so do assignment and freePlatformFont.
    const Case cases[] = {
        {"same name", [](CFontDesc& f) { f.setName("DejaVu Serif"); }, true},
        {"other name", [](CFontDesc& f) { f.setName("DejaVu Sans"); }, false},
        {"same size", [](CFontDesc& f) { f.setSize(f.getSize()); }, false},
        {"same style", [](CFontDesc& f) { f.setStyle(f.getStyle()); }, false},
        {"assignment of an equal description", [](CFontDesc& f) { f = CFontDesc(f); }, false},
        {"freePlatformFont", [](CFontDesc& f) { f.freePlatformFont(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto* font = new CFontDesc("DejaVu Serif", 13, kBoldFace);
        // getPlatformFont builds the platform font first, so every case starts with one held.
        ASSERT_TRUE(font->getPlatformFont());
        c.change(*font);
        EXPECT_EQ(font->hasPlatformFont(), c.kept);
        font->forget();
    }
}

TEST(CFontDesc, PlatformFontFollowsNameSizeAndStyle)
{
    auto* font = new CFontDesc("DejaVu Serif", 13, kBoldFace);
    ASSERT_TRUE(font->getPlatformFont());
    EXPECT_EQ(font->getPlatformFont()->faceName(), "DejaVu Serif Bold");
    // Italic plus underline gives the Italic face alone, with no underline face.
    font->setStyle(kItalicFace | kUnderlineFace);   // underline is left to the drawing context
    ASSERT_TRUE(font->getPlatformFont());
    EXPECT_EQ(font->getPlatformFont()->faceName(), "DejaVu Serif Italic");
    font->setSize(26);
    EXPECT_EQ(font->getPlatformFont()->size(), 26);
    font->setStyle(kBoldFace | kItalicFace);
    EXPECT_EQ(font->getPlatformFont()->faceName(), "DejaVu Serif Bold Italic");
    font->forget();

    // Helvetica resolves to DejaVu Sans, whose bold italic face is Bold Oblique.
    auto* sans = new CFontDesc("Helvetica", 12, kBoldFace | kItalicFace);
    ASSERT_TRUE(sans->getPlatformFont());
    EXPECT_EQ(sans->getPlatformFont()->faceName(), "DejaVu Sans Bold Oblique");
    sans->forget();
}

TEST(CFontDesc, NullOrMalformedNameHasNoPlatformFont)
{
    // Both the null name and the malformed one give no platform font.
    for (const char* name : {static_cast<const char*>(nullptr), "Bad\xFFname"}) {
        SCOPED_TRACE(name ? "malformed" : "null");
        auto* font = new CFontDesc(name, 12, 0);
        EXPECT_EQ(font->getPlatformFont(), nullptr);
        font->forget();
    }
}

TEST(CFontDesc, EqualityIgnoresThePlatformFontAndNeedsBothNames)
{
    CFontDesc a("Helvetica", 12, kBoldFace);
    CFontDesc b("Helvetica", 12, kBoldFace);
    ASSERT_TRUE(a.getPlatformFont());
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == CFontDesc("Helvetica", 12, 0));
    EXPECT_FALSE(a == CFontDesc("Helvetica", 14, kBoldFace));
    EXPECT_FALSE(a == CFontDesc("Geneva", 12, kBoldFace));
    // Two descriptions without names are never equal, even with the same size and style.
    EXPECT_FALSE(CFontDesc(nullptr, 12, 0) == CFontDesc(nullptr, 12, 0));

    // The copy compares equal but holds no platform font and starts its own reference count at 1.
    const CFontDesc copy(a);
    EXPECT_TRUE(copy == a);
    EXPECT_FALSE(copy.hasPlatformFont());
    EXPECT_NE(copy.getName(), a.getName());   // a copy of the text, not the same buffer
    EXPECT_EQ(copy.getNbReference(), 1);
}

TEST(CFontDesc, StandardFontsInOrderAndCleanup)
{
    struct Case {
        CFontDesc* font;
        const char* name;
        long size;
    };
    // Each standard pointer must refer to its global object in this order, all plain style, with
    // one reference and a platform font that can be built.
    const Case cases[] = {{kSystemFont, "Lucida Grande", 12},  {kNormalFontVeryBig, "Helvetica", 18},
                          {kNormalFontBig, "Helvetica", 14},   {kNormalFont, "Helvetica", 12},
                          {kNormalFontSmall, "Helvetica", 11}, {kNormalFontSmaller, "Helvetica", 10},
                          {kNormalFontVerySmall, "Helvetica", 9}, {kSymbolFont, "Helvetica", 12}};
    const CFontDesc* objects[] = {&gSystemFont,       &gNormalFontVeryBig, &gNormalFontBig,       &gNormalFont,
                                  &gNormalFontSmall,  &gNormalFontSmaller, &gNormalFontVerySmall, &gSymbolFont};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << c.name << ' ' << c.size);
        EXPECT_EQ(c.font, objects[i]);
        EXPECT_STREQ(c.font->getName(), c.name);
        EXPECT_EQ(c.font->getSize(), c.size);
        EXPECT_EQ(c.font->getStyle(), 0);
        EXPECT_EQ(c.font->getNbReference(), 1);
        ASSERT_TRUE(c.font->getPlatformFont());
    }
    // cleanup drops the platform font of every standard font but leaves the descriptions
    // themselves in place.
    CFontDesc::cleanup();
    for (const auto& c : cases)
        EXPECT_FALSE(c.font->hasPlatformFont());
    ASSERT_TRUE(kSystemFont->getPlatformFont());   // made afresh on demand
    EXPECT_EQ(kSystemFont->getPlatformFont()->faceName(), "DejaVu Sans");
}
