/*
 * Checks xmlElementDepth against a table of inputs and expected depths. Text, declarations,
 * doctype, comments, CDATA and quoted attribute values (even holding '<', '>' or '/') add no
 * levels. An unterminated construct swallows the rest, and stray end tags never push the count
 * below zero.
 */
#include "XmlDepth.h"

#include <gtest/gtest.h>

namespace bn {
namespace {

TEST(XmlDepth, CountsElementLevelsAndPassesOverTheRest)
{
    struct Case {
        const char* text;
        std::size_t depth;
    };
    // Depth is the deepest nesting reached, not the number of elements: in "<a></a><b><c/></b>", a
    // closes before b opens, so the peak is 2.
    const Case cases[] = {
        {"", 0},
        {"plain text", 0},
        {"<a/>", 1},
        {"<a><b/><c><d></d></c></a>", 3},
        {"<a></a><b><c/></b>", 2},
        {"<?xml version=\"1.0\"?><!DOCTYPE a><a></a>", 1},
        {"<a><!-- <b><c><d> --></a>", 1},
        {"<a><![CDATA[<b><c>]]></a>", 1},
        {"<a x=\"<b>\" y='>'><c/></a>", 2},
        {"<a x=\"/\"><b></b></a>", 2},
        {"<a><b><c>", 3},                    // unclosed: counted as it stands
        {"<a><!-- never closed <b><c>", 1},
        {"</a></a><b>", 1},                  // stray end tags never go below 0
        {"<a x=\"unterminated><b><c>", 1},
        {"<1><2>", 2},                       // anything that opens with '<' counts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(xmlElementDepth(c.text), c.depth);
    }
}

} // namespace
} // namespace bn
