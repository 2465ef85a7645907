#include "LargePages.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace rdx::render {

namespace {

constexpr std::uintptr_t largePageBytes = std::uintptr_t(2) << 20;
// Address space the heap's top is grown by at once; pages are committed only when touched.
constexpr int heapReserveBytes = 1 << 30;
// The C library's largest block threshold: blocks below it come from the heap.
constexpr int heapBlockLimit = 32 << 20;
// A block larger than any heap top at start-up, so that taking it grows the top by the reserve.
constexpr std::size_t growingBlockBytes = std::size_t(16) << 20;

}  // namespace

void placeHeapOnLargePages() noexcept
{
    static bool placed = false;
    if (placed)
        return;
    placed = true;
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, heapBlockLimit);
    mallopt(M_TRIM_THRESHOLD, heapReserveBytes);
    mallopt(M_TOP_PAD, heapReserveBytes);
    void* const failed = reinterpret_cast<void*>(-1);  // sbrk's failure
    // Through a volatile pointer: the compiler may drop a block that is freed unused.
    void* volatile block = std::malloc(growingBlockBytes);
    std::free(block);
    void* const top = sbrk(0);
    if (top == failed)
        return;
    // The whole heap, what lies below the top now included: the free blocks there are handed out
    // first.
    const auto end = reinterpret_cast<std::uintptr_t>(top);
    const std::size_t heapBytes = mallinfo2().arena;
    if (heapBytes > end)
        return;
    const std::uintptr_t first = (end - heapBytes + largePageBytes - 1) & ~(largePageBytes - 1);
    const std::uintptr_t last = end & ~(largePageBytes - 1);
    if (last <= first)
        return;
    madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace rdx::render
