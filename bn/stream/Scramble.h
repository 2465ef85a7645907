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
// Computes one period of the key stream (it repeats every 2706 bytes) and lays it over the data;
// the same bytes as unscramblePlain.
void unscramble(unsigned char* bytes, std::size_t count, const std::string& path) noexcept;

// The same, the key stream run in 64 lanes at once: a second reference.
void unscrambleLanes(unsigned char* bytes, std::size_t count, const std::string& path) noexcept;

// The same, one byte after the other on the serial key stream as the file format defines it: the
// reference unscramble is tested against.
void unscramblePlain(unsigned char* bytes, std::size_t count, const std::string& path) noexcept;

// The seed of the key stream: the sum of key-text byte b(i) x 10 x (i + 1).
int64_t scrambleSeed(const std::string& path) noexcept;

}  // namespace bn
