#pragma once

#include "MidiFilter.h"

namespace bn {
namespace audio {

// State names of the V-Drums hi-hat pedal. Neither is present before the first
// controller 4 message; afterwards exactly one is.
extern const char* const vDrumsPedalOn;  // "PedalOn": controller 4 at 64 or more
extern const char* const vDrumsPedalOff; // "PedalOff": controller 4 below 64

// Fills `filter` with the V-Drums mapping: the kit's pad notes become the instrument's own
// layout, and the hi-hat pads play closed (42) or open (46) by the pedal state that
// controller 4 keeps. Main thread, once, before the filter is queried.
void addVDrumsRules(MidiFilter& filter);

} // namespace audio
} // namespace bn
