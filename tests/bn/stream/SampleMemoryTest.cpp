#include "SampleMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace bn {
namespace {

using sampleMemory::heldBytes;
using sampleMemory::hugePageBytes;
using sampleMemory::regionBytes;
using sampleMemory::regionCount;

std::uintptr_t address(const Int24* data)
{
    return reinterpret_cast<std::uintptr_t>(data);
}

// Every piece is its own, writable to its end, on a cache line; and the region goes back to the
// system with its last piece.
TEST(SampleMemory, PiecesAreDisjointAndTheRegionGoesWithTheLast)
{
    const std::size_t regionsBefore = regionCount();
    const std::size_t samples = 88200 * 2;   // a 2 s stereo sample
    std::vector<SampleData> pieces;
    for (int n = 0; n < 40; ++n) {   // about 21 MB: several regions
        pieces.push_back(allocateSampleData(samples));
        std::memset(static_cast<void*>(pieces.back().get()), n, samples * sizeof(Int24));
        EXPECT_EQ(address(pieces.back().get()) % 64, 0u);
    }
    EXPECT_GE(regionCount(), regionsBefore + 3);
    for (int n = 0; n < 40; ++n) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(pieces[n].get());
        EXPECT_EQ(bytes[0], n);
        EXPECT_EQ(bytes[samples * sizeof(Int24) - 1], n) << "piece " << n << " was overwritten";
    }
    pieces.clear();
    EXPECT_EQ(regionCount(), regionsBefore);
}

// Released room is used again, joined to the free room beside it, before a new region is taken.
TEST(SampleMemory, ReleasedRoomIsJoinedAndUsedAgain)
{
    const std::size_t regionsBefore = regionCount();
    const std::size_t third = regionBytes / 3 / sizeof(Int24) / 64 * 64;
    SampleData a = allocateSampleData(third);
    SampleData b = allocateSampleData(third);
    SampleData c = allocateSampleData(third);
    ASSERT_EQ(regionCount(), regionsBefore + 1);
    const std::uintptr_t first = address(a.get());
    a.reset();
    b.reset();
    // Room for two thirds where a and b were: no new region.
    SampleData twoThirds = allocateSampleData(2 * third);
    EXPECT_EQ(address(twoThirds.get()), first);
    EXPECT_EQ(regionCount(), regionsBefore + 1);
    // More than is free: a region of its own.
    SampleData more = allocateSampleData(third);
    EXPECT_EQ(regionCount(), regionsBefore + 2);
    twoThirds.reset();
    c.reset();
    more.reset();
    EXPECT_EQ(regionCount(), regionsBefore);
}

// A sample larger than a region gets a region of its own, a whole number of huge pages long;
// a null release is ignored.
TEST(SampleMemory, LargeSampleTakesWholeHugePages)
{
    const std::size_t heldBefore = heldBytes();
    const std::size_t samples = (regionBytes + hugePageBytes / 2) / sizeof(Int24);
    SampleData large = allocateSampleData(samples);
    EXPECT_EQ(address(large.get()) % hugePageBytes, 0u);
    EXPECT_EQ(heldBytes() - heldBefore, regionBytes + hugePageBytes);
    large.get()[samples - 1] = Int24::fromInt(-1);
    EXPECT_EQ(large.get()[samples - 1].toInt(), -1);
    sampleMemory::release(nullptr);
    large.reset();
    EXPECT_EQ(heldBytes(), heldBefore);
}

} // namespace
} // namespace bn
