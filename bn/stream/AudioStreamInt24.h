#pragma once
#include "AudioStream.h"
#include "Int24.h"
#include "SampleMemory.h"

#include <cstdint>
#include <memory>
#include <string>

namespace bn {

// A stereo stream held as packed 24-bit samples, planar: the left channel's getFrames() samples,
// then the right channel's right after them (the right sample of frame n is at getFrames() + n).
// Written once by the loader thread; afterwards the audio thread reads it without locks.
class AudioStreamInt24 : public AudioStream {
public:
    // rate: the sample rate the data is to have, in Hz.
    AudioStreamInt24(std::string path, float rate) : AudioStream(std::move(path)), rate_(rate) {}

    void loadSoundModule() override {}

    // Any thread once loaded; null before.
    virtual const Int24* getSample() const { return data_.get(); }
    virtual Int24* getSample() { return data_.get(); }
    // frames x channels x 3.
    virtual uint64_t getByteCount() const { return frames_ * channels_ * 3; }

    double getRate() const { return rate_; }
    uint64_t getFrames() const { return frames_; }
    uint64_t getChannels() const { return channels_; }

protected:
    double rate_;
    uint64_t frames_ = 0;
    uint64_t channels_ = 0;
    SampleData data_;
};

}  // namespace bn
