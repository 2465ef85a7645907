#pragma once

#include <cstddef>
#include <string>

namespace bn {

// How deeply the elements of an XML text nest, at most. Comments, CDATA sections, processing
// instructions, declarations and quoted attribute values are passed over; anything else that
// opens with '<' counts as an element unless it is an end tag or closes itself, so for text that is
// not well-formed the answer errs on the deep side. TinyXML parses each level by recursion, so a
// deep enough file would exhaust the stack: the reader checks this first.
std::size_t xmlElementDepth(const std::string& text) noexcept;

} // namespace bn
