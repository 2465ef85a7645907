#include "SampleMemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <mutex>
#include <new>

namespace bn {
namespace sampleMemory {

namespace {

// Pieces start on cache lines.
constexpr std::size_t pieceAlign = 64;

std::size_t roundUp(std::size_t value, std::size_t step)
{
    return (value + step - 1) / step * step;
}

struct Region {
    std::size_t bytes = 0;
    std::size_t used = 0;                        // bytes handed out
    std::map<std::size_t, std::size_t> free;     // offset -> length, disjoint, not adjacent
    std::map<std::size_t, std::size_t> pieces;   // offset -> length of each piece handed out
};

class Heap {
public:
    Int24* allocate(std::size_t samples)
    {
        const std::size_t bytes = roundUp((samples ? samples : 1) * sizeof(Int24), pieceAlign);
        const std::lock_guard<std::mutex> hold(mutex_);
        for (auto& [base, region] : regions_)
            for (auto range = region.free.begin(); range != region.free.end(); ++range)
                if (range->second >= bytes)
                    return take(base, region, range, bytes);
        const std::size_t size = bytes < regionBytes ? regionBytes : roundUp(bytes, hugePageBytes);
        char* base = mapRegion(size);
        try {
            Region& region = regions_[base];
            region.bytes = size;
            region.free.emplace(0, size);
            return take(base, region, region.free.begin(), bytes);
        } catch (...) {
            regions_.erase(base);
            unmapRegion(base, size);
            throw;
        }
    }

    void release(Int24* data) noexcept
    {
        if (!data)
            return;
        char* at = reinterpret_cast<char*>(data);
        const std::lock_guard<std::mutex> hold(mutex_);
        auto owner = regions_.upper_bound(at);
        if (owner == regions_.begin())
            return;
        --owner;
        Region& region = owner->second;
        const std::size_t offset = static_cast<std::size_t>(at - owner->first);
        const auto piece = region.pieces.find(offset);
        if (piece == region.pieces.end())
            return;
        const std::size_t length = piece->second;
        region.pieces.erase(piece);
        region.used -= length;
        if (region.used == 0) {
            unmapRegion(owner->first, region.bytes);
            regions_.erase(owner);
            return;
        }
        giveBack(region, offset, length);
    }

    std::size_t regionCount()
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        return regions_.size();
    }

    std::size_t heldBytes()
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        std::size_t bytes = 0;
        for (const auto& entry : regions_)
            bytes += entry.second.bytes;
        return bytes;
    }

private:
    static char* mapRegion(std::size_t bytes)
    {
        // Room to align the region to a huge page; the parts before and after go back at once.
        const std::size_t span = bytes + hugePageBytes;
        void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED)
            throw std::bad_alloc();
        char* start = static_cast<char*>(raw);
        char* base = reinterpret_cast<char*>(roundUp(reinterpret_cast<std::uintptr_t>(start), hugePageBytes));
        if (base != start)
            ::munmap(start, static_cast<std::size_t>(base - start));
        const std::size_t after = static_cast<std::size_t>(start + span - (base + bytes));
        if (after != 0)
            ::munmap(base + bytes, after);
#ifdef MADV_HUGEPAGE
        ::madvise(base, bytes, MADV_HUGEPAGE);   // a hint: without huge pages the region still works
#endif
        return base;
    }

    static void unmapRegion(char* base, std::size_t bytes) noexcept { ::munmap(base, bytes); }

    // Hands out `bytes` from the start of the free range `range` of `region`.
    static Int24* take(char* base, Region& region, std::map<std::size_t, std::size_t>::iterator range,
                       std::size_t bytes)
    {
        const std::size_t offset = range->first;
        const std::size_t length = range->second;
        region.pieces.emplace(offset, bytes);   // may throw: nothing changed yet
        region.free.erase(range);
        if (length > bytes) {
            try {
                region.free.emplace(offset + bytes, length - bytes);
            } catch (...) {
                // The rest of the range stays out of use until the region goes.
            }
        }
        region.used += bytes;
        return reinterpret_cast<Int24*>(base + offset);
    }

    // Puts [offset, offset + length) back among the free ranges, joined to its neighbours.
    static void giveBack(Region& region, std::size_t offset, std::size_t length) noexcept
    {
        auto next = region.free.lower_bound(offset);
        if (next != region.free.end() && offset + length == next->first) {
            length += next->second;
            next = region.free.erase(next);
        }
        if (next != region.free.begin()) {
            const auto before = std::prev(next);
            if (before->first + before->second == offset) {
                before->second += length;
                return;
            }
        }
        try {
            region.free.emplace_hint(next, offset, length);
        } catch (...) {
            // Out of memory for the bookkeeping: the range stays out of use until the region goes.
        }
    }

    std::mutex mutex_;
    std::map<char*, Region> regions_;
};

// Never destroyed: streams may outlive every other static object of the program.
Heap& heap()
{
    static Heap* const instance = new Heap;
    return *instance;
}

} // namespace

Int24* allocate(std::size_t samples)
{
    return heap().allocate(samples);
}

void release(Int24* data) noexcept
{
    heap().release(data);
}

std::size_t regionCount()
{
    return heap().regionCount();
}

std::size_t heldBytes()
{
    return heap().heldBytes();
}

} // namespace sampleMemory
} // namespace bn
