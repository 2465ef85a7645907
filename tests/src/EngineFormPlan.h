#pragma once
// One render plan that both engine forms play, for the tests that compare them: compiled into
// the RTAS form's test program and into engine-form-render (the VST 2 form), which share no
// engine (the class names are the same). Only form-neutral code: parameters by name constant,
// the main pair on host channels 0 and 1 in both forms.

#include "EngineData.h"
#include "PluginProcess.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace engineform {

constexpr int planFrames = 2 * 44100;
constexpr int planBlock = 512;

constexpr int kitValue6 = 7000000; // the sample value of every key of kit row 6
constexpr int kitValue8 = 1000000; // and of kit row 8

// The fixture folder: kits 6 and 8 with a constant sample per key, each 3000 frames (a
// sixteenth at 120 BPM is 5512.5), and rhythm "100" (Ayoub-Zar, row 0) of sixteenths over
// every key of the kits with rising velocities.
inline void writePlanData(const std::string& folder)
{
    enginetest::Pattern sixteenths;
    const auto& keys = enginetest::kitKeys();
    for (int i = 0; i < 16; ++i)
        sixteenths.push_back({i * 120, keys[static_cast<std::size_t>(i) % keys.size()], 40 + i * 5});
    enginetest::writeKits(folder, {{6, kitValue6, 3000}, {8, kitValue8, 3000}});
    enginetest::writeRhythm(folder, "100", {sixteenths});
}

inline void setInt(PluginProcess& engine, int index, int value, int min, int max)
{
    engine.setPadValue(index, value == min ? 0.0f
                                           : (static_cast<float>(value - min) + 0.5f) /
                                                 (static_cast<float>(max - min) + 0.99999f));
}

// Renders empty blocks until the loader has dealt with the kit; false when it never did.
inline bool waitForKit(PluginProcess& engine)
{
    for (int i = 0; i < 200000 && engine.isKitLoading(); ++i) {
        engine.process(nullptr, nullptr, 0, 0, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    return !engine.isKitLoading();
}

// planFrames of the main pair at 44100 Hz in blocks of planBlock: the internal clock at 120 BPM,
// humanize 0, the limiter on at its defaults, every instrument on the first pair.
inline std::vector<std::vector<double>> renderPlan(PluginProcess& engine)
{
    engine.setPadValue(kParamInternalBpm, 1.0f);
    setInt(engine, kParamBpm, 120, kMinBpm, kMaxBpm);
    engine.setPadValue(kParamHumanize, 0.0f);
    setInt(engine, kParamSubRhythm, 0, 0, 23);
    engine.setPadValue(kParamPlay, 1.0f);
    std::vector<std::vector<MixSample>> block(hostChannelCount, std::vector<MixSample>(planBlock));
    std::vector<MixSample*> pointers;
    for (auto& channel : block)
        pointers.push_back(channel.data());
    std::vector<std::vector<double>> pair(2);
    for (int done = 0; done < planFrames; done += planBlock) {
        const int n = std::min(planBlock, planFrames - done);
        engine.process(nullptr, pointers.data(), n, 0, hostChannelCount);
        for (std::size_t c = 0; c < 2; ++c)
            pair[c].insert(pair[c].end(), block[c].begin(), block[c].begin() + n);
    }
    return pair;
}

// Frames where a sound starts after silence.
inline std::vector<std::int64_t> onsets(const std::vector<double>& out)
{
    std::vector<std::int64_t> found;
    for (std::size_t f = 0; f < out.size(); ++f)
        if (out[f] != 0.0 && (f == 0 || out[f - 1] == 0.0))
            found.push_back(static_cast<std::int64_t>(f));
    return found;
}

} // namespace engineform
