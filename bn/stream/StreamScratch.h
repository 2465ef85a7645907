#pragma once
#include "Int24.h"

#include <cstdint>
#include <memory>

namespace bn {

// The two read buffers that one loader pass shares between all the streams it loads. Owned by
// that pass (loader thread); the buffers only grow and are freed with the object.
struct StreamScratch {
    // Makes both buffers hold at least `samples` samples. Their contents are not kept.
    void reserve(int64_t samples)
    {
        if (samples <= capacity)
            return;
        left.reset(new Int24[static_cast<std::size_t>(samples)]);
        right.reset(new Int24[static_cast<std::size_t>(samples)]);
        capacity = samples;
    }

    std::unique_ptr<Int24[]> left;
    std::unique_ptr<Int24[]> right;
    int64_t capacity = 0;  // samples per buffer
};

}  // namespace bn
