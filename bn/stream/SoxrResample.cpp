#include "SoxrResample.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

namespace {

constexpr std::size_t inputBlockFrames = 2048;

unsigned long recipeForQuality(unsigned long quality)
{
    switch (quality) {
    case 1:
        return SOXR_QQ;
    case 2:
        return SOXR_LQ;
    case 3:
        return SOXR_MQ;
    case 5:
        return SOXR_VHQ;
    default:
        return SOXR_HQ;
    }
}

struct SoxrDeleter {
    void operator()(soxr_t resampler) const { soxr_delete(resampler); }
};

}  // namespace

int SoxrResample(const bn::Int24* const input[], bn::Int24* output, unsigned long inputFrames,
                 unsigned long outputCapacity, unsigned long* outputFrames, double inputRate, double outputRate,
                 unsigned long channels, unsigned long quality)
{
    *outputFrames = 0;
    if (!(std::isfinite(inputRate) && std::isfinite(outputRate) && inputRate > 0 && outputRate > 0) || channels == 0)
        return 1;

    const soxr_io_spec_t ioSpec = soxr_io_spec(SOXR_INT32_S, SOXR_INT32_S);
    const soxr_quality_spec_t qualitySpec = soxr_quality_spec(recipeForQuality(quality), 0);
    const soxr_runtime_spec_t runtimeSpec = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    std::unique_ptr<soxr, SoxrDeleter> resampler(
        soxr_create(inputRate, outputRate, static_cast<unsigned>(channels), &error, &ioSpec, &qualitySpec,
                    &runtimeSpec));
    if (error != nullptr || !resampler)
        return 1;

    const auto outputBlockFrames = static_cast<std::size_t>(outputRate / inputRate * inputBlockFrames + 1);
    std::vector<std::vector<int32_t>> inBlocks(channels, std::vector<int32_t>(inputBlockFrames));
    std::vector<std::vector<int32_t>> outBlocks(channels, std::vector<int32_t>(outputBlockFrames));
    std::vector<const void*> inPointers(channels);
    std::vector<void*> outPointers(channels);
    for (unsigned long c = 0; c < channels; ++c) {
        inPointers[c] = inBlocks[c].data();
        outPointers[c] = outBlocks[c].data();
    }

    unsigned long consumed = 0;
    unsigned long produced = 0;
    std::size_t blockFrames = inputBlockFrames;
    int status = 0;
    for (;;) {
        blockFrames = std::min<std::size_t>(inputFrames - consumed, blockFrames);
        // Samples are widened by sign extension, not scaled: soxr works on the values as they are.
        for (unsigned long c = 0; c < channels; ++c)
            for (std::size_t i = 0; i < blockFrames; ++i)
                inBlocks[c][i] = input[c][consumed + i].toInt();
        std::size_t framesIn = 0;
        std::size_t framesOut = 0;
        // No input (a null buffer) tells soxr the input has ended: it flushes what it holds.
        error = soxr_process(resampler.get(), blockFrames > 0 ? inPointers.data() : nullptr, blockFrames, &framesIn,
                             outPointers.data(), outputBlockFrames, &framesOut);
        if (produced + framesOut > outputCapacity) {
            status = -1;
            break;
        }
        for (unsigned long c = 0; c < channels; ++c) {
            bn::Int24* destination = output + c * outputCapacity + produced;
            for (std::size_t i = 0; i < framesOut; ++i)
                destination[i] = bn::Int24::fromInt(bn::clampToInt24(outBlocks[c][i]));
        }
        produced += framesOut;
        consumed += framesIn;
        if (error != nullptr || (blockFrames > 0 && framesIn == 0 && framesOut == 0)) {
            status = 1;
            break;
        }
        // Done once a flushing call (no input left) yields nothing more. Stopping as soon as any
        // call yields nothing would skip the flush after a last block that only filled the
        // filter, and cut the sample's tail.
        if (blockFrames == 0 && framesOut == 0)
            break;
    }
    *outputFrames = produced;
    return status;
}
