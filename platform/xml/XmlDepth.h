#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// How deeply the elements of an XML text may nest, at most, for both XML readers we use:
// TinyXML (the kit description) and libplist (property lists). Both parse each level by
// recursion or free it so, and a deep enough file exhausts the stack: their callers check this
// first. Any thread; one pass, no recursion, no allocation.
//
// The answer is an upper bound of either reader's nesting for every input. Comments and CDATA
// sections (which end at fixed strings) are passed over; start tags, end tags, processing
// instructions and declarations are followed as long as both readers must end them at the same
// '>', that is while they hold no '<' and no single quote, an even number of double quotes, a
// processing instruction ends with "?>" and a declaration holds no '['. From the first construct
// where the two could part (TinyXML honours single quotes and ends "<?pi" at its first '>',
// libplist does neither; libplist skips a DOCTYPE's internal subset; TinyXML reads a UTF-8 lead
// byte together with the bytes after it, '<' included) every later '<' that may open an element
// counts one level more and nothing closes one: each '<' opens at most one element in either
// reader. Well-formed XML never gets there.
std::size_t xmlElementDepth(std::string_view text) noexcept;

// The same pass, telling also whether the text ends inside a tag, comment or section, or with
// elements still open: a file cut short, where a parser's own error would say less.
struct XmlNesting {
    std::size_t deepest = 0;
    bool cutShort = false;
};
XmlNesting xmlNesting(std::string_view text) noexcept;

} // namespace platform
