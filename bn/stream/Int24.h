#pragma once
#include <cstdint>

namespace bn {

constexpr int32_t int24Min = -8388608;
constexpr int32_t int24Max = 8388607;

// Clamps a value into the 24-bit range rather than letting it wrap.
constexpr int32_t clampToInt24(int64_t value) noexcept
{
    return value < int24Min ? int24Min : (value > int24Max ? int24Max : static_cast<int32_t>(value));
}

// One sample as it lies in a WAV file's data: 3 bytes, least significant first, two's complement.
struct Int24 {
    uint8_t bytes[3];

    // Sign-extended value, -8388608 .. 8388607.
    constexpr int32_t toInt() const noexcept
    {
        const uint32_t raw = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                             (static_cast<uint32_t>(bytes[2]) << 16);
        return static_cast<int32_t>(raw ^ 0x800000u) - 0x800000;
    }

    // Stores the low 24 bits of value; callers clamp first when the value may be out of range.
    static constexpr Int24 fromInt(int32_t value) noexcept
    {
        const uint32_t raw = static_cast<uint32_t>(value);
        return Int24{{static_cast<uint8_t>(raw), static_cast<uint8_t>(raw >> 8), static_cast<uint8_t>(raw >> 16)}};
    }
};

static_assert(sizeof(Int24) == 3, "Int24 must pack to 3 bytes: stream data is read straight into it");

}  // namespace bn
