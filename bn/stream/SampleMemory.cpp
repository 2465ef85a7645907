#include "SampleMemory.h"

#include <cstdint>
#include <iterator>
#include <new>

#include <sys/mman.h>

// Free ranges are poisoned under AddressSanitizer, so that reading a freed stream's data is caught
// as it would be with the heap.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define RDX_POISON(address, bytes) ASAN_POISON_MEMORY_REGION(address, bytes)
#define RDX_UNPOISON(address, bytes) ASAN_UNPOISON_MEMORY_REGION(address, bytes)
#else
#define RDX_POISON(address, bytes) ((void)(address), (void)(bytes))
#define RDX_UNPOISON(address, bytes) ((void)(address), (void)(bytes))
#endif

namespace bn {

namespace {

constexpr std::size_t blockAlign = 64;
constexpr std::size_t pageBytes = std::size_t{2} << 20;  // a large sample's region is rounded up to it

constexpr std::size_t roundUp(std::size_t value, std::size_t step) noexcept
{
    return (value + step - 1) / step * step;
}

// Linux 5.14 and later: faults every page of a range in at once, writable.
#ifdef MADV_POPULATE_WRITE
constexpr int populateWrite = MADV_POPULATE_WRITE;
#else
constexpr int populateWrite = 23;
#endif

// `bytes` (a multiple of pageBytes) of fresh memory on a pageBytes boundary, or null.
//
// The load fills a region at once, and a first touch of a page costs far more than the read
// into it (in a virtual machine most of all). On the processor's large pages, where the system
// grants them, one fault covers 2 MB and the mix's reads keep fewer address translations; the
// pages are then faulted in with one call rather than one by one as the reads touch them. A
// system that refuses either advice (no large pages, a kernel older than 5.14) leaves the pages
// to fault in as they are touched.
void* mapRegion(std::size_t bytes) noexcept
{
    const std::size_t mapped = bytes + pageBytes;
    void* const base = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        return nullptr;
    auto* const first = static_cast<unsigned char*>(base);
    auto* const begin = first + (pageBytes - reinterpret_cast<std::uintptr_t>(first) % pageBytes) % pageBytes;
    if (begin != first)
        ::munmap(first, static_cast<std::size_t>(begin - first));
    ::munmap(begin + bytes, static_cast<std::size_t>(first + mapped - (begin + bytes)));
    ::madvise(begin, bytes, MADV_HUGEPAGE);
    ::madvise(begin, bytes, populateWrite);
    return begin;
}

}  // namespace

void SampleDelete::operator()(Int24* data) const noexcept
{
    if (memory)
        memory->release(data);
    else
        delete[] data;
}

SampleMemory::~SampleMemory()
{
    // Every SampleData holds the object, so nothing is handed out any more.
    for (const auto& region : regions_) {
        RDX_UNPOISON(region.first, region.second.bytes);
        ::munmap(region.first, region.second.bytes);
    }
}

SampleData SampleMemory::allocate(std::size_t samples)
{
    if (samples > (SIZE_MAX - blockAlign) / sizeof(Int24))
        throw std::bad_alloc();
    const std::size_t bytes = roundUp(samples == 0 ? 1 : samples * sizeof(Int24), blockAlign);
    const std::lock_guard<std::mutex> lock(mutex_);
    auto range = free_.begin();
    while (range != free_.end() && range->second < bytes)
        ++range;
    if (range == free_.end()) {
        if (bytes > SIZE_MAX - pageBytes)
            throw std::bad_alloc();
        const std::size_t regionSize = bytes > regionBytes ? roundUp(bytes, pageBytes) : regionBytes;
        void* const base = mapRegion(regionSize);
        if (base == nullptr)
            throw std::bad_alloc();
        auto* begin = static_cast<unsigned char*>(base);
        try {
            regions_.emplace(begin, Region{regionSize, 0});
            range = free_.emplace(begin, regionSize).first;
        } catch (...) {
            regions_.erase(begin);
            ::munmap(base, regionSize);
            throw;
        }
        mappedBytes_ += regionSize;
        RDX_POISON(begin, regionSize);
    }
    unsigned char* const begin = range->first;
    const std::size_t rest = range->second - bytes;
    handedOut_.emplace(begin, bytes);   // may throw: nothing is changed yet
    free_.erase(range);
    if (rest > 0)
        free_.emplace(begin + bytes, rest);   // a node was just freed: no allocation fails here
    regionOf(begin)->second.used += bytes;
    usedBytes_ += bytes;
    RDX_UNPOISON(begin, bytes);
    return SampleData(reinterpret_cast<Int24*>(begin), SampleDelete{shared_from_this()});
}

void SampleMemory::release(Int24* data) noexcept
{
    if (data == nullptr)
        return;
    auto* begin = reinterpret_cast<unsigned char*>(data);
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto block = handedOut_.find(begin);
    if (block == handedOut_.end())
        return;
    const std::size_t bytes = block->second;
    handedOut_.erase(block);
    regionOf(begin)->second.used -= bytes;
    usedBytes_ -= bytes;
    RDX_POISON(begin, bytes);
    addFree(begin, bytes);
}

std::map<unsigned char*, SampleMemory::Region>::iterator SampleMemory::regionOf(unsigned char* address)
{
    return std::prev(regions_.upper_bound(address));
}

void SampleMemory::addFree(unsigned char* begin, std::size_t bytes)
{
    const auto region = regionOf(begin);
    unsigned char* const regionBegin = region->first;
    unsigned char* const regionEnd = region->first + region->second.bytes;
    auto next = free_.lower_bound(begin);
    if (next != free_.begin()) {
        const auto previous = std::prev(next);
        if (previous->first >= regionBegin && previous->first + previous->second == begin) {
            previous->second += bytes;
            if (next != free_.end() && next->first == begin + bytes && next->first < regionEnd) {
                previous->second += next->second;
                free_.erase(next);
            }
            return;
        }
    }
    if (next != free_.end() && next->first == begin + bytes && next->first < regionEnd) {
        // Takes over the following range: re-keyed by erasing and inserting the same node.
        auto node = free_.extract(next);
        node.key() = begin;
        node.mapped() += bytes;
        free_.insert(std::move(node));
        return;
    }
    // A range of its own. Allocates a node; should that fail the bytes stay unusable until the
    // region is unmapped with the object, which is all that is lost.
    try {
        free_.emplace(begin, bytes);
    } catch (...) {
    }
}

void SampleMemory::trim(std::size_t keepFreeBytes)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    for (auto region = regions_.begin(); region != regions_.end() && mappedBytes_ - usedBytes_ > keepFreeBytes;) {
        if (region->second.used != 0) {
            ++region;
            continue;
        }
        unsigned char* const end = region->first + region->second.bytes;
        for (auto range = free_.lower_bound(region->first); range != free_.end() && range->first < end;)
            range = free_.erase(range);
        RDX_UNPOISON(region->first, region->second.bytes);
        ::munmap(region->first, region->second.bytes);
        mappedBytes_ -= region->second.bytes;
        region = regions_.erase(region);
    }
}

std::size_t SampleMemory::mappedBytes() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return mappedBytes_;
}

std::size_t SampleMemory::usedBytes() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return usedBytes_;
}

}  // namespace bn
