#pragma once
// The built plug-in, loaded from its shared object and driven through the VST 2 interface as a
// host drives it: MIDI through the event opcode before each render, the host's transport through
// the time info, double-precision render calls. The interface tells nothing of the loader, so the
// pre-roll is paced like a host's: a number of blocks and a stretch of wall-clock time.
#include "RenderTarget.h"

#include "VstHost.h"

#include <memory>
#include <string>

namespace rdx::render {

class PluginTarget : public RenderTarget {
public:
    // Loads `path` (empty: the plug-in built beside this program) and creates the plug-in. The
    // plug-in reads the data folder that rdx.ini names. Throws std::runtime_error when the object
    // cannot be loaded or gives no plug-in.
    // singlePrecision: processReplacing on float buffers (widened after each call) instead of
    // the double-precision render.
    PluginTarget(const std::string& path, const rdx::vsthost::PreRoll& pacing, bool singlePrecision = false);
    ~PluginTarget() override;

    void setSampleRate(int rate) override;
    void setBlockSize(int frames) override;
    void resume() override;
    void setParameter(int index, float normalised) override;
    void render(const std::vector<BlockMidi>& midi, const HostTime& time, double* const* outputs,
                int frames) override;
    int preRoll(int kitRow, const HostTime& stopped) override;

    const std::string& path() const { return library_.path(); }

private:
    void setTime(const HostTime& time);

    rdx::vsthost::PluginLibrary library_;
    std::unique_ptr<rdx::vsthost::HostedPlugin> plugin_;
    rdx::vsthost::PreRoll pacing_;
};

}  // namespace rdx::render
