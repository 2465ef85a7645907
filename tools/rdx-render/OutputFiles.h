#pragma once
// The WAV files of one render in the chosen layout, with the levels of what went into them.
#include "RenderOptions.h"
#include "RenderTarget.h"
#include "WavFileOut.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rdx::render {

struct Levels {
    double peak = 0.0;              // largest absolute sample, full scale 1.0
    double rms = 0.0;               // over every sample of every file
    std::uint64_t clipped = 0;      // samples beyond full scale, written clipped
    std::uint64_t frames = 0;
};

// How the blocks become file bytes. Both give the same files and levels bit for bit. `plain` is
// the reference: the pairs summed into a block buffer, then converted sample by sample and
// written block by block. `fast` sums and converts in one pass into large writes.
enum class WritePath { fast, plain };

class OutputFiles {
public:
    // Creates the files' temporary files at once (an unwritable target fails here). For the 8
    // stereo files, "NAME.wav" gives "NAME-1-2.wav" .. "NAME-15-16.wav".
    OutputFiles(OutputLayout layout, const std::string& path, int sampleRate, std::uint64_t totalFrames,
                WritePath writePath = WritePath::fast);

    // The paths the files get.
    static std::vector<std::string> paths(OutputLayout layout, const std::string& path);
    // Why `totalFrames` frames do not fit the layout's files (a WAV file holds 4 GB at most);
    // empty when they do.
    static std::string tooLongReason(OutputLayout layout, std::uint64_t totalFrames);

    // outputs: the engine's 16 outputs of one block. Pairs outside `soundingPairs` (bit k: outputs
    // 2k and 2k + 1) hold +0 in every frame: the fast way leaves them out of the stereo sum (a
    // sum that starts at +0 is never -0, so adding +0 never changes it).
    void write(const double* const* outputs, int frames, unsigned soundingPairs = allOutputPairs);
    // Renames every finished file over its target.
    void commit();

    Levels levels() const;
    const std::vector<std::string>& filePaths() const { return paths_; }

private:
    void measure(const double* samples, int count);
    void writeSumFast(const double* const* outputs, int frames, unsigned soundingPairs);

    OutputLayout layout_;
    WritePath writePath_;
    std::vector<std::string> paths_;
    std::vector<std::unique_ptr<WavFileOut>> files_;
    std::vector<double> sum_;      // the plain path's stereo sum of one block: left, then right
    double peak_ = 0.0;
    double sumOfSquares_ = 0.0;
    std::uint64_t samples_ = 0;
};

}  // namespace rdx::render
