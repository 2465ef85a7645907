#pragma once
#include "MidiObject.h"

namespace bn {

// One rhythm's patterns: the tracks on channel 1 are its variations, all others its fills. A
// rhythm whose file is missing or unusable has neither (see MidiData).
struct Rhythm {
    MidiObject variations;
    MidiObject fills;
};

}  // namespace bn
