#pragma once
#include <string>

namespace bn {

// The audio of one sample channel, identified by its path.
class AudioStream {
public:
    explicit AudioStream(std::string path) : path_(std::move(path)) {}
    virtual ~AudioStream() = default;
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    // Loader thread: reads the audio into memory.
    virtual void loadSoundModule() {}

    const std::string& getPath() const { return path_; }

protected:
    std::string path_;
};

}  // namespace bn
