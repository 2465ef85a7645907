#pragma once
// The engine object driven in this process, as the plug-in shell drives it: parameters through
// setPadValue, MIDI through dispatchMidiEvent, the host's time, then process.
#include "RenderTarget.h"

#include <memory>
#include <string>

class PluginProcess;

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

    PluginProcess& engine() { return *engine_; }

private:
    bool kitInPlace(const std::string& kitName) const;

    std::shared_ptr<PluginProcess> engine_;
    int blockFrames_ = 512;
    double loadTimeoutSeconds_;
};

}  // namespace rdx::render
