#pragma once
// The drum and percussion models: one function of (sound parameters, hardness, seed) per family,
// each a few decaying membrane modes, metal partials and filtered noise. The result is the dry,
// untreated ("Natural") stereo hit at 44.1 kHz, not yet levelled: the catalogue scales it.
#include "SynthDsp.h"

#include <cstdint>

namespace content {

enum class Family {
    Kick,
    Snare,
    SideStick,
    Tom,
    HiHatClosed,
    HiHatPedal,
    HiHatOpen,
    Ride,
    RideBell,
    Crash,
    China,
    Splash,
    GobletDum,      // the goblet drum's low stroke in the middle of the head
    GobletTek,      // the high stroke on the rim, strong hand
    GobletKa,       // the same with the weak hand: softer and duller
    FrameDum,       // frame drum, open bass stroke
    FrameTek,       // frame drum, rim slap
    Tambourine,
    FingerCymbals,
};

struct SoundParams {
    Family family;
    double pitchHz;        // fundamental (membranes), lowest partial (metals)
    double decaySeconds;   // main time constant
    double lengthSeconds;  // sample length; the hit is faded to silence at its end
    double brightness;     // 0 dark .. 1 bright
    double extra;          // per family: snare wires, kick knock, cymbal trash, shell ring, frame buzz
    double pan;            // -1 left .. +1 right, from the listener's seat
};

// hardness: 0 a soft stroke .. 1 the hardest. Softer strokes are darker, with less attack.
Stereo synthesize(const SoundParams& params, double hardness, uint64_t seed);

}  // namespace content
