#pragma once
// Host channels of single-precision samples, each filled with one value, and their pointers.

#include <cstddef>
#include <vector>

struct FloatChannels {
    FloatChannels(int count, int frames, float fill)
        : data(static_cast<std::size_t>(count), std::vector<float>(static_cast<std::size_t>(frames), fill))
    {
        for (auto& c : data)
            pointers.push_back(c.data());
    }
    std::vector<std::vector<float>> data;
    std::vector<float*> pointers;
};
