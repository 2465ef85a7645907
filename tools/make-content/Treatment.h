#pragma once
// What happens to a natural hit after the microphones: the "Processed" kits' equalising and
// compression, and the room that the "Reverb" channel carries.
#include "DrumSynth.h"
#include "SynthDsp.h"

#include <cstdint>

namespace content {

// The processed version of a natural hit: equalised by family, compressed, gently saturated.
// The level is left to the caller, which levels every sample anyway.
Stereo processHit(const Stereo& natural, Family family);

struct Room {
    double decaySeconds;   // RT60
    double preDelaySeconds;
    double dampingHz;      // the tail loses highs above this
    double size;           // 0.5 small .. 1.5 large: scales the delay lines
};

// The room's answer to `dry` alone (no direct sound), lengthSeconds long, faded to silence at its
// end. The same seed gives the same room.
Stereo reverbWet(const Stereo& dry, const Room& room, double lengthSeconds, uint64_t seed);

}  // namespace content
