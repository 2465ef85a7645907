#pragma once

#include <cstddef>
#include <functional>
#include <string>

// The lines of the wrapper's 8-bit text files: CR, LF or CR LF end a line; only the first
// maxLength characters of a longer line are given (the rest is skipped), and a zero byte ends a
// line early. visit returns false to stop.
void forEachTextLine(const char* text, std::size_t size, std::size_t maxLength, const std::function<bool(const std::string&)>& visit);
