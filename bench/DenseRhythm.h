#pragma once
// The dense rhythm the render benchmarks play: Libi, variation 20 (the most notes in any stretch
// of the generated rhythms) at 120 BPM on the internal clock, humanize 0.1, each instrument on
// its own output pair so that all 16 outputs and all eight limiters work.
#include "PluginAudioData.h"
#include "RhythmInfo.h"

#include <utility>
#include <vector>

namespace densebench {

constexpr int libi = 13;
constexpr int denseVariation = 20;
constexpr double tempoBpm = 120.0;

inline float normalised(double x, double low, double high)
{
    return static_cast<float>((x - low) / (high - low));
}

// (parameter index, normalised value) in the order a host sends them; with "Natural / Processed"
// on, instrument 0 is kit row 6.
inline std::vector<std::pair<int, float>> denseRhythmSettings()
{
    std::vector<std::pair<int, float>> values{
        {kParamInstrument, 0.0f},
        {kParamRhythm, normalised(libi, 0, kRhythmCount - 1)},
        {kParamSubRhythm, normalised(denseVariation, 0, 23)},
        {kParamHumanize, 0.1f},
        {kParamInternalBpm, 1.0f},
        {kParamBpm, normalised(tempoBpm, 20, 320)},
    };
    for (int instrument = 0; instrument < kInstrumentCount; ++instrument)
        values.emplace_back(g_mixerParams[instrument][kStripOut], static_cast<float>(instrument) / 7.0f);
    return values;
}

} // namespace densebench
