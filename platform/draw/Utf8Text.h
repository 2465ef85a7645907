#pragma once

#include <cstddef>
#include <string>

namespace platform {
namespace draw {

// True when text is non-null, NUL-terminated, well-formed UTF-8: no stray continuation bytes,
// no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(const char* text);

// text with each byte that starts no well-formed sequence replaced by U+FFFD.
std::string replaceMalformedUtf8(const std::string& text);

// The length of the longest prefix of text (NUL-terminated; 0 for null) of at most maxBytes
// that ends between two characters: a cut never splits a well-formed sequence. A malformed byte
// counts as a character of its own.
std::size_t utf8PrefixLength(const char* text, std::size_t maxBytes);

} // namespace draw
} // namespace platform
