#pragma once
#include "Int24.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace bn {

class SampleMemory;

// Frees a stream's sample data: back to the SampleMemory it came from, or with delete[] when it
// has none (data made with new Int24[n]).
struct SampleDelete {
    std::shared_ptr<SampleMemory> memory;
    void operator()(Int24* data) const noexcept;
};

// A stream's sample data. Assign a whole SampleData to replace it; reset(p) only takes memory of
// the kind the current deleter frees.
using SampleData = std::unique_ptr<Int24[], SampleDelete>;

// The memory that one loader reads sample data into, kept mapped for the loads to come.
//
// Touching fresh memory for the first time costs far more than reading the files into it (a page
// fault per 4 KB page, worse still in a virtual machine), and a kit change frees about as much
// sample data as it reads. So the data lives in large mapped regions, handed out first fit; what a
// stream frees goes back to its region's free ranges, already in memory, and the next load reads
// into it. A region is unmapped only by trim(), which the loader calls once a kit change is over:
// it keeps at most as many free bytes as the streams in use hold (what a change to a kit of the
// same size needs), so memory never exceeds what a change takes at its peak. Everything goes back
// with the last stream and the object itself.
//
// Loader thread (allocate, trim; the streams it frees); a mutex makes a stream freed on another
// thread (the model's owner at shutdown) safe. The audio thread never calls it: it only reads
// the data of the streams it may play. Create with std::make_shared: every SampleData holds on
// to it.
class SampleMemory : public std::enable_shared_from_this<SampleMemory> {
public:
    // Regions are at least this large; a larger sample gets a region of its own size.
    static constexpr std::size_t regionBytes = std::size_t{16} << 20;

    SampleMemory() = default;
    ~SampleMemory();
    SampleMemory(const SampleMemory&) = delete;
    SampleMemory& operator=(const SampleMemory&) = delete;

    // Room for `samples` samples, not initialised. Throws std::bad_alloc when no memory can be
    // mapped.
    SampleData allocate(std::size_t samples);
    // Unmaps regions that hold no data while the free bytes of all regions exceed `keepFreeBytes`.
    void trim(std::size_t keepFreeBytes);

    // Bytes mapped, and bytes handed out (each allocation rounded up to 64 bytes).
    std::size_t mappedBytes() const;
    std::size_t usedBytes() const;

private:
    friend struct SampleDelete;
    struct Region {
        std::size_t bytes;
        std::size_t used;
    };

    void release(Int24* data) noexcept;
    // Under mutex_: the region that holds `address`.
    std::map<unsigned char*, Region>::iterator regionOf(unsigned char* address);
    // Under mutex_: returns [begin, begin + bytes) to the free ranges, merged with its neighbours
    // in the same region.
    void addFree(unsigned char* begin, std::size_t bytes);

    mutable std::mutex mutex_;
    std::map<unsigned char*, Region> regions_;        // by base address
    std::map<unsigned char*, std::size_t> free_;      // free ranges by address, never across regions
    std::map<unsigned char*, std::size_t> handedOut_; // allocations by address, their rounded size
    std::size_t mappedBytes_ = 0;
    std::size_t usedBytes_ = 0;
};

}  // namespace bn
