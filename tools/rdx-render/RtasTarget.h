#pragma once
// The built RTAS bundle, loaded by the project's Pro Tools stand-in (rdx::rtashost) and driven as
// Pro Tools drives it: the rate through selector 7, one instance (selector 19), parameters as
// control values (selector 46; parameter i is control i + 2, control 1 being the bypass), MIDI as
// 16-byte packets in the instrument's node before each block, tempo, play state and position
// through the transport, and each block through the worker's render callback at the host's frame
// count. The bundle renders 18 channels in single precision (0/1 the main pair, 2..17 the 16
// outputs); the 16 outputs are widened to doubles. The interface tells nothing of the loader, so
// the pre-roll listens for the kit (see preRoll). One per process (the host's callback is a plain
// function); main thread only.
#include "LoaderBoxes.h"
#include "RenderTarget.h"

#include "VstHost.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rdx::rtashost {
class Host;
class RenderBlock;
struct PublishedPlugIn;
}

namespace rdx::render {

class RtasTarget : public RenderTarget {
public:
    // Registers the fake host frameworks of `frameworks` (empty: those built in this tree), opens
    // the bundle and enters it. Throws std::runtime_error when the bundle does not load or does
    // not name the instrument's type. extra: blocks and time rendered after the kit is ready
    // (nothing when both are 0).
    RtasTarget(const std::string& bundlePath, const rdx::vsthost::PreRoll& extra, const std::string& frameworks = std::string());
    ~RtasTarget() override;

    void setSampleRate(int rate) override;
    void setBlockSize(int frames) override;
    // Makes the instance (selector 19) once.
    void resume() override;
    void setParameter(int index, float normalised) override;
    void render(const std::vector<BlockMidi>& midi, const HostTime& time, double* const* outputs, int frames) override;
    // Strikes the probe note (key 64 at velocity 1: the frame drum's slap, which every kit maps
    // and which is each kit's highest key, so it sounds only once the whole kit is in) at the
    // start of each block until a channel sounds, releases it, and renders on until every
    // channel has been exactly silent for probeSilenceSeconds. Meanwhile the limiters are off (a
    // limiter keeps its state while off) and the standard note mapping is on; both controls get
    // their values back afterwards. Then the extra pre-roll. Throws std::runtime_error when the
    // plug-in's loader shows its message boxes (the kit of `kitRow` did not load) or the probe
    // does not sound within probeTimeoutSeconds.
    int preRoll(int kitRow, const HostTime& stopped) override;
    // Closes the instance (selector 20); throws when the plug-in's loader showed its message boxes
    // meanwhile.
    void close() override;

    // One block through the render callback after handing over the packets (16 bytes each) and
    // the host time; what render does before widening. For the tests and the benchmark.
    void renderBlock(const std::uint8_t* packets, int packetCount, const HostTime& time, int frames);
    // Host channel c (0 .. 17) of the last block.
    const float* channel(int c) const;
    int channelCount() const;
    // Control value (selector 45 / 46) of the instance.
    std::int32_t controlValue(int control) const;
    void setControlValue(int control, std::int32_t value);

    rdx::rtashost::Host& host() { return *host_; }
    std::uint32_t typeId() const { return typeId_; }
    std::int32_t instanceIndex() const { return index_; }

    // The bundle's control of the engine's parameter `index`.
    static constexpr int controlOfParameter(int index) { return index + 2; }

private:
    void check(std::int32_t status, const char* what) const;
    void ensureInstance();
    void closeInstance();
    bool anyChannelSounds(int frames) const;

    LoaderBoxes boxes_;   // before the bundle, after it
    std::unique_ptr<rdx::rtashost::Host> host_;
    std::unique_ptr<rdx::rtashost::PublishedPlugIn> plugIn_;
    std::unique_ptr<rdx::rtashost::RenderBlock> block_;
    rdx::vsthost::PreRoll extra_;
    int sampleRate_ = 44100;
    std::uint32_t typeId_ = 0;
    std::int32_t index_ = -1;
    int blockFrames_ = 512;
    std::vector<std::uint8_t> packets_;
};

}  // namespace rdx::render
