#pragma once
// The built plug-in, loaded from its shared object and driven through the VST 2 interface as a
// host drives it: MIDI through the event opcode before each render, the host's transport through
// the time info, double-precision render calls. The interface tells nothing of the loader, so the
// pre-roll is paced like a host's: a number of blocks and a stretch of wall-clock time.
#include "LoaderBoxes.h"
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
    // the double-precision render. extra: blocks and time rendered after the kit is ready
    // (nothing when both are 0).
    PluginTarget(const std::string& path, const rdx::vsthost::PreRoll& extra, bool singlePrecision = false);
    ~PluginTarget() override;

    void setSampleRate(int rate) override;
    void setBlockSize(int frames) override;
    void resume() override;
    void setParameter(int index, float normalised) override;
    void render(const std::vector<BlockMidi>& midi, const HostTime& time, double* const* outputs,
                int frames) override;
    // Strikes the probe note (key 64 at velocity 1: the frame drum's slap, which every kit maps
    // and which is each kit's highest key, so it sounds only once the whole kit is in) at the
    // start of each block until an output sounds, releases it, and renders on until every output
    // has been exactly silent for probeSilenceSeconds. Meanwhile the limiters are off (a limiter
    // keeps its state while off; run over the probe its gain would not come back to 1 bit for
    // bit) and the standard note mapping is on; both switches are restored afterwards. Then the
    // extra pre-roll. Throws std::runtime_error when the plug-in's loader shows its message boxes
    // (the kit of `kitRow` did not load) or the probe does not sound within probeTimeoutSeconds of
    // wall-clock time.
    int preRoll(int kitRow, const HostTime& stopped) override;
    // Closes the plug-in; throws when its loader showed its message boxes meanwhile.
    void close() override;

    const std::string& path() const { return library_.path(); }

private:
    void setTime(const HostTime& time);
    bool anyOutputSounds(int frames) const;

    LoaderBoxes boxes_;   // before the plug-in, after it
    rdx::vsthost::PluginLibrary library_;
    std::unique_ptr<rdx::vsthost::HostedPlugin> plugin_;
    rdx::vsthost::PreRoll extra_;
};

}  // namespace rdx::render
