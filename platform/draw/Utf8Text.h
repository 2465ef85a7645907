#pragma once

namespace platform {
namespace draw {

// True when text is non-null, NUL-terminated, well-formed UTF-8: no stray continuation bytes,
// no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(const char* text);

} // namespace draw
} // namespace platform
