/*
 * Writes one render's blocks into the WAV files of the chosen layout and keeps the peak, sum of
 * squares and sample count that levels() turns into peak and RMS. The constructor checks the
 * length and opens every file before any block is written. write takes each block one of two ways.
 * The plain way sums into sum_ and writes through WavFileOut::write. The fast way uses
 * writeBuffered, or writeSumFast, which has an AVX2 kernel when the processor has AVX2. Every way
 * feeds the squares through the same four-lane order, so the levels match bit for bit.
 */
#include "OutputFiles.h"

#include "Int24Pack.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace rdx::render {

namespace {

// For example, "out/mix.wav" with pair 0 gives "out/mix-1-2.wav". A dot that lies only in a folder
// name, as in "a.b/mix", does not count as an extension, and ".wav" is appended.
std::string pairPath(const std::string& path, int pair)
{
    const std::string suffix = "-" + std::to_string(2 * pair + 1) + "-" + std::to_string(2 * pair + 2);
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + suffix + ".wav";
    return path.substr(0, dot) + suffix + path.substr(dot);
}

}  // namespace

std::vector<std::string> OutputFiles::paths(OutputLayout layout, const std::string& path)
{
    // Both other layouts write one file at the given path.
    if (layout != OutputLayout::StereoFiles)
        return {path};
    std::vector<std::string> result;
    for (int pair = 0; pair < engineOutputCount / 2; ++pair)
        result.push_back(pairPath(path, pair));
    return result;
}

std::string OutputFiles::tooLongReason(OutputLayout layout, std::uint64_t totalFrames)
{
    // The limit is per file. Channels16 puts every output in one file, while both stereo layouts
    // hold 2 channels in each file.
    const int channels = layout == OutputLayout::Channels16 ? engineOutputCount : 2;
    if (totalFrames <= WavFileOut::maxFrames(channels))
        return {};
    return "the render is too long for a WAV file (4 GB at most): " + std::to_string(totalFrames) + " frames of " +
           std::to_string(channels) + " channels";
}

OutputFiles::OutputFiles(OutputLayout layout, const std::string& path, int sampleRate, std::uint64_t totalFrames,
                         WritePath writePath)
    : layout_(layout), writePath_(writePath), paths_(paths(layout, path))
{
    const std::string tooLong = tooLongReason(layout, totalFrames);
    if (!tooLong.empty())
        throw std::runtime_error(tooLong);
    // The same channel count tooLongReason checked against.
    const int channels = layout == OutputLayout::Channels16 ? engineOutputCount : 2;
    for (const std::string& p : paths_)
        files_.push_back(std::make_unique<WavFileOut>(p, channels, sampleRate));
}

namespace {

// The squares of one channel's block go into four running sums, sample n into sum n % 4, joined
// as (s0 + s1) + (s2 + s3) and added to the total once per block: an order the vector unit keeps
// (the plain and the fast path give the same RMS bit for bit).
double joinSquares(const double (&lanes)[4])
{
    return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
}

}  // namespace

void OutputFiles::measure(const double* samples, int count)
{
    double squares[4] = {0.0, 0.0, 0.0, 0.0};
    for (int n = 0; n < count; ++n) {
        const double x = samples[n];
        peak_ = std::max(peak_, std::fabs(x));
        // Sample n goes into lane n & 3, the order the vector kernel and writeSumFast keep. A NaN
        // sample leaves the peak unchanged, because std::max keeps its first argument.
        squares[n & 3] += x * x;
    }
    sumOfSquares_ += joinSquares(squares);
    samples_ += static_cast<std::uint64_t>(count);
}

#ifdef RDX_WAV_AVX2
namespace {

// Frames [0, frames / 4 * 4) of the stereo sum of the `count` pairs lefts[k], rights[k]: the sums'
// peak into `peak`, their squares into the four running sums of each side (frame n into lane
// n % 4), the file's bytes into `out`; returns the clipped count.
__attribute__((target("avx2"))) std::uint64_t sumAvx2(const double* const* lefts, const double* const* rights, int count,
                                                     int frames, double& peak, double (&leftSquares)[4],
                                                     double (&rightSquares)[4], unsigned char* out) noexcept
{
    const __m256d signBit = _mm256_set1_pd(-0.0);
    __m256d peaks = _mm256_set1_pd(peak);
    __m256d leftSum = _mm256_setzero_pd();
    __m256d rightSum = _mm256_setzero_pd();
    std::uint64_t clipped = 0;
    // Only whole groups of four frames run here, and writeSumFast's scalar loop does the rest. The
    // pairs are added from zero in the same order as in that loop, so the sums match.
    for (int n = 0; n + 4 <= frames; n += 4) {
        __m256d l = _mm256_setzero_pd();
        __m256d r = _mm256_setzero_pd();
        for (int pair = 0; pair < count; ++pair) {
            l = _mm256_add_pd(l, _mm256_loadu_pd(lefts[pair] + n));
            r = _mm256_add_pd(r, _mm256_loadu_pd(rights[pair] + n));
        }
        // Like std::max(peak, |x|): a NaN leaves the peak as it was.
        peaks = _mm256_max_pd(_mm256_andnot_pd(signBit, l), peaks);
        peaks = _mm256_max_pd(_mm256_andnot_pd(signBit, r), peaks);
        leftSum = _mm256_add_pd(leftSum, _mm256_mul_pd(l, l));
        rightSum = _mm256_add_pd(rightSum, _mm256_mul_pd(r, r));
        __m128i lv, rv;
        clipped += static_cast<std::uint64_t>(int24pack::fourToInt24(l, lv));
        clipped += static_cast<std::uint64_t>(int24pack::fourToInt24(r, rv));
        // storeFourStereo writes 28 bytes, but out advances by 24, so the next group overwrites
        // the 4 extra bytes.
        int24pack::storeFourStereo(lv, rv, out);
        out += 24;
    }
    double lanes[4];
    // Folds the four lane maxima into the running peak.
    _mm256_storeu_pd(lanes, peaks);
    for (double x : lanes)
        peak = std::max(peak, x);
    _mm256_storeu_pd(leftSquares, leftSum);
    _mm256_storeu_pd(rightSquares, rightSum);
    return clipped;
}

}  // namespace
#endif

void OutputFiles::writeSumFast(const double* const* outputs, int frames, unsigned soundingPairs)
{
    // Sized for every pair, though only the count sounding pairs are filled. Silent pairs are
    // skipped because they hold +0.
    const double* lefts[engineOutputCount / 2];
    const double* rights[engineOutputCount / 2];
    int count = 0;
    for (int pair = 0; pair < engineOutputCount / 2; ++pair) {
        if (!(soundingPairs & (1u << pair)))
            continue;
        lefts[count] = outputs[2 * pair];
        rights[count] = outputs[2 * pair + 1];
        ++count;
    }
    // The bytes go straight into the file's reserved space, and added() then records the frames
    // and clipped samples.
    unsigned char* out = files_[0]->reserve(frames);
    std::uint64_t clipped = 0;
    double peak = peak_;
    double leftSquares[4] = {0.0, 0.0, 0.0, 0.0};
    double rightSquares[4] = {0.0, 0.0, 0.0, 0.0};
    int n = 0;
#ifdef RDX_WAV_AVX2
    if (int24pack::cpuHasAvx2()) {
        clipped = sumAvx2(lefts, rights, count, frames, peak, leftSquares, rightSquares, out);
        // Resumes at the first frame the vector loop left. For example, with 10 frames, n becomes
        // 8 and out moves 48 bytes at 6 bytes per stereo frame, leaving frames 8 and 9 to the
        // scalar loop.
        n = frames / 4 * 4;
        out += 6 * static_cast<std::size_t>(n);
    }
#endif
    for (; n < frames; ++n) {
        double l = 0.0;
        double r = 0.0;
        for (int pair = 0; pair < count; ++pair) {
            l += lefts[pair][n];
            r += rights[pair][n];
        }
        peak = std::max(peak, std::fabs(l));
        peak = std::max(peak, std::fabs(r));
        // Vector groups start at multiples of 4, so frame n here goes into the same lane n & 3
        // that the vector kernel would use.
        leftSquares[n & 3] += l * l;
        rightSquares[n & 3] += r * r;
        std::uint32_t v;
        clipped += WavFileOut::toInt24(l, v) ? 1 : 0;
        // Each 4-byte copy writes one byte past the 3-byte sample, and the next sample's copy
        // overwrites that byte.
        std::memcpy(out, &v, 4);
        clipped += WavFileOut::toInt24(r, v) ? 1 : 0;
        std::memcpy(out + 3, &v, 4);
        out += 6;
    }
    files_[0]->added(frames, clipped);
    peak_ = peak;
    // As the plain path measures the left block, then the right.
    sumOfSquares_ += joinSquares(leftSquares);
    sumOfSquares_ += joinSquares(rightSquares);
    samples_ += 2 * static_cast<std::uint64_t>(frames);
}

void OutputFiles::write(const double* const* outputs, int frames, unsigned soundingPairs)
{
    if (writePath_ == WritePath::fast) {
        switch (layout_) {
        case OutputLayout::StereoSum:
            if (frames > 0)
                writeSumFast(outputs, frames, soundingPairs);
            return;
        case OutputLayout::Channels16:
            // Levels are measured channel by channel in the same order as the plain path, so the
            // running sums match.
            files_[0]->writeBuffered(outputs, frames);
            for (int c = 0; c < engineOutputCount; ++c)
                measure(outputs[c], frames);
            return;
        case OutputLayout::StereoFiles:
            for (int pair = 0; pair < engineOutputCount / 2; ++pair) {
                // outputs + 2 * pair gives the pair's two channel pointers as that file's stereo
                // channels.
                files_[static_cast<std::size_t>(pair)]->writeBuffered(outputs + 2 * pair, frames);
                measure(outputs[2 * pair], frames);
                measure(outputs[2 * pair + 1], frames);
            }
            return;
        }
    }
    switch (layout_) {
    case OutputLayout::StereoSum: {
        // Cleared to zero every block and laid out as left then right. Every pair is summed here,
        // silent ones included.
        sum_.assign(2 * static_cast<std::size_t>(frames), 0.0);
        double* left = sum_.data();
        double* right = sum_.data() + frames;
        for (int pair = 0; pair < engineOutputCount / 2; ++pair) {
            const double* l = outputs[2 * pair];
            const double* r = outputs[2 * pair + 1];
            for (int n = 0; n < frames; ++n) {
                left[n] += l[n];
                right[n] += r[n];
            }
        }
        const double* const channels[2] = {left, right};
        files_[0]->write(channels, frames);
        measure(left, frames);
        measure(right, frames);
        break;
    }
    case OutputLayout::Channels16:
        files_[0]->write(outputs, frames);
        for (int c = 0; c < engineOutputCount; ++c)
            measure(outputs[c], frames);
        break;
    case OutputLayout::StereoFiles:
        for (int pair = 0; pair < engineOutputCount / 2; ++pair) {
            files_[static_cast<std::size_t>(pair)]->write(outputs + 2 * pair, frames);
            measure(outputs[2 * pair], frames);
            measure(outputs[2 * pair + 1], frames);
        }
        break;
    }
}

void OutputFiles::commit()
{
    for (auto& file : files_)
        file->commit();
}

Levels OutputFiles::levels() const
{
    Levels levels;
    levels.peak = peak_;
    // With no samples measured, RMS is 0 rather than a division by zero.
    levels.rms = samples_ > 0 ? std::sqrt(sumOfSquares_ / static_cast<double>(samples_)) : 0.0;
    for (const auto& file : files_)
        levels.clipped += file->clippedSamples();
    // Every file receives each block, so the first file's frame count stands for all of them.
    levels.frames = files_.empty() ? 0 : files_.front()->frames();
    return levels;
}

}  // namespace rdx::render
