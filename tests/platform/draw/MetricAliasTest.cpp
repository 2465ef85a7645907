// Font names resolved through fontconfig's metric aliases, with DejaVu and Liberation installed.
#include "TextFont.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

[[maybe_unused]] const int metricFonts = setenv("FONTCONFIG_FILE", RDX_METRIC_FONTCONFIG, 1);

using platform::draw::TextFont;

TEST(MetricAliases, NamesOfMissingFontsReachTheirMetricEquivalents)
{
    struct Case {
        const char* name;
        bool bold;
        bool italic;
        const char* face;
    };
    const Case cases[] = {
        {"Courier New Italic", false, false, "Liberation Mono Italic"},  // the editor's font
        {"Courier New", false, true, "Liberation Mono Italic"},
        {"Courier New", true, false, "Liberation Mono Bold"},
        {"Arial", false, false, "Liberation Sans"},
        {"Times New Roman Bold", false, false, "Liberation Serif Bold"},
        {"DejaVu Sans Mono", false, false, "DejaVu Sans Mono"},  // installed names are taken as they are
        {"No Such Face", false, false, "DejaVu Sans"},           // no alias: the sans-serif family
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto font = TextFont::create(c.name, 12, c.bold, c.italic);
        ASSERT_TRUE(font);
        EXPECT_EQ(font->faceName(), c.face);
    }
}

TEST(MetricAliases, ARememberedMatchServesEverySize)
{
    const auto small = TextFont::create("Courier New Italic", 10, false, false);
    const auto large = TextFont::create("Courier New Italic", 20, false, false);
    ASSERT_TRUE(small && large);
    EXPECT_EQ(small->faceName(), large->faceName());
    // A monospace face: every glyph advances the same, in proportion to the size.
    EXPECT_DOUBLE_EQ(small->textWidth("iiii"), small->textWidth("MMMM"));
    EXPECT_NEAR(large->textWidth("MMMM"), 2 * small->textWidth("MMMM"), 1e-9);
}

} // namespace
