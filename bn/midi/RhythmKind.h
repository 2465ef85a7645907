#pragma once
#include "Rhythm.h"

#include <vector>

namespace bn {

// The engine's rhythm patterns, one entry per row of the rhythm table, in that order. Filled once
// by MidiData::process on the thread that creates the engine, read-only afterwards (the audio
// thread reads it without locks).
struct RhythmKind {
    std::vector<Rhythm> rhythms;
};

}  // namespace bn
