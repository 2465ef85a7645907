/*
 * Adapts a VST 2 plug-in, loaded from a shared object, to the RenderTarget calls the renderer
 * makes. The constructor loads the library, creates the hosted plug-in and checks its output
 * count, and most setters pass straight through to it. render queues a block's MIDI, writes the
 * transport into the plug-in's time info and processes. preRoll strikes a probe note through
 * awaitKit until the kit sounds, with two parameters forced to 0 meanwhile, then adds any extra
 * pre-roll; close drops the plug-in before boxes_ checks.
 */
#include "PluginTarget.h"

#include "KitProbe.h"
#include "PluginAudioData.h"
#include "RhythmInfo.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

namespace rdx::render {

namespace {

// An empty path falls back to the plug-in built beside this program, so callers may pass ""
// unchanged.
std::string pluginPathOrBuilt(const std::string& path)
{
    return path.empty() ? rdx::vsthost::builtPluginPath() : path;
}

}  // namespace

PluginTarget::PluginTarget(const std::string& path, const rdx::vsthost::PreRoll& extra, bool singlePrecision)
    : library_(pluginPathOrBuilt(path)), extra_(extra)
{
    try {
        // library_ is already built by the member initialisers, so its entry point is ready here;
        // any exception from creating the plug-in is rethrown naming the library path.
        plugin_ = std::make_unique<rdx::vsthost::HostedPlugin>(library_.entry());
    } catch (const std::exception& e) {
        throw std::runtime_error("the plug-in " + library_.path() + " did not start (" + e.what() +
                                 "); its own message above names the cause");
    }
    if (singlePrecision)
        plugin_->setPrecision(rdx::vsthost::Precision::Single);
    // render and anyOutputSounds both walk exactly engineOutputCount channels, so a plug-in with
    // any other count is refused here rather than read past its buffers.
    if (plugin_->outputCount() != engineOutputCount)
        throw std::runtime_error("the plug-in " + library_.path() + " has " + std::to_string(plugin_->outputCount()) +
                                 " outputs, not " + std::to_string(engineOutputCount));
}

PluginTarget::~PluginTarget() = default;

void PluginTarget::setSampleRate(int rate)
{
    plugin_->setSampleRate(static_cast<float>(rate));
}

void PluginTarget::setBlockSize(int frames)
{
    plugin_->setBlockSize(frames);
}

void PluginTarget::resume()
{
    plugin_->resume();
}

void PluginTarget::setParameter(int index, float normalised)
{
    plugin_->setParameter(index, normalised);
}

void PluginTarget::setTime(const HostTime& time)
{
    VstTimeInfo& info = plugin_->timeInfo();
    // The rate comes from the plug-in itself, so it follows the last setSampleRate call.
    info.sampleRate = plugin_->sampleRate();
    info.tempoBpm = time.tempoBpm;
    info.samplePosition = time.samplePosition;
    // Only the playing flags or none are written; every other transport flag is cleared.
    info.flags = time.playing ? rdx::vsthost::playingFlags : 0;
}

void PluginTarget::render(const std::vector<BlockMidi>& midi, const HostTime& time, double* const* outputs, int frames)
{
    // All of a block's events are queued before process, each at its frame offset; a full queue is
    // a logic_error, not a dropped event.
    for (const BlockMidi& m : midi)
        if (!plugin_->queueMidi(m.frameOffset, m.status, m.data1, m.data2))
            throw std::logic_error("PluginTarget::render: more MIDI events than one block holds");
    setTime(time);
    plugin_->process(frames, outputs);
}

bool PluginTarget::anyOutputSounds(int frames) const
{
    for (int c = 0; c < engineOutputCount; ++c) {
        const double* out = plugin_->output(c);
        // The test is exact: any nonzero sample, however small, counts as sound.
        if (std::any_of(out, out + frames, [](double v) { return v != 0.0; }))
            return true;
    }
    return false;
}

int PluginTarget::preRoll(int kitRow, const HostTime& stopped)
{
    // at() throws std::out_of_range for a kitRow outside g_kitInfo.
    boxes_.setKit(g_kitInfo.at(static_cast<std::size_t>(kitRow)));
    setTime(stopped);
    const int frames = plugin_->blockSize();
    const float limiterSwitch = plugin_->getParameter(kParamLimiterOnOff);
    const float mapping = plugin_->getParameter(kParamMapping);
    plugin_->setParameter(kParamLimiterOnOff, 0.0f);
    plugin_->setParameter(kParamMapping, 0.0f);
    int blocks = awaitKit({[this](int status, int velocity) { plugin_->queueMidi(0, status, probeKey, velocity); },
                           [this, frames] {
                               plugin_->process(frames);
                               return anyOutputSounds(frames);
                           },
                           frames, plugin_->sampleRate(), "the plug-in", &boxes_});
    plugin_->setParameter(kParamLimiterOnOff, limiterSwitch);
    plugin_->setParameter(kParamMapping, mapping);
    // The extra pre-roll runs only when either bound is set, and its blocks are added to the count
    // reported.
    if (extra_.minBlocks > 0 || extra_.minSeconds > 0.0)
        blocks += rdx::vsthost::preRoll(*plugin_, extra_);
    return blocks;
}

void PluginTarget::close()
{
    // The plug-in is destroyed first so that anything its loader shows while shutting down is seen
    // by the check.
    plugin_.reset();
    boxes_.check();
}

}  // namespace rdx::render
