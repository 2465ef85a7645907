#pragma once
// A small data folder for the plug-in's tests, written at run time: one kit under the name the
// engine loads first (row 6 of the kit table) with a kick on 36 (dry and "Reverb" channels), a
// snare on 38 and a hi-hat on 42, each a short scrambled 24-bit WAV pair; and the first rhythm's
// file "100.mid" in 4/4 with two one-bar variations on channel 1 and a fill on channel 10.
#include <string>

namespace vsttest {

// Writes the folder's "data/" and "samples/" under `folder`. Throws on a write error.
void writeFixtureDataFolder(const std::string& folder);

// Frames of each fixture sample at 44100 Hz.
constexpr int fixtureSampleFrames = 6000;

}  // namespace vsttest
