#pragma once

namespace bn {
namespace audio {

// The engine as a plug-in shell drives it, on the host's buffers of `SampleType`.
template <class SampleType>
class BasicAudioProcess {
public:
    virtual ~BasicAudioProcess() = default;

    // Audio thread. Renders `frames` frames into outputs[firstOutput .. firstOutput +
    // outputCount - 1]; `inputs` may be null when the plug-in has none. Never allocates,
    // locks, touches a file or throws.
    virtual void process(SampleType** inputs, SampleType** outputs, int frames, int firstOutput, int outputCount) noexcept = 0;
    // Main thread, in Hz.
    virtual void setSampleRate(float rate) = 0;
    // Main thread. Only stored; the engine does not read it.
    virtual void setBlockSize(int frames) { blockSize_ = frames; }
    int getBlockSize() const { return blockSize_; }

private:
    int blockSize_ = 0;
};

using AudioProcess = BasicAudioProcess<double>;

}  // namespace audio
}  // namespace bn
