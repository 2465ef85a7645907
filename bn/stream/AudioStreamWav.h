#pragma once
#include "AudioStreamInt24.h"
#include "StreamScratch.h"

#include <cstdint>
#include <string>

namespace bn {

// The longest sample a stream takes: maxSampleSeconds of audio, and at most maxSampleFrames frames
// per channel once converted to the stream's rate (maxSampleSeconds at 192 kHz, about 346 MB of
// sample data). A damaged header or an absurd file rate must not make the loader claim gigabytes.
constexpr double maxSampleSeconds = 300.0;
constexpr uint64_t maxSampleFrames = 57600000;

// A sample read from its pair of scrambled mono WAV files, path + "-L" and path + "-R", and
// converted to the stream's rate.
class AudioStreamWav : public AudioStreamInt24 {
public:
    // scratch: the loader pass's read buffers for samples that are resampled, not owned; must
    // outlive loadSoundModule. A sample at the stream's rate is read straight into its data.
    // memory: where the data is allocated (the loader's, owned through std::shared_ptr), or null
    // for the heap.
    AudioStreamWav(std::string path, float rate, StreamScratch* scratch, SampleMemory* memory = nullptr)
        : AudioStreamInt24(std::move(path), rate), scratch_(scratch), memory_(memory)
    {
    }

    // Loader thread. Reads both files, unscrambles them and resamples them to the stream's rate
    // when the left file's rate differs from it (as an integer). The left file's length governs
    // both channels: it sets the frame count and how many leading bytes of each file are
    // scrambled. A right file shorter than the left reads as silence past its end. Throws
    // std::runtime_error with bn::WavRead's messages, or
    //   File "<path>-L" holds a sample longer than 300 seconds
    // past the bounds above (the stream is then left empty); a failing resampler leaves 0 frames,
    // a silent sample.
    void loadSoundModule() override;

private:
    SampleData allocate(uint64_t samples) const;

    StreamScratch* scratch_;
    SampleMemory* memory_;
};

}  // namespace bn
