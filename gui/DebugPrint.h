#pragma once

namespace GUI {

// The toolkit's debug output: printf-style, written to standard error as formatted, with no
// newline added. Messages longer than debugPrintCapacity - 1 bytes are cut at their end. Keeps no
// state; any thread.
constexpr int debugPrintCapacity = 512;
void DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace GUI
