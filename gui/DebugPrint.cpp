/*
 * Formats into a fixed stack buffer that cuts long messages; on a format error it prints nothing.
 */
#include "DebugPrint.h"

#include <cstdarg>
#include <cstdio>

namespace GUI {

void DebugPrint(const char* format, ...)
{
    char message[debugPrintCapacity];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (written >= 0)
        std::fputs(message, stderr);
}

} // namespace GUI
