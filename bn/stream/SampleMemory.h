#pragma once
#include "Int24.h"

#include <cstddef>
#include <memory>

namespace bn {

// Memory for sample data, shared by every stream of the process.
//
// Reading a kit into fresh memory costs one page fault per 4 KB page, and a fault is dear: on a
// virtual machine about 15 us, so that the faults, not the reading, made most of a kit change
// (25 MB: 120 ms of faults against 3 ms of copying). Here sample data comes out of regions of
// regionBytes (or a multiple of 2 MB for a larger sample), aligned to 2 MB, that the kernel is
// asked to back with huge pages: one fault per 2 MB. Pieces are handed out first-fit from the
// regions' free ranges; a released piece joins its neighbours, and a region goes back to the
// system as soon as nothing of it is in use, so that what a plug-in holds stays what its kits
// hold plus, at most, the free ranges of regions still in use.
//
// Loader thread and main thread (a mutex guards it); never the audio thread.
namespace sampleMemory {

constexpr std::size_t regionBytes = std::size_t{8} << 20;
constexpr std::size_t hugePageBytes = std::size_t{2} << 20;

// Uninitialised room for `samples` samples (at least one); throws std::bad_alloc.
Int24* allocate(std::size_t samples);
// Gives back what allocate returned; null is ignored.
void release(Int24* data) noexcept;

// For tests: the regions held now, and their bytes.
std::size_t regionCount();
std::size_t heldBytes();

struct Release {
    void operator()(Int24* data) const noexcept { release(data); }
};

} // namespace sampleMemory

// Sample data owned through the shared memory above.
using SampleData = std::unique_ptr<Int24[], sampleMemory::Release>;

inline SampleData allocateSampleData(std::size_t samples)
{
    return SampleData(sampleMemory::allocate(samples));
}

} // namespace bn
