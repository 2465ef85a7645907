#include "Scramble.h"

namespace bn {

namespace {

// One step of the key stream. The second term's divisor is the full modulus product (not 44488)
// as the file format fixes it; for every state below 2^31 that term is 0.
int64_t nextState(int64_t x) noexcept
{
    int64_t next = 48271 * (x % 44488) - 3399 * (x / 103661183124337LL);
    if (next < 0)
        next += 2147483647;
    return next;
}

struct NameRange {
    std::size_t start;
    std::size_t length;
};

// The characters after the last '/', at most as many as the position of the last '.' in the
// whole path. The limit is that position, not the name's length up to the dot: with the usual
// long folder paths the name part is the whole file name, suffix included.
NameRange namePartRange(const std::string& path) noexcept
{
    const std::size_t slash = path.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    std::size_t length = path.size() - start;
    if (dot != std::string::npos && dot < length)
        length = dot;
    return {start, length};
}

}  // namespace

std::string scrambleNamePart(const std::string& path)
{
    const NameRange range = namePartRange(path);
    return path.substr(range.start, range.length);
}

void unscramble(unsigned char* bytes, std::size_t count, const std::string& path) noexcept
{
    if (count == 0)
        return;
    int64_t seed = 0;
    // The key text is the name part followed by scrambleKey; it is summed without building it so
    // that this function cannot throw.
    int64_t index = 0;
    auto addToSeed = [&](const std::string::value_type* text, std::size_t length) {
        for (std::size_t i = 0; i < length; ++i, ++index)
            seed += static_cast<int64_t>(static_cast<unsigned char>(text[i])) * 10 * (index + 1);
    };
    const NameRange range = namePartRange(path);
    addToSeed(path.data() + range.start, range.length);
    addToSeed(scrambleKey, sizeof(scrambleKey) - 1);

    int64_t state = seed;
    for (std::size_t i = 0; i < count; ++i) {
        state = nextState(state);
        bytes[i] ^= static_cast<unsigned char>(state & 0xFF);
    }
}

}  // namespace bn
