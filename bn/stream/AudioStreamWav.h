#pragma once
#include "AudioStreamInt24.h"
#include "StreamScratch.h"

#include <string>

namespace bn {

// A sample read from its pair of scrambled mono WAV files, path + "-L" and path + "-R", and
// converted to the stream's rate.
class AudioStreamWav : public AudioStreamInt24 {
public:
    // scratch: the loader pass's read buffers, not owned; must outlive loadSoundModule.
    AudioStreamWav(std::string path, float rate, StreamScratch* scratch)
        : AudioStreamInt24(std::move(path), rate), scratch_(scratch)
    {
    }

    // Loader thread. Reads both files, unscrambles them and resamples them to the stream's rate
    // when the left file's rate differs from it (as an integer). The left file's length governs
    // both channels; data missing from either file reads as silence. Throws std::runtime_error
    // with bn::WavRead's messages (the stream is then left empty); a failing resampler leaves
    // 0 frames, a silent sample.
    void loadSoundModule() override;

private:
    StreamScratch* scratch_;
};

}  // namespace bn
