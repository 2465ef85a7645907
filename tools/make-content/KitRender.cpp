#include "KitRender.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

void levelTo(Stereo& sound, double peak)
{
    const double current = peakOf(sound);
    if (current > 0)
        scale(sound, peak / current);
}

// The room's answer is levelled by the geometric mean of its peak and of its RMS (against a tail's
// usual crest factor of 6): a harder stroke's room may have a sharper first reflection, and
// levelled by peak alone its layer could come out quieter than the one below.
void levelRoomTo(Stereo& room, double peak)
{
    constexpr double usualCrest = 6.0;
    const double level = std::sqrt(peakOf(room) * rmsOf(room) * usualCrest);
    if (level > 0)
        scale(room, peak / level);
}

}  // namespace

RenderedLayer renderLayer(const SoundDef& sound, int layer)
{
    const VelocityLayers& layers = layersOf(sound);
    const double peak = dbToGain(kitHeadroomDb) * sound.peak * layerLevel(layers.top[layer]);
    const std::string id = sound.set + "/" + sound.sound + "/" + std::to_string(layer);
    RenderedLayer out;
    SoundParams params = sound.params;
    params.lengthSeconds = sampleSeconds(sound, Version::Natural, layer);
    Stereo natural = synthesize(params, layers.hardness[layer], hashName(id));
    levelTo(natural, peak);
    out.processed = processHit(natural, sound.params.family);
    levelTo(out.processed, peak * dbToGain(processedTrimDb));
    out.reverb = reverbWet(natural, sound.room, sampleSeconds(sound, Version::Reverb, layer), hashName(sound.set + "/room"));
    levelRoomTo(out.reverb, peak * sound.wetRatio);
    if (!sound.processedOnly)
        out.natural = std::move(natural);
    return out;
}

std::vector<int32_t> toInt24(const Signal& signal)
{
    std::vector<int32_t> out(signal.size());
    for (std::size_t i = 0; i < signal.size(); ++i)
        out[i] = static_cast<int32_t>(std::clamp(std::lround(signal[i] * 8388607.0), -8388608L, 8388607L));
    return out;
}

}  // namespace content
