#include "Scramble.h"

#include <cstring>

namespace bn {

namespace {

constexpr uint32_t stepFactor = 48271;
constexpr uint32_t stepModulus = 44488;
constexpr int64_t stepDivisor = 103661183124337LL;   // 48271 x (2^31 - 1)

// The multiplicative order of stepFactor modulo stepModulus: the smallest n with
// stepFactor^n mod stepModulus = 1.
constexpr std::size_t multiplicativeOrder() noexcept
{
    std::size_t n = 1;
    for (uint32_t power = stepFactor % stepModulus; power != 1; power = (power * (stepFactor % stepModulus)) % stepModulus)
        ++n;
    return n;
}

// r(i + streamPeriod) = r(i) for every start (see unscramble): the key stream repeats.
constexpr std::size_t streamPeriod = multiplicativeOrder();
static_assert(streamPeriod == 2706, "the key stream's period");

// stepFactor^i mod stepModulus for i in 0 .. streamPeriod - 1.
struct FactorPowers {
    uint16_t value[streamPeriod];
};

constexpr FactorPowers factorPowers() noexcept
{
    FactorPowers powers{};
    uint32_t power = 1;
    for (std::size_t i = 0; i < streamPeriod; ++i) {
        powers.value[i] = static_cast<uint16_t>(power);
        power = (stepFactor * power) % stepModulus;
    }
    return powers;
}

constexpr FactorPowers powerTable = factorPowers();
static_assert(stepModulus <= 65536, "the powers are stored in 16 bits");

// One step of the key stream. The second term's divisor is the full modulus product (not 44488)
// as the file format fixes it; for every state below 2^31 that term is 0.
int64_t nextState(int64_t x) noexcept
{
    int64_t next = stepFactor * (x % stepModulus) - 3399 * (x / stepDivisor);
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

int64_t scrambleSeed(const std::string& path) noexcept
{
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
    return seed;
}

void unscramblePlain(unsigned char* bytes, std::size_t count, const std::string& path) noexcept
{
    if (count == 0)
        return;
    int64_t state = scrambleSeed(path);
    for (std::size_t i = 0; i < count; ++i) {
        state = nextState(state);
        bytes[i] ^= static_cast<unsigned char>(state & 0xFF);
    }
}

void unscrambleLanes(unsigned char* bytes, std::size_t count, const std::string& path) noexcept
{
    if (count == 0)
        return;
    const int64_t seed = scrambleSeed(path);
    // The step's second term is 0 for every state below the full modulus product; a seed that
    // large (a name part of some hundred thousand characters) takes the plain loop.
    if (seed < 0 || seed >= stepDivisor) {
        unscramblePlain(bytes, count, path);
        return;
    }
    // With the second term 0, state(i + 1) = stepFactor x r(i) with r(i) = state(i) mod
    // stepModulus, so r(i + 1) = (stepFactor x r(i)) mod stepModulus: a multiplicative
    // congruential sequence modulo 44488 whose byte i is the low byte of stepFactor x r(i).
    // Lane j takes the bytes j, j + lanes, j + 2 lanes, ...: it starts at r(j) and jumps ahead by
    // the multiplier stepFactor^lanes mod 44488. Every product stays below 2^31; the lanes are
    // independent, so the compiler runs them side by side in vector registers.
    constexpr std::size_t lanes = 64;
    uint32_t r[lanes];
    uint32_t state = static_cast<uint32_t>(seed % stepModulus);
    uint32_t jump = 1;
    for (std::size_t j = 0; j < lanes; ++j) {
        r[j] = state;
        state = (stepFactor * state) % stepModulus;
        jump = (stepFactor * jump) % stepModulus;
    }
    std::size_t i = 0;
    for (; i + lanes <= count; i += lanes) {
        for (std::size_t j = 0; j < lanes; ++j) {
            bytes[i + j] ^= static_cast<unsigned char>(stepFactor * r[j]);
            r[j] = (jump * r[j]) % stepModulus;
        }
    }
    for (std::size_t j = 0; i < count; ++i, ++j)
        bytes[i] ^= static_cast<unsigned char>(stepFactor * r[j]);
}

void unscramble(unsigned char* bytes, std::size_t count, const std::string& path) noexcept
{
    if (count == 0)
        return;
    const int64_t seed = scrambleSeed(path);
    if (seed < 0 || seed >= stepDivisor) {
        unscramblePlain(bytes, count, path);   // see unscrambleLanes
        return;
    }
    // r(i + 1) = (stepFactor x r(i)) mod stepModulus (see unscrambleLanes), and stepFactor is
    // prime to stepModulus with order streamPeriod, so r(i + streamPeriod) = r(i) whatever r(0):
    // one period of the key stream is computed and laid over the data again and again, eight
    // bytes at a time. Within the period r(i) = (r(0) x stepFactor^i) mod stepModulus, each byte
    // on its own (no chain of steps: a file's period costs about as much as XORing it), and every
    // product stays below 2^31.
    unsigned char key[streamPeriod + 8];
    const std::size_t period = count < streamPeriod ? count : streamPeriod;
    const uint32_t r0 = static_cast<uint32_t>(seed % stepModulus);
    for (std::size_t i = 0; i < period; ++i)
        key[i] = static_cast<unsigned char>(stepFactor * ((r0 * powerTable.value[i]) % stepModulus));
    for (std::size_t start = 0; start < count; start += period) {
        const std::size_t n = count - start < period ? count - start : period;
        unsigned char* data = bytes + start;
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            uint64_t word;
            uint64_t mask;
            std::memcpy(&word, data + i, 8);
            std::memcpy(&mask, key + i, 8);
            word ^= mask;
            std::memcpy(data + i, &word, 8);
        }
        for (; i < n; ++i)
            data[i] ^= key[i];
    }
}

}  // namespace bn
