/*
 * Exercises SampleMemory, which hands out SampleData blocks of Int24 samples taken from mapped
 * regions of regionBytes, watched through usedBytes and mappedBytes. The tests require that a
 * freed block's bytes are reused without new mappings and that neighbouring free ranges merge.
 * Sizes round up to 64-byte cache lines, regions start on 2 MB boundaries, oversized requests get
 * a mapping of their own, and trim unmaps only spare regions. A SampleData keeps its SampleMemory
 * alive past the owner's shared_ptr, and can also own a plain heap array.
 */
#include "SampleMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

using bn::Int24;
using bn::SampleData;
using bn::SampleMemory;

constexpr std::size_t region = SampleMemory::regionBytes;

// Samples whose bytes fill `bytes` exactly (multiples of 64 bytes are not rounded).
constexpr std::size_t samplesOf(std::size_t bytes)
{
    // Floor division by the 3-byte Int24: 192 KiB gives exactly 65536 samples, while a byte count
    // not divisible by 3 loses its remainder.
    return bytes / sizeof(Int24);
}

TEST(SampleMemory, FreedDataIsReadIntoAgainWithoutNewMemory)
{
    const auto memory = std::make_shared<SampleMemory>();
    SampleData first = memory->allocate(samplesOf(192 * 1024));
    std::memset(first.get(), 0x5a, 192 * 1024);
    const Int24* const address = first.get();
    EXPECT_EQ(memory->usedBytes(), 192u * 1024);
    EXPECT_EQ(memory->mappedBytes(), region);
    first.reset();
    EXPECT_EQ(memory->usedBytes(), 0u);
    // Resetting the handle returned its range, so the same size lands at the old address and
    // mappedBytes stays at one region.
    const SampleData again = memory->allocate(samplesOf(192 * 1024));
    EXPECT_EQ(again.get(), address);
    EXPECT_EQ(memory->mappedBytes(), region);
}

TEST(SampleMemory, NeighbouringFreeRangesMergeInAnyOrder)
{
    // Three blocks that fill a region, freed in every order: afterwards one block as large as the
    // region fits at its start, so the three ranges became one.
    const std::vector<std::vector<int>> orders = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (const auto& order : orders) {
        const auto memory = std::make_shared<SampleMemory>();
        std::vector<SampleData> blocks;
        // Blocks 0 and 1 take a quarter region each and block 2 the remaining half, so the ASSERT
        // below fails if any of them spilled into a second region.
        for (int n = 0; n < 3; ++n)
            blocks.push_back(memory->allocate(samplesOf(n < 2 ? region / 4 : region / 2)));
        const Int24* const start = blocks[0].get();
        ASSERT_EQ(memory->mappedBytes(), region);
        for (int n : order)
            blocks[static_cast<std::size_t>(n)].reset();
        // A region-sized block can only start at blocks[0]'s address if the freed quarter, quarter
        // and half were joined; otherwise a new region is mapped and the check after it fails.
        const SampleData whole = memory->allocate(samplesOf(region));
        EXPECT_EQ(whole.get(), start) << "order " << order[0] << order[1] << order[2];
        EXPECT_EQ(memory->mappedBytes(), region);
    }
}

TEST(SampleMemory, AllocationsNeverOverlapAndSizesAreRoundedToCacheLines)
{
    const auto memory = std::make_shared<SampleMemory>();
    std::vector<SampleData> blocks;
    for (std::size_t samples : {1u, 21u, 22u, 1000u, 7u})
        blocks.push_back(memory->allocate(samples));
    std::vector<const Int24*> starts;
    for (const auto& block : blocks) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.get()) % 64, 0u);
        starts.push_back(block.get());
    }
    std::sort(starts.begin(), starts.end());
    // After sorting, a gap of at least 64 bytes between starts means no two of these blocks share
    // a cache line.
    for (std::size_t n = 1; n < starts.size(); ++n)
        EXPECT_GE(reinterpret_cast<const char*>(starts[n]) - reinterpret_cast<const char*>(starts[n - 1]), 64);
    // 1 and 21 samples take 64 bytes, 22 samples 128, 1000 samples 3008, 7 samples 64.
    EXPECT_EQ(memory->usedBytes(), 64u + 64u + 128u + 3008u + 64u);
}

TEST(SampleMemory, LargeSampleGetsARegionOfItsOwnSize)
{
    const auto memory = std::make_shared<SampleMemory>();
    const SampleData small = memory->allocate(samplesOf(4096));
    const SampleData large = memory->allocate(samplesOf(region + 3 * 1024 * 1024 - 9));
    // The 4 KiB block maps an ordinary region, while the request of region + 3 MB - 9 bytes is
    // expected to get its own mapping of region + 4 MB.
    EXPECT_EQ(memory->mappedBytes(), region + region + 4 * 1024 * 1024);
}

TEST(SampleMemory, RegionsLieOnLargePageBoundariesAndAreWholeToTheirEnd)
{
    // A region's mapping is cut to a 2 MB boundary out of a larger one: the first block of each
    // new region starts on the boundary and every byte up to the region's end is there to write.
    constexpr std::size_t largePage = std::size_t{2} << 20;
    for (std::size_t bytes : {std::size_t{64}, region, region + 3 * 1024 * 1024 - 9}) {
        const auto memory = std::make_shared<SampleMemory>();
        const SampleData data = memory->allocate(samplesOf(bytes));
        const std::size_t mapped = memory->mappedBytes();
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data.get()) % largePage, 0u) << bytes;
        if (bytes < mapped) {
            // The rest of the region after the first block, whose size rounds up to 64 (a 64-byte
            // block leaves mapped - 64), is taken and written too, so the final mappedBytes check
            // shows the region reaches its end without a new mapping.
            const SampleData rest = memory->allocate(samplesOf(mapped - (bytes + 63) / 64 * 64));
            std::memset(rest.get(), 0x7e, mapped - (bytes + 63) / 64 * 64);
        }
        auto* const bytesOf = reinterpret_cast<unsigned char*>(data.get());
        std::memset(bytesOf, 0x5c, bytes);
        EXPECT_EQ(bytesOf[0], 0x5c);
        EXPECT_EQ(bytesOf[bytes - 1], 0x5c);
        EXPECT_EQ(memory->mappedBytes(), mapped) << bytes;
    }
}

TEST(SampleMemory, TrimKeepsAtMostTheFreeBytesAskedAndEveryRegionInUse)
{
    struct Case {
        std::size_t keepFree;
        std::size_t mappedAfter;
    };
    // Five regions: four empty, one holding 64 bytes.
    const Case cases[] = {
        {0, region},
        {region - 64, region},   // the used region's own free bytes already reach it
        {2 * region - 64, 2 * region},
        {4 * region, 4 * region},
    };
    for (const Case& c : cases) {
        const auto memory = std::make_shared<SampleMemory>();
        std::vector<SampleData> blocks;
        for (int n = 0; n < 4; ++n)
            blocks.push_back(memory->allocate(samplesOf(region)));
        SampleData kept = memory->allocate(1);   // a fifth region, in use
        for (auto& block : blocks)
            block.reset();
        ASSERT_EQ(memory->mappedBytes(), 5 * region);
        // With one region holding 64 bytes and four empty: keeping 2 * region - 64 free keeps the
        // used region (region - 64 free) plus one empty one, since a second would make 3 * region
        // - 64; keeping 4 * region keeps three empty ones, as a fourth would exceed it.
        memory->trim(c.keepFree);
        EXPECT_EQ(memory->mappedBytes(), c.mappedAfter) << c.keepFree;
        EXPECT_EQ(memory->usedBytes(), 64u);
        // What is left still serves: the kept data reads back, and a new region-sized block fits.
        std::memset(kept.get(), 0x33, 3);
        EXPECT_EQ(kept[0].toInt(), 0x333333);
        // Even where keepFree 0 left no empty region, a region-sized block must still be granted.
        const SampleData again = memory->allocate(samplesOf(region));
        EXPECT_NE(again.get(), nullptr);
    }
}

TEST(SampleMemory, DataOutlivesTheOwnersHandleOnTheMemory)
{
    auto memory = std::make_shared<SampleMemory>();
    const std::weak_ptr<SampleMemory> watch = memory;
    {
        const SampleData data = memory->allocate(samplesOf(64));
        // Dropping the only shared_ptr leaves the memory alive while data exists; the weak_ptr
        // expires once the block leaves scope.
        memory.reset();
        EXPECT_FALSE(watch.expired());
        std::memset(data.get(), 1, 64);
    }
    EXPECT_TRUE(watch.expired());
}

TEST(SampleMemory, HeapDataIsFreedWithDelete)
{
    // Here SampleData owns a new[] array with no SampleMemory behind it, and indexing and Int24
    // writes work as for mapped blocks.
    SampleData data(new Int24[16]);
    data[15] = Int24::fromInt(-5);
    EXPECT_EQ(data[15].toInt(), -5);
}

TEST(SampleMemory, SizeBeyondTheAddressSpaceIsRefused)
{
    const auto memory = std::make_shared<SampleMemory>();
    // Each count times 3 bytes overflows size_t or exceeds the address space; allocate throws
    // bad_alloc, maps nothing, and still serves a small request afterwards.
    for (std::size_t samples : {SIZE_MAX, SIZE_MAX / 2, std::size_t{1} << 50}) {
        EXPECT_THROW(memory->allocate(samples), std::bad_alloc) << samples;
        EXPECT_EQ(memory->mappedBytes(), 0u);
    }
    EXPECT_NE(memory->allocate(1).get(), nullptr);
}

#if defined(__SANITIZE_ADDRESS__)
TEST(SampleMemory, FreedDataIsPoisonedUnderAddressSanitizer)
{
    const auto memory = std::make_shared<SampleMemory>();
    SampleData data = memory->allocate(samplesOf(128));
    const void* const address = data.get();
    // The block's start is poisoned once released, so stale reads through a freed range are
    // reported.
    EXPECT_FALSE(__asan_address_is_poisoned(address));
    data.reset();
    EXPECT_TRUE(__asan_address_is_poisoned(address));
}
#endif

}  // namespace
