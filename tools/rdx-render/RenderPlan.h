#pragma once
// Everything a render needs, resolved from the options and the data folder before the engine
// starts: rows of the rhythm and kit tables, the rhythm file's metre, the length in frames, the
// frames of accents and fills, and the MIDI input.
#include "MidiInput.h"
#include "RenderOptions.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rdx::render {

struct RenderPlan {
    int rhythmRow = -1;            // row of g_rhythmInfo; -1: no rhythm plays
    int variation = 0;             // "Sub Rhythm"
    int fill = 0;                  // "Sub Attack"
    int variationCount = 0;        // in the rhythm file
    int fillCount = 0;
    int kitRow = 6;                // row of g_kitInfo
    int bpm = 120;
    int humanize = 10;
    int mapping = 0;
    bool hostClock = false;
    int sampleRate = 44100;
    int blockFrames = 512;
    double numerator = 4.0;        // the rhythm file's metre; 4/4 without a rhythm
    double denominator = 4.0;
    double barBeats = 4.0;
    double bars = 8.0;
    std::int64_t totalFrames = 0;
    std::vector<int> fillBars;     // sorted, below bars
    std::vector<int> accentBars;   // sorted, below bars
    std::vector<TimedMidi> midi;   // sorted by frame, only those before totalFrames
    std::string dataFolder;

    double framesPerBeat() const { return 60.0 * sampleRate / bpm; }
    // Frame of the first note of bar `bar`: the sequencer's rule, floor(beat x frames per beat).
    std::int64_t barStartFrame(int bar) const;
};

// Any thread. The row of the rhythm named `text` (its name, any letter case, or its row 0..35).
// Throws std::runtime_error listing the names for an unknown one.
int findRhythmRow(const std::string& text);
// The row of the kit named `text` (its name, any letter case, or its row 0..11).
int findKitRow(const std::string& text);

// The folder getMainPath names, or `requested` when not empty.
std::string resolveDataFolder(const std::string& requested);

// Reads the rhythm file and the MIDI file. Throws std::runtime_error with a message for the user:
// a data folder without "data/SetupData.xml", an unknown rhythm or kit, a rhythm file that cannot
// be read, a variation or fill the rhythm does not have, an unreadable MIDI file, a fill or accent
// bar past the render's end.
RenderPlan makePlan(const RenderOptions& options, const std::string& dataFolder);

// One line that says what the plan renders.
std::string describe(const RenderPlan& plan);

}  // namespace rdx::render
