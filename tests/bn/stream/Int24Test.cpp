/*
 * Checks that bn::Int24 stores a value as three little-endian two's-complement bytes and reads it
 * back unchanged, and that clampToInt24 saturates out-of-range values at the 24-bit limits.
 */
#include "Int24.h"

#include <gtest/gtest.h>

TEST(Int24, StoresLittleEndianTwosComplementAndReadsBack)
{
    struct Case {
        int32_t value;
        uint8_t bytes[3];
    };
    const Case cases[] = {
        {0, {0x00, 0x00, 0x00}},        {1, {0x01, 0x00, 0x00}},         {-1, {0xFF, 0xFF, 0xFF}},
        {8388607, {0xFF, 0xFF, 0x7F}},  {-8388608, {0x00, 0x00, 0x80}},  {0x123456, {0x56, 0x34, 0x12}},
        {-0x123456, {0xAA, 0xCB, 0xED}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const bn::Int24 packed = bn::Int24::fromInt(c.value);
        EXPECT_EQ(packed.bytes[0], c.bytes[0]);
        EXPECT_EQ(packed.bytes[1], c.bytes[1]);
        EXPECT_EQ(packed.bytes[2], c.bytes[2]);
        EXPECT_EQ(packed.toInt(), c.value);
    }
}

TEST(Int24, ClampsInsteadOfWrapping)
{
    // 8388608 is one past the largest value, 2^23 - 1, so wrapping would have turned it into
    // -8388608.
    EXPECT_EQ(bn::clampToInt24(8388608), 8388607);
    EXPECT_EQ(bn::clampToInt24(-8388609), -8388608);
    EXPECT_EQ(bn::clampToInt24(int64_t(1) << 40), 8388607);
    EXPECT_EQ(bn::clampToInt24(-5), -5);
}
