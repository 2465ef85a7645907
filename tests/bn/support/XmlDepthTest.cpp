#include "XmlDepth.h"

#include <gtest/gtest.h>

namespace bn {
namespace {

TEST(XmlDepth, CountsElementLevelsAndSeesTextCutShort)
{
    struct Case {
        const char* text;
        std::size_t depth;
        bool cutShort; // ends inside markup or with elements open
    };
    const Case cases[] = {
        {"", 0, false},
        {"plain text", 0, false},
        {"<a/>", 1, false},
        {"<a><b/><c><d></d></c></a>", 3, false},
        {"<a></a><b><c/></b>", 2, false},
        {"<?xml version=\"1.0\"?><!DOCTYPE a><a></a>", 1, false},
        {"<a><!-- <b><c><d> --></a>", 1, false},
        {"<a><![CDATA[<b><c>]]></a>", 1, false},
        {"<a x=\"<b>\" y='>'><c/></a>", 2, false},
        {"<a x=\"/\"><b></b></a>", 2, false},
        {"<a><b><c>", 3, true},                    // unclosed: counted as it stands
        {"<a><!-- never closed <b><c>", 1, true},
        {"</a></a><b>", 1, true},                  // stray end tags never go below 0
        {"<a x=\"unterminated><b><c>", 1, true},
        {"<1><2>", 2, true},                       // anything that opens with '<' counts
        {"<a><b></b></a", 2, true},
        {"<a></a><!-- cut", 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(xmlElementDepth(c.text), c.depth);
        EXPECT_EQ(xmlNesting(c.text).cutShort, c.cutShort);
    }
}

} // namespace
} // namespace bn
