#pragma once
// The engine object driven in this process, as the plug-in shell drives it: parameters through
// setPadValue, MIDI through dispatchMidiEvent, the host's time, then process.
#include "RenderTarget.h"

#include "PluginProcess.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rdx::render {

class EngineTarget : public RenderTarget {
public:
    // Builds the engine on the data folder `dataFolder` (empty: the one rdx.ini names). The engine
    // reads its rhythms and the kit description and starts its loader thread. Throws
    // std::runtime_error with the engine's message when it cannot start.
    explicit EngineTarget(const std::string& dataFolder, double loadTimeoutSeconds = 60.0);
    ~EngineTarget() override;

    void setSampleRate(int rate) override;
    void setBlockSize(int frames) override;
    void setParameter(int index, float normalised) override;
    void render(const std::vector<BlockMidi>& midi, const HostTime& time, double* const* outputs,
                int frames) override;
    // Renders until the loader is idle and every key slot of the kit's map is in place.
    int preRoll(int kitRow, const HostTime& stopped) override;
    // The engine hands out each block's limiter stage, and finishRender runs it.
    bool splitRenders(int depth) override;
    unsigned unfinishedPairs() const override;
    void finishRender(double* const* outputs) override;

    PluginProcess& engine() { return *engine_; }

private:
    bool kitInPlace(const std::string& kitName) const;

    std::shared_ptr<PluginProcess> engine_;
    int blockFrames_ = 512;
    // While split: the stages of the calls not yet finished, call n at n % size. Render writes a
    // place only once the renderer has seen the call that used it before finished.
    // Empty for a call whose stage the engine ran itself.
    std::vector<std::optional<PluginProcess::LimiterStage>> stages_;
    std::uint64_t rendered_ = 0;   // the rendering thread's
    std::uint64_t finished_ = 0;   // the finishing thread's
    double loadTimeoutSeconds_;
};

}  // namespace rdx::render
