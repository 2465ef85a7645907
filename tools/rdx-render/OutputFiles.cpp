#include "OutputFiles.h"

#include "Int24Pack.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace rdx::render {

namespace {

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
    if (layout != OutputLayout::StereoFiles)
        return {path};
    std::vector<std::string> result;
    for (int pair = 0; pair < engineOutputCount / 2; ++pair)
        result.push_back(pairPath(path, pair));
    return result;
}

OutputFiles::OutputFiles(OutputLayout layout, const std::string& path, int sampleRate, std::uint64_t totalFrames,
                         WritePath writePath)
    : layout_(layout), writePath_(writePath), paths_(paths(layout, path))
{
    const int channels = layout == OutputLayout::Channels16 ? engineOutputCount : 2;
    if (totalFrames > WavFileOut::maxFrames(channels))
        throw std::runtime_error("the render is too long for a WAV file (4 GB at most): " + std::to_string(totalFrames) +
                                 " frames of " + std::to_string(channels) + " channels; give fewer --bars");
    for (const std::string& p : paths_)
        files_.push_back(std::make_unique<WavFileOut>(p, channels, sampleRate));
}

void OutputFiles::measure(const double* samples, int count)
{
    // The squares are added one after the other, in the order of the plain path.
    for (int n = 0; n < count; ++n) {
        const double x = samples[n];
        peak_ = std::max(peak_, std::fabs(x));
        sumOfSquares_ += x * x;
    }
    samples_ += static_cast<std::uint64_t>(count);
}

#ifdef RDX_WAV_AVX2
namespace {

// Frames [0, frames / 4 * 4): the sums into left and right, their peak into `peak`, the file's
// bytes into `out`; returns the clipped count.
__attribute__((target("avx2"))) std::uint64_t sumAvx2(const double* const* outputs, int frames, double* left,
                                                     double* right, double& peak, unsigned char* out) noexcept
{
    const __m256d signBit = _mm256_set1_pd(-0.0);
    __m256d peaks = _mm256_set1_pd(peak);
    std::uint64_t clipped = 0;
    for (int n = 0; n + 4 <= frames; n += 4) {
        __m256d l = _mm256_setzero_pd();
        __m256d r = _mm256_setzero_pd();
        for (int pair = 0; pair < engineOutputCount / 2; ++pair) {
            l = _mm256_add_pd(l, _mm256_loadu_pd(outputs[2 * pair] + n));
            r = _mm256_add_pd(r, _mm256_loadu_pd(outputs[2 * pair + 1] + n));
        }
        _mm256_storeu_pd(left + n, l);
        _mm256_storeu_pd(right + n, r);
        // Like std::max(peak, |x|): a NaN leaves the peak as it was.
        peaks = _mm256_max_pd(_mm256_andnot_pd(signBit, l), peaks);
        peaks = _mm256_max_pd(_mm256_andnot_pd(signBit, r), peaks);
        std::int32_t lv[4], rv[4];
        clipped += static_cast<std::uint64_t>(int24pack::fourToInt24(l, lv));
        clipped += static_cast<std::uint64_t>(int24pack::fourToInt24(r, rv));
        for (int k = 0; k < 4; ++k) {
            std::memcpy(out, &lv[k], 4);  // the fourth byte is overwritten by the next sample
            std::memcpy(out + 3, &rv[k], 4);
            out += 6;
        }
    }
    double lanes[4];
    _mm256_storeu_pd(lanes, peaks);
    for (double x : lanes)
        peak = std::max(peak, x);
    return clipped;
}

}  // namespace
#endif

void OutputFiles::writeSumFast(const double* const* outputs, int frames)
{
    sum_.resize(2 * static_cast<std::size_t>(frames));
    double* left = sum_.data();
    double* right = sum_.data() + frames;
    unsigned char* out = files_[0]->reserve(frames);
    std::uint64_t clipped = 0;
    double peak = peak_;
    int n = 0;
#ifdef RDX_WAV_AVX2
    if (int24pack::cpuHasAvx2()) {
        clipped = sumAvx2(outputs, frames, left, right, peak, out);
        n = frames / 4 * 4;
        out += 6 * static_cast<std::size_t>(n);
    }
#endif
    for (; n < frames; ++n) {
        double l = 0.0;
        double r = 0.0;
        for (int pair = 0; pair < engineOutputCount / 2; ++pair) {
            l += outputs[2 * pair][n];
            r += outputs[2 * pair + 1][n];
        }
        left[n] = l;
        right[n] = r;
        peak = std::max(peak, std::fabs(l));
        peak = std::max(peak, std::fabs(r));
        std::uint32_t v;
        clipped += WavFileOut::toInt24(l, v) ? 1 : 0;
        std::memcpy(out, &v, 4);
        clipped += WavFileOut::toInt24(r, v) ? 1 : 0;
        std::memcpy(out + 3, &v, 4);
        out += 6;
    }
    files_[0]->added(frames, clipped);
    peak_ = peak;
    double squares = sumOfSquares_;
    for (int n = 0; n < 2 * frames; ++n)
        squares += sum_[static_cast<std::size_t>(n)] * sum_[static_cast<std::size_t>(n)];
    sumOfSquares_ = squares;
    samples_ += 2 * static_cast<std::uint64_t>(frames);
}

void OutputFiles::write(const double* const* outputs, int frames)
{
    if (writePath_ == WritePath::fast) {
        switch (layout_) {
        case OutputLayout::StereoSum:
            if (frames > 0)
                writeSumFast(outputs, frames);
            return;
        case OutputLayout::Channels16:
            files_[0]->writeBuffered(outputs, frames);
            for (int c = 0; c < engineOutputCount; ++c)
                measure(outputs[c], frames);
            return;
        case OutputLayout::StereoFiles:
            for (int pair = 0; pair < engineOutputCount / 2; ++pair) {
                files_[static_cast<std::size_t>(pair)]->writeBuffered(outputs + 2 * pair, frames);
                measure(outputs[2 * pair], frames);
                measure(outputs[2 * pair + 1], frames);
            }
            return;
        }
    }
    switch (layout_) {
    case OutputLayout::StereoSum: {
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
    levels.rms = samples_ > 0 ? std::sqrt(sumOfSquares_ / static_cast<double>(samples_)) : 0.0;
    for (const auto& file : files_)
        levels.clipped += file->clippedSamples();
    levels.frames = files_.empty() ? 0 : files_.front()->frames();
    return levels;
}

}  // namespace rdx::render
