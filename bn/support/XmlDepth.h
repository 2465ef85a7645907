#pragma once

#include <cstddef>
#include <string_view>

namespace bn {

// How deeply the elements of an XML text nest, at most. Comments, CDATA sections, processing
// instructions, declarations and quoted attribute values are passed over; anything else that
// opens with '<' counts as an element unless it is an end tag or closes itself, so for text that is
// not well-formed the answer errs on the deep side. TinyXML and libplist parse each level by
// recursion, so a deep enough file would exhaust the stack: their callers check this first. Any
// thread; one pass, no recursion.
std::size_t xmlElementDepth(std::string_view text) noexcept;

// The same pass, telling also whether the text ends inside a tag, comment or section, or with
// elements still open: a file cut short, where a parser's own error would say less.
struct XmlNesting {
    std::size_t deepest = 0;
    bool cutShort = false;
};
XmlNesting xmlNesting(std::string_view text) noexcept;

} // namespace bn
