#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace bn {

// The fixed part of the key text; part of the sample file format. Changing it makes every
// existing sample file unreadable.
constexpr char scrambleKey[] = "Ritmova/24bit-Pair:Key#7qZ2wX!";
static_assert(sizeof(scrambleKey) - 1 == 30, "the key must be exactly 30 characters");

// How many leading bytes of a sample file's data are stored scrambled, for a file of `frames`
// 3-byte frames.
constexpr uint64_t scrambledByteCount(uint64_t frames) noexcept { return (3 * frames) / 6; }

// The part of the file path that keys the scrambling (see unscramble).
std::string scrambleNamePart(const std::string& path);

// Scrambles or unscrambles `count` bytes in place: the operation is its own inverse. `path` is
// the sample file's path as it is opened (with its "-L" or "-R" suffix); the characters after its
// last '/' key the byte stream together with scrambleKey. Any thread; no shared state.
void unscramble(unsigned char* bytes, std::size_t count, const std::string& path) noexcept;

}  // namespace bn
