#pragma once
// Finds the frames where drum hits start in rendered audio.
//
// Every generated hit rises from silence within a few frames, so a new hit shows as a jump of
// the signal's first difference above anything the sounds already ringing produced. Against a
// background, the largest first difference of the `backgroundFrames` frames before a frame:
// the frame is an onset when its own first difference passes `startRatio` times the background
// and, within `riseFrames` frames from it, one passes `ratio` times the background; when the
// jumps of the `confirmFrames` frames after it add up to `ratio` times those before it (a sample
// ending on a step is no hit); when it passes `floorLevel` times the loudest first difference of
// the signal; and when no onset was found in the `holdFrames` frames before it. A hit whose first
// sample is nearly silent is found one frame late.
#include <cstdint>
#include <vector>

struct OnsetSettings {
    double ratio = 4.0;
    double startRatio = 1.5;
    int riseFrames = 8;
    double floorLevel = 1e-3;
    int backgroundFrames = 128;
    int confirmFrames = 32;
    int holdFrames = 256;
};

std::vector<std::int64_t> detectOnsets(const std::vector<double>& signal, const OnsetSettings& settings = OnsetSettings());
