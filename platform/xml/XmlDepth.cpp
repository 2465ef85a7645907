#include "XmlDepth.h"

#include <algorithm>

namespace platform {

namespace {

bool startsWith(std::string_view text, std::size_t at, std::string_view prefix) noexcept
{
    return text.compare(at, prefix.size(), prefix) == 0;
}

// The position just past `terminator` from `from` on; the end of the text, with `cut` set, when
// the text ends first.
std::size_t pastTerminator(std::string_view text, std::size_t from, std::string_view terminator, bool& cut) noexcept
{
    const std::size_t at = text.find(terminator, from);
    cut |= at == std::string_view::npos;
    return at == std::string_view::npos ? text.size() : at + terminator.size();
}

// Where TinyXML, reading UTF-8, first takes a byte that is not a continuation byte into a
// character: a lead byte (0xC2 to 0xF4) counts the one to three bytes after it as its own, and a
// '<' or a quote among them is then no markup to it, while libplist and this scan read bytes.
// The end of the text when there is no such place.
std::size_t firstSwallowedByte(std::string_view text) noexcept
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0xC2 || byte > 0xF4)
            continue;
        const std::size_t length = byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        for (std::size_t k = 1; k < length; ++k) {
            if (i + k >= text.size() || static_cast<unsigned char>(text[i + k]) < 0x80)
                return i;
        }
        i += length - 1;
    }
    return text.size();
}

// Whether both readers end the construct `markup` (from its '<' to the first '>' after it) at
// that '>': libplist ends tags, declarations and processing instructions at the first '>' (or
// "?>") outside double quotes, TinyXML at the first '>' outside single or double quotes in a
// start tag, at the first '>' in anything else. A '<' inside makes one of them fail or read on.
bool endsAlike(std::string_view markup) noexcept
{
    if (markup.find('<', 1) != std::string_view::npos || markup.find('\'') != std::string_view::npos)
        return false;
    if (std::count(markup.begin(), markup.end(), '"') % 2 != 0)
        return false;
    if (startsWith(markup, 0, "<?"))
        return markup.size() >= 4 && markup[markup.size() - 2] == '?';
    if (startsWith(markup, 0, "<!"))
        return markup.find('[') == std::string_view::npos;
    return true;
}

// Whether a '<' may open an element in either reader: not an end tag, a comment, a section, a
// declaration or a processing instruction.
bool mayOpen(std::string_view text, std::size_t at) noexcept
{
    return at + 1 >= text.size() || (text[at + 1] != '/' && text[at + 1] != '!' && text[at + 1] != '?');
}

} // namespace

XmlNesting xmlNesting(std::string_view text) noexcept
{
    XmlNesting nesting;
    std::size_t depth = 0;
    bool cut = false;
    bool alike = true; // false from the first construct the two readers could read apart
    const std::size_t swallowed = firstSwallowedByte(text);
    auto open = [&] { nesting.deepest = std::max(nesting.deepest, ++depth); };
    std::size_t at = 0;
    while ((at = text.find('<', at)) != std::string_view::npos) {
        alike = alike && at < swallowed;
        if (!alike) {
            if (mayOpen(text, at))
                open();
            ++at;
        } else if (startsWith(text, at, "<!--")) {
            at = pastTerminator(text, at + 4, "-->", cut);
        } else if (startsWith(text, at, "<![CDATA[")) {
            at = pastTerminator(text, at + 9, "]]>", cut);
        } else {
            const std::size_t end = text.find('>', at + 1);
            if (end == std::string_view::npos) {
                // Cut short inside a tag: whatever it is, nothing follows it.
                cut = true;
                if (mayOpen(text, at))
                    open();
                break;
            }
            const std::string_view markup = text.substr(at, end + 1 - at);
            if (!endsAlike(markup) || end >= swallowed) {
                alike = false;
                continue; // this '<' again, counted the deep way
            }
            if (markup[1] == '/')
                depth -= depth > 0 ? 1 : 0;
            else if (mayOpen(text, at) && markup[markup.size() - 2] != '/')
                open();
            else if (mayOpen(text, at))
                nesting.deepest = std::max(nesting.deepest, depth + 1);
            at = end + 1;
        }
    }
    nesting.cutShort = cut || (alike && depth > 0);
    return nesting;
}

std::size_t xmlElementDepth(std::string_view text) noexcept
{
    return xmlNesting(text).deepest;
}

} // namespace platform
