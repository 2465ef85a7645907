#include "OutputFiles.h"

#include <algorithm>
#include <cmath>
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

OutputFiles::OutputFiles(OutputLayout layout, const std::string& path, int sampleRate, std::uint64_t totalFrames)
    : layout_(layout), paths_(paths(layout, path))
{
    const int channels = layout == OutputLayout::Channels16 ? engineOutputCount : 2;
    if (totalFrames > WavFileOut::maxFrames(channels))
        throw std::runtime_error("the render is too long for a WAV file (4 GB at most): " + std::to_string(totalFrames) +
                                 " frames of " + std::to_string(channels) + " channels; give fewer --bars");
    for (const std::string& p : paths_)
        files_.push_back(std::make_unique<WavFileOut>(p, channels, sampleRate));
}

void OutputFiles::write(const double* const* outputs, int frames)
{
    auto measure = [this](const double* samples, int count) {
        for (int n = 0; n < count; ++n) {
            const double x = samples[n];
            peak_ = std::max(peak_, std::fabs(x));
            sumOfSquares_ += x * x;
        }
        samples_ += static_cast<std::uint64_t>(count);
    };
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
