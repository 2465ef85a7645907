#pragma once
// Data folders for engine tests, written by the test: a kit description with its scrambled
// sample pairs, and rhythm pattern files.

#include <string>
#include <vector>

namespace enginetest {

struct Note {
    int tick; // 480 ticks per quarter note
    int note;
    int velocity = 100;
};
using Pattern = std::vector<Note>;

// Writes folder + "/data/" + identifier + ".mid": a conductor track with the metre, then one
// track per variation on channel 1 and one per fill on channel 10. A pattern lasts the bars
// that hold its notes (a note on a bar line ends the pattern there).
void writeRhythm(const std::string& folder, const std::string& identifier, const std::vector<Pattern>& variations,
                 const std::vector<Pattern>& fills = {}, int numerator = 4, int denominator = 4);

// One kit of the description, named g_kitInfo[row]. Every key it maps plays one sample of
// `frames` frames whose samples all hold `value` (left and right); with `noise`, samples drawn
// at random within +-value instead, different on each side and for each key and kit.
struct KitSpec {
    int row;
    int value;
    int frames = 64;
    bool noise = false;
};

// The keys every kit maps, with their instrument types: the eight instruments' notes, the
// side stick (37) and the other hi-hats (44, 46).
const std::vector<int>& kitKeys();

// Writes folder + "/data/SetupData.xml" with the kits (none: a description without kits) and
// their samples under folder + "/samples/", at 44100 Hz.
void writeKits(const std::string& folder, const std::vector<KitSpec>& kits);

} // namespace enginetest
