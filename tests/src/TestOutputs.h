#pragma once
// Sixteen zeroed output buffers and their pointers, as the engine renders into them.

#include <array>
#include <vector>

struct TestOutputs {
    explicit TestOutputs(int frames)
    {
        for (int c = 0; c < 16; ++c) {
            data[c].assign(frames, 0.0);
            pointers[c] = data[c].data();
        }
    }
    std::array<std::vector<double>, 16> data;
    std::array<double*, 16> pointers{};
};
