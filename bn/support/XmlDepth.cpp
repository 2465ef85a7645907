/*
 * Scans an XML text once for each '<'. Comments, CDATA sections, processing instructions and
 * declarations are skipped up to their terminators. An end tag lowers the depth, and a start tag
 * not ending in "/>" raises it. The deepest level reached comes back together with whether the
 * text ended inside a construct or with elements still open; xmlElementDepth keeps only the depth.
 */
#include "XmlDepth.h"

#include <algorithm>

namespace bn {

namespace {

bool startsWith(std::string_view text, std::size_t at, const char* prefix) noexcept
{
    return text.compare(at, std::char_traits<char>::length(prefix), prefix) == 0;
}

// The position just past `terminator` from `from` on; the end of the text, with `cut` set, when
// the text ends first.
std::size_t pastTerminator(std::string_view text, std::size_t from, const char* terminator, bool& cut) noexcept
{
    const std::size_t at = text.find(terminator, from);
    // cut only ever turns true here, so one unterminated construct marks the whole text as cut
    // short.
    cut |= at == std::string_view::npos;
    return at == std::string_view::npos ? text.size() : at + std::char_traits<char>::length(terminator);
}

} // namespace

XmlNesting xmlNesting(std::string_view text) noexcept
{
    XmlNesting nesting;
    std::size_t depth = 0;
    bool cut = false;
    std::size_t at = 0;
    while ((at = text.find('<', at)) != std::string_view::npos) {
        if (startsWith(text, at, "<!--")) {
            at = pastTerminator(text, at + 4, "-->", cut);
        } else if (startsWith(text, at, "<![CDATA[")) {
            at = pastTerminator(text, at + 9, "]]>", cut);
        } else if (startsWith(text, at, "<?")) {
            at = pastTerminator(text, at + 2, "?>", cut);
        } else if (startsWith(text, at, "<!")) {
            at = pastTerminator(text, at + 2, ">", cut);
        } else if (startsWith(text, at, "</")) {
            // An end tag with nothing open leaves depth at zero instead of wrapping the unsigned
            // count.
            depth -= depth > 0 ? 1 : 0;
            at = pastTerminator(text, at + 2, ">", cut);
        } else {
            // A start tag: its '>' is the first one outside quotes.
            char quote = 0;
            std::size_t end = at + 1;
            for (; end < text.size(); ++end) {
                const char c = text[end];
                if (quote != 0) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            // Counted before the self-closing check: "<a><b/></a>" gives deepest 2, though b opens
            // nothing and depth goes 1, 1, 0.
            nesting.deepest = std::max(nesting.deepest, depth + 1);
            cut |= end >= text.size();
            // When the text ends inside the tag, the character before end is not taken as a
            // closing '/', and the unfinished tag counts as open.
            if (end >= text.size() || text[end - 1] != '/')
                ++depth;
            at = end;
        }
    }
    nesting.cutShort = cut || depth > 0;
    return nesting;
}

std::size_t xmlElementDepth(std::string_view text) noexcept
{
    return xmlNesting(text).deepest;
}

} // namespace bn
