#pragma once
// Renders the samples of one velocity layer of one sound, levelled: the top layer peaks at the
// sound's peak level under the kits' headroom (kitHeadroomDb; the processed hit processedTrimDb
// lower), lower layers at that x layerLevel(layer top velocity), so that with the engine's scaling
// by velocity / layer top the level grows with the velocity as a drummer's stroke does.
#include "KitCatalog.h"
#include "SynthDsp.h"

#include <cstdint>
#include <vector>

namespace content {

struct RenderedLayer {
    Stereo natural;    // empty for a processed-only sound
    Stereo processed;
    Stereo reverb;     // the room's answer only, no direct sound
};

RenderedLayer renderLayer(const SoundDef& sound, int layer);

// Full scale +-1.0 to 24-bit integers, rounded and clipped.
std::vector<int32_t> toInt24(const Signal& signal);

}  // namespace content
