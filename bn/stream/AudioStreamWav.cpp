#include "AudioStreamWav.h"

#include "Scramble.h"
#include "SoxrResample.h"
#include "WavRead.h"

#include <cstring>
#include <memory>
#include <stdexcept>

namespace bn {

namespace {

// Reads `frames` samples of one file into `destination` and unscrambles the first
// `scrambledBytes` of them (the count the pair's left file sets); whatever the file lacks is
// zero-filled, so no unread memory reaches the data.
void readChannel(WavRead& wav, Int24* destination, uint64_t frames, uint64_t scrambledBytes, const std::string& path)
{
    auto* bytes = reinterpret_cast<unsigned char*>(destination);
    const std::size_t wanted = static_cast<std::size_t>(3 * frames);
    std::size_t got = wav.readData(bytes, wanted);
    got -= got % 3;
    unscramble(bytes, static_cast<std::size_t>(scrambledBytes < got ? scrambledBytes : got), path);
    std::memset(bytes + got, 0, wanted - got);
}

// Frames per channel once converted from `fileRate` to `rate`: the same count when the rates are
// equal as integers, else the resampler's capacity.
uint64_t convertedFrames(uint64_t frames, double fileRate, double rate)
{
    if (static_cast<int64_t>(rate) == static_cast<int64_t>(fileRate))
        return frames;
    return static_cast<uint64_t>(static_cast<double>(frames) * (rate / fileRate) + 1.0);
}

}  // namespace

SampleData AudioStreamWav::allocate(uint64_t samples) const
{
    if (memory_)
        return memory_->allocate(static_cast<std::size_t>(samples));
    return SampleData(new Int24[static_cast<std::size_t>(samples)]);
}

void AudioStreamWav::loadSoundModule()
{
    frames_ = 0;
    channels_ = 0;
    data_.reset();
    if (!(rate_ >= 1.0 && rate_ <= 10000000.0))
        throw std::runtime_error("AudioStreamWav::loadSoundModule: unusable sample rate : " + std::to_string(rate_));

    const std::string leftPath = path_ + "-L";
    const std::string rightPath = path_ + "-R";
    WavRead left(leftPath.c_str());
    // The left file's length governs both channels.
    const uint64_t frames = left.getDataSize() / left.getBlockAlign();
    const double fileRate = left.getSampleRate();
    if (static_cast<double>(frames) / fileRate > maxSampleSeconds ||
        convertedFrames(frames, fileRate, rate_) > maxSampleFrames)
        throw std::runtime_error("File \"" + leftPath + "\" holds a sample longer than " +
                                 std::to_string(static_cast<int>(maxSampleSeconds)) + " seconds");
    const uint64_t scrambled = scrambledByteCount(frames);
    if (static_cast<int64_t>(rate_) == static_cast<int64_t>(fileRate)) {
        // At the file's rate the data is the two channels as read: read straight into it.
        SampleData data = allocate(2 * frames);
        readChannel(left, data.get(), frames, scrambled, leftPath);
        WavRead right(rightPath.c_str());
        readChannel(right, data.get() + frames, frames, scrambled, rightPath);
        data_ = std::move(data);
        frames_ = frames;
        channels_ = 2;
        return;
    }

    scratch_->reserve(static_cast<int64_t>(2 * frames));
    readChannel(left, scratch_->left.get(), frames, scrambled, leftPath);
    WavRead right(rightPath.c_str());
    readChannel(right, scratch_->right.get(), frames, scrambled, rightPath);

    const uint64_t capacity = convertedFrames(frames, fileRate, rate_);
    SampleData data = allocate(2 * capacity);
    std::memset(data.get(), 0, static_cast<std::size_t>(6 * capacity));
    const Int24* const input[2] = {scratch_->left.get(), scratch_->right.get()};
    unsigned long produced = 0;
    const int status = SoxrResample(input, data.get(), frames, capacity, &produced, fileRate, rate_, 2, 4);
    data_ = std::move(data);
    channels_ = 2;
    if (status != 0)
        return;  // 0 frames: the sample stays silent
    if (produced < capacity)
        std::memmove(data_.get() + produced, data_.get() + capacity, 3 * produced);
    frames_ = produced;
}

}  // namespace bn
