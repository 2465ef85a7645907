/*
 * Scans the text once for '<', skips comments, CDATA, processing instructions and declarations to
 * their terminators, and tracks the current count of open elements and the highest count any start
 * tag reached.
 */
#include "XmlDepth.h"

#include <algorithm>

namespace bn {

namespace {

bool startsWith(const std::string& text, std::size_t at, const char* prefix) noexcept
{
    return text.compare(at, std::char_traits<char>::length(prefix), prefix) == 0;
}

// The position just past `terminator` from `from` on, or the end of the text.
std::size_t pastTerminator(const std::string& text, std::size_t from, const char* terminator) noexcept
{
    const std::size_t at = text.find(terminator, from);
    // An unterminated construct jumps to the end of the text, so the scan stops there.
    return at == std::string::npos ? text.size() : at + std::char_traits<char>::length(terminator);
}

} // namespace

std::size_t xmlElementDepth(const std::string& text) noexcept
{
    std::size_t depth = 0;
    std::size_t deepest = 0;
    std::size_t at = 0;
    while ((at = text.find('<', at)) != std::string::npos) {
        if (startsWith(text, at, "<!--")) {
            at = pastTerminator(text, at + 4, "-->");
        } else if (startsWith(text, at, "<![CDATA[")) {
            at = pastTerminator(text, at + 9, "]]>");
        } else if (startsWith(text, at, "<?")) {
            at = pastTerminator(text, at + 2, "?>");
        } else if (startsWith(text, at, "<!")) {
            at = pastTerminator(text, at + 2, ">");
        } else if (startsWith(text, at, "</")) {
            // A stray end tag at depth 0 leaves the count at 0 instead of wrapping the unsigned
            // value.
            depth -= depth > 0 ? 1 : 0;
            at = pastTerminator(text, at + 2, ">");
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
            // Counts the tag's own level even when it closes itself: "<a><b/></a>" reaches 2 at b
            // while depth stays at 1.
            deepest = std::max(deepest, depth + 1);
            // A start tag with no '>' counts as open.
            if (end >= text.size() || text[end - 1] != '/')
                ++depth;
            // Resumes at the '>' or the end of the text, so the next find starts past this tag.
            at = end;
        }
    }
    return deepest;
}

} // namespace bn
