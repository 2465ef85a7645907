#include "XmlDepth.h"

#include "PlistLevels.h"

#include <tinyxml.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace platform {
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
        {"<a x=\"/\"><b></b></a>", 2, false},
        {"<a x=\"1\" y=\"2\"/><b/>", 1, false},
        {"<a>&lt;b&gt;&#60;c></a>", 1, false},
        {"<a><b><c>", 3, true},                    // unclosed: counted as it stands
        {"<a><!-- never closed <b><c>", 1, true},
        {"</a></a><b>", 1, true},                  // stray end tags never go below 0
        {"<1><2>", 2, true},                       // anything that opens with '<' counts
        {"<a><b></b></a", 2, true},
        {"<a></a><!-- cut", 1, true},
        // Where the readers could part, every later '<' that may open an element counts.
        {"<a x=\"<b>\" y='>'><c/></a>", 3, false},
        {"<a x=\"unterminated><b><c>", 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(xmlElementDepth(c.text), c.depth);
        EXPECT_EQ(xmlNesting(c.text).cutShort, c.cutShort);
    }
}

// Element levels of the tree TinyXML builds, read as the kit description is read (encoding
// found by TinyXML); what it built before an error counts too.
std::size_t tinyXmlDepth(const TiXmlNode* node)
{
    std::size_t deepest = 0;
    for (const TiXmlNode* child = node->FirstChild(); child != nullptr; child = child->NextSibling()) {
        if (child->ToElement() != nullptr)
            deepest = std::max(deepest, 1 + tinyXmlDepth(child));
    }
    return deepest;
}

std::size_t tinyXmlDepth(const std::string& text)
{
    TiXmlDocument document;
    document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    return tinyXmlDepth(&document);
}

// Levels of the tree libplist builds (the <plist> element makes none); 0 when it refuses.
std::size_t plistDepth(const std::string& text)
{
    plist_t root = nullptr;
    plist_from_xml(text.data(), std::uint32_t(text.size()), &root);
    if (root == nullptr)
        return 0;
    const std::size_t depth = testfiles::plistLevels(root);
    plist_free(root);
    return depth;
}

std::string repeated(const std::string& piece, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

// Constructs that the scan, TinyXML and libplist might read differently, each followed by 20
// nested arrays where a reader could miss them. The scan is never below what either reader built.
TEST(XmlDepth, IsAnUpperBoundOfTinyXmlAndLibplist)
{
    const std::string open20 = repeated("<array>", 20), close20 = repeated("</array>", 20);
    const std::string plist = "<plist version=\"1.0\">", plistEnd = "</plist>";
    const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST "
                               "1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";
    struct Case {
        const char* what;
        std::string text;
        std::size_t scan; // what the scan answers
    };
    const Case cases[] = {
        {"plain nesting", plist + open20 + close20 + plistEnd, 21},
        {"a list as libplist writes it", header + plist + "<dict><key>a</key>" + open20 + close20 + "</dict>" + plistEnd, 22},
        {"a '>' in single quotes", plist + "<array x='>" + open20 + close20 + "<string>'</string></array>" + plistEnd, 23},
        {"a '>' in double quotes", plist + "<array x=\">\">" + open20 + close20 + "</array>" + plistEnd, 22},
        {"tags in double quotes", plist + "<array x=\"" + open20 + "\">" + close20 + "</array>" + plistEnd, 22},
        {"a single quote in an end tag", plist + "<array><array></array x='>" + open20 + close20 + "<string>'</string></array>" + plistEnd, 24},
        {"a '<' in a start tag", plist + "<array <array>" + open20 + close20 + "</array>" + plistEnd, 23},
        {"'<?' before '>' ends a processing instruction", "<SetupData><?pi >" + open20 + "?>" + close20 + "</SetupData>", 21},
        {"'<?' with '>' in double quotes", plist + "<array><?pi x=\"?>\"?>" + open20 + close20 + "</array>" + plistEnd, 22},
        {"'<?xml' with '>' in its version", "<?xml version='>'?>" + plist + open20 + close20 + plistEnd, 21},
        {"'<?xml' in an element", plist + "<array><?xml version=\"1.0\"?>" + open20 + close20 + "</array>" + plistEnd, 22},
        {"a comment hides tags", plist + "<array><!-- <array><array> -->" + open20 + close20 + "</array>" + plistEnd, 22},
        {"a comment hides an end tag", plist + "<array><!-- </array> -->" + open20 + close20 + "</array>" + plistEnd, 22},
        {"CDATA hides tags", "<a><![CDATA[</a><b>]]>" + open20 + close20 + "</a>", 21},
        {"CDATA in a string", plist + "<array><string><![CDATA[</string></array>]]></string>" + open20 + close20 +
                                  "</array>" + plistEnd,
         22},
        {"a DOCTYPE's internal subset", plist + "<array><!DOCTYPE x [ > </array> ]>" + open20 + close20 + "</array>" + plistEnd,
         22},
        {"a DOCTYPE with quotes", "<!DOCTYPE a SYSTEM \"a>b\">" + plist + open20 + close20 + plistEnd, 21},
        {"entities", plist + "<array><string>&lt;/array&gt;&#60;/array></string>" + open20 + close20 + "</array>" + plistEnd,
         22},
        {"a UTF-8 lead byte before an end tag", "<?xml version=\"1.0\"?><a>" + repeated("\xC3</a><a>", 20) + "</a>", 21},
        {"unclosed tags", plist + open20, 21},
        {"an end tag never closed", plist + open20 + "</array", 21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t scan = xmlElementDepth(c.text);
        EXPECT_EQ(scan, c.scan);
        EXPECT_GE(scan, tinyXmlDepth(c.text));
        EXPECT_GE(scan, plistDepth(c.text));
    }
}

} // namespace
} // namespace platform
