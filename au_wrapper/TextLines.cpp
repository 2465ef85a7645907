/*
 * Splits a byte buffer into lines and hands each one to visit. After each line, its CR, LF or CR
 * LF ending is consumed as a single break.
 */
#include "TextLines.h"

#include <algorithm>
#include <cstring>

void forEachTextLine(const char* text, std::size_t size, std::size_t maxLength, const std::function<bool(const std::string&)>& visit)
{
    std::size_t position = 0;
    while (position < size) {
        std::size_t end = position;
        while (end < size && text[end] != '\r' && text[end] != '\n')
            ++end;
        std::string line(text + position, std::min(end - position, maxLength));
        // Cuts the string at its first zero byte.
        line.resize(std::strlen(line.c_str()));
        if (!visit(line))
            return;
        position = end;
        // A CR followed by an LF counts as one ending, so "a\r\n\nb" yields "a", "" and "b".
        if (position < size && text[position] == '\r') {
            ++position;
            if (position < size && text[position] == '\n')
                ++position;
        } else if (position < size && text[position] == '\n') {
            ++position;
        }
    }
}
