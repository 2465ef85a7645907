#include "PluginTarget.h"

#include <algorithm>
#include <stdexcept>

namespace rdx::render {

namespace {

std::string pluginPathOrBuilt(const std::string& path)
{
    return path.empty() ? rdx::vsthost::builtPluginPath() : path;
}

}  // namespace

PluginTarget::PluginTarget(const std::string& path, const rdx::vsthost::PreRoll& pacing, bool singlePrecision)
    : library_(pluginPathOrBuilt(path)), pacing_(pacing)
{
    try {
        plugin_ = std::make_unique<rdx::vsthost::HostedPlugin>(library_.entry());
    } catch (const std::exception& e) {
        throw std::runtime_error("the plug-in " + library_.path() + " did not start (" + e.what() +
                                 "); its own message above names the cause");
    }
    if (singlePrecision)
        plugin_->setPrecision(rdx::vsthost::Precision::Single);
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
    info.sampleRate = plugin_->sampleRate();
    info.tempoBpm = time.tempoBpm;
    info.samplePosition = time.samplePosition;
    info.flags = time.playing ? rdx::vsthost::playingFlags : 0;
}

void PluginTarget::render(const std::vector<BlockMidi>& midi, const HostTime& time, double* const* outputs, int frames)
{
    for (const BlockMidi& m : midi)
        if (!plugin_->queueMidi(m.frameOffset, m.status, m.data1, m.data2))
            throw std::logic_error("PluginTarget::render: more MIDI events than one block holds");
    setTime(time);
    plugin_->process(frames, outputs);
}

int PluginTarget::preRoll(int /*kitRow*/, const HostTime& stopped)
{
    setTime(stopped);
    return rdx::vsthost::preRoll(*plugin_, pacing_);
}

}  // namespace rdx::render
