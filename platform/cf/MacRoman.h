#pragma once

#include <cstdint>

// The Mac OS Roman 8-bit encoding after Apple's published mapping: bytes 0x00-0x7F are ASCII,
// 0x80-0xFF come from a table. Every byte has a character and every table character one byte.
namespace platform {
namespace cf {

char16_t macRomanToUnit(unsigned char byte);

// The byte of a UTF-16 unit; false (byte untouched) when Mac Roman has no such character.
bool unitToMacRoman(char16_t unit, unsigned char* byte);

} // namespace cf
} // namespace platform
