#pragma once
// A 24-bit PCM WAV file written frame by frame as a render goes on: mono and stereo files carry
// the plain PCM format (tag 1), wider ones the extensible format that players expect past two
// channels. The frames go to a temporary file beside the target, which is renamed over it only by
// commit: an interrupted or failed render never leaves a half-written file under the target name.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace rdx::render {

class DirectFileWriter;

class WavFileOut {
public:
    // Creates the temporary file at once, so an unwritable target fails before any rendering.
    // Throws std::runtime_error naming the path and the cause.
    WavFileOut(std::string path, int channelCount, int sampleRate);
    // Removes the temporary file unless commit ran.
    ~WavFileOut();
    WavFileOut(const WavFileOut&) = delete;
    WavFileOut& operator=(const WavFileOut&) = delete;

    // The largest frame count one file of `channelCount` channels holds (RIFF sizes are 32-bit).
    static std::uint64_t maxFrames(int channelCount);

    // Appends `frames` frames: channels[c][n] is channel c at frame n, full scale +-1.0; values
    // beyond it are clipped and counted. Throws std::runtime_error when the write fails or the
    // file would pass maxFrames.
    void write(const double* const* channels, int frames);

    // The same frames, bytes and clip count as write, converted with the vector unit where the
    // CPU has one and gathered into large writes (flushed at commit). Where the file system takes
    // direct I/O, the writes bypass the page cache on a thread of the file's own (see
    // DirectFileWriter), from the first gathered frames on.
    void writeBuffered(const double* const* channels, int frames);
    // For a caller that converts its own frames (OutputFiles): room for `frames` frames at the
    // end of the gathered bytes, 4 bytes of slack past them (a sample may be stored as 4 bytes,
    // the next overwriting the fourth); then added(frames, clipped) takes them in. Throws like
    // write when the file would pass maxFrames.
    unsigned char* reserve(int frames);
    void added(int frames, std::uint64_t clipped);

    // One sample as the file holds it: x x full scale rounded to the nearest (ties to even), held
    // to the 24-bit range (NaN as 0), the low 24 bits little-endian; true when it was clipped.
    static bool toInt24(double x, std::uint32_t& value) noexcept;

    // Writes the final sizes, closes the file and renames it over the target.
    void commit();

    const std::string& path() const { return path_; }
    std::uint64_t frames() const { return frames_; }
    std::uint64_t clippedSamples() const { return clipped_; }

private:
    std::vector<unsigned char> header() const;
    void writeHeader();
    void flush();
    // Ends the direct writes, if any: every gathered byte in the file, the stream at its end.
    void finishDirect();
    [[noreturn]] void fail(const char* what, int error);

    std::string path_;
    std::string temporary_;
    std::FILE* file_ = nullptr;
    int channelCount_;
    int sampleRate_;
    std::uint64_t frames_ = 0;
    std::uint64_t clipped_ = 0;
    std::vector<unsigned char> bytes_;  // one block's packed frames
    std::vector<unsigned char> gathered_;  // writeBuffered's frames not yet written
    std::size_t gatheredBytes_ = 0;
    std::unique_ptr<DirectFileWriter> direct_;  // the gathered frames' writer, where it could open
    bool directTried_ = false;
};

}  // namespace rdx::render
