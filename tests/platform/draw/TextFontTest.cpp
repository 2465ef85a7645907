#include "TextFont.h"

#include <gtest/gtest.h>

using platform::draw::TextFont;

TEST(TextFont, ResolvesNamesToInstalledFaces)
{
    struct Case {
        const char* name;
        bool bold;
        bool italic;
        const char* face;
    };
    const Case cases[] = {
        {"DejaVu Sans", false, false, "DejaVu Sans"},
        {"DejaVu Sans", true, false, "DejaVu Sans Bold"},
        {"DejaVu Sans", false, true, "DejaVu Sans Oblique"},
        {"DejaVu Sans", true, true, "DejaVu Sans Bold Oblique"},
        {"DejaVu Serif", false, true, "DejaVu Serif Italic"},
        {"dejavu serif", true, false, "DejaVu Serif Bold"},
        // full face names, with traits added on top of the face's own
        {"DejaVu Sans Bold", false, false, "DejaVu Sans Bold"},
        {"DejaVu Sans Bold", false, true, "DejaVu Sans Bold Oblique"},
        {"DejaVu Sans Condensed", true, false, "DejaVu Sans Condensed Bold"},
        {"DejaVu Sans Mono Oblique", false, false, "DejaVu Sans Mono Oblique"},
        // a trailing style word that is not part of any face's name
        {"DejaVu Serif Oblique", false, false, "DejaVu Serif Italic"},
        {"DejaVu Serif Bold Oblique", false, false, "DejaVu Serif Bold Italic"},
        // a family without the trait keeps its plain face
        {"DejaVu Sans Light", true, false, "DejaVu Sans ExtraLight"},
        // unknown names fall back to sans, keeping their style
        {"Helvetica", false, false, "DejaVu Sans"},
        {"Lucida Grande", false, true, "DejaVu Sans Oblique"},
        {"Helvetica Bold", false, false, "DejaVu Sans Bold"},
        {"", false, false, "DejaVu Sans"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.name << "\" bold " << c.bold << " italic " << c.italic);
        const auto font = TextFont::create(c.name, 12, c.bold, c.italic);
        ASSERT_TRUE(font);
        EXPECT_EQ(font->faceName(), c.face);
    }
}

TEST(TextFont, TheMacsStandardFacesAreFoundEvenWhereOnlyOwnNamesCount)
{
    // A build that takes no fallback (fonts by their own names only) still finds the two faces
    // every Mac has, as the sans-serif face, here where no configuration aliases them.
    struct Case {
        const char* name;
        bool bold;
        const char* face;   // null: no font
    };
    const Case cases[] = {
        {"Helvetica", false, "DejaVu Sans"},
        {"lucida grande", false, "DejaVu Sans"},
        {"Helvetica", true, "DejaVu Sans Bold"},
        {"Helvetica Bold", false, "DejaVu Sans Bold"},
        {"Quirky Nonexistent Face", false, nullptr},
        {"Helvetica Neue", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto font = TextFont::create(c.name, 12, c.bold, false, false);
        if (!c.face) {
            EXPECT_FALSE(font);
            continue;
        }
        ASSERT_TRUE(font);
        EXPECT_EQ(font->faceName(), c.face);
    }
}

TEST(TextFont, GenericNamesAreTheConfigurationsFamiliesAndNoFallback)
{
    // The generic families name the faces the font configuration gives them: a real match, so a
    // build without fallback finds them, and a monospace face for "monospace".
    struct Case {
        const char* name;
        bool bold;
        const char* face;
    };
    const Case cases[] = {
        {"sans-serif", false, "DejaVu Sans"},
        {"Sans-Serif", true, "DejaVu Sans Bold"},
        {"serif", false, "DejaVu Serif"},
        {"monospace", false, "DejaVu Sans Mono"},
        {"monospace", true, "DejaVu Sans Mono Bold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto font = TextFont::create(c.name, 12, c.bold, false, false);
        ASSERT_TRUE(font);
        EXPECT_EQ(font->faceName(), c.face);
    }
    const auto mono = TextFont::create("monospace", 12, false, false, false);
    ASSERT_TRUE(mono);
    EXPECT_DOUBLE_EQ(mono->textWidth("iiii"), mono->textWidth("MMMM"));
}

TEST(TextFont, WidthsAreUnhintedAdvances)
{
    const auto small = TextFont::create("DejaVu Sans", 12, false, false);
    const auto large = TextFont::create("DejaVu Sans", 24, false, false);
    ASSERT_TRUE(small && large);
    const double one = small->textWidth("i");
    ASSERT_GT(one, 0);
    // Glyph after glyph, no rounding per glyph: widths add up and scale with the size.
    EXPECT_DOUBLE_EQ(small->textWidth("iiiiiii"), 7 * one);
    EXPECT_NEAR(large->textWidth("Saidi 10/8"), 2 * small->textWidth("Saidi 10/8"), 1e-9);
    EXPECT_EQ(small->textWidth(""), 0);
}

TEST(TextFont, BoldIsWiderAndMalformedTextMeasuresMinusOne)
{
    const auto plain = TextFont::create("DejaVu Sans", 14, false, false);
    const auto bold = TextFont::create("DejaVu Sans", 14, true, false);
    ASSERT_TRUE(plain && bold);
    EXPECT_GT(bold->textWidth("Chiftetelli"), plain->textWidth("Chiftetelli"));
    EXPECT_EQ(plain->textWidth(nullptr), -1);
    EXPECT_EQ(plain->textWidth("a\xC3("), -1);
}

TEST(TextFont, VerticalMetricsComeFromTheFaceAndScaleWithTheSize)
{
    const auto small = TextFont::create("DejaVu Sans", 12, false, false);
    const auto large = TextFont::create("DejaVu Sans", 24, false, false);
    ASSERT_TRUE(small && large);
    EXPECT_GT(small->ascent(), small->descent());
    EXPECT_GT(small->descent(), 0);
    EXPECT_GE(small->lineSpacing(), small->ascent() + small->descent());
    EXPECT_GE(small->maxAdvance(), small->textWidth("M"));
    EXPECT_NEAR(large->ascent(), 2 * small->ascent(), 1e-9);
    EXPECT_NEAR(large->descent(), 2 * small->descent(), 1e-9);
    EXPECT_NEAR(large->lineSpacing(), 2 * small->lineSpacing(), 1e-9);
}

TEST(TextFont, NonPositiveSizeTakesTwelveAndUnderlineComesFromTheFace)
{
    const auto twelve = TextFont::create("DejaVu Sans", 12, false, false);
    const auto zero = TextFont::create("DejaVu Sans", 0, false, false);
    ASSERT_TRUE(twelve && zero);
    EXPECT_EQ(zero->size(), 12);
    EXPECT_DOUBLE_EQ(zero->textWidth("Samai"), twelve->textWidth("Samai"));
    // Below the baseline, thinner than a tenth of the size.
    EXPECT_GT(twelve->underlinePosition(), 0);
    EXPECT_LT(twelve->underlinePosition(), 12 * 0.3);
    EXPECT_GT(twelve->underlineThickness(), 0);
    EXPECT_LT(twelve->underlineThickness(), 12 * 0.1);
}
