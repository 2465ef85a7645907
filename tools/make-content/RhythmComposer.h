#pragma once
// Builds the 24 variations and 24 fills of one rhythm from its row of rhythmPatterns and the
// rhythm table's texts. Pure integer arithmetic: the same input always gives the same notes.
//
// Variations keep the skeleton's dums and teks and add, with rising index, goblet-drum ornaments
// (soft teks and kas between the strokes, then grace notes), the kit (kick on the dums, snare or
// side stick on the teks), a cymbal figure and a colour (tambourine, finger cymbals, frame drum,
// toms). Variation 0 is the plain groove with ornaments, kit and hi-hat; 14 the full groove.
// Fill i goes with variation i: it is one bar, the last bar of the cycle, grooving as variation i
// until a roll takes over and builds with rising velocity to the bar's end; higher indices start
// the roll earlier and roll faster.
#include "RhythmPatterns.h"

#include <cstdint>
#include <string>
#include <vector>

namespace content {

constexpr int patternsPerKind = 24;
constexpr int variationChannel = 1;
constexpr int fillChannel = 10;

struct Metre {
    int numerator = 4;
    int denominator = 4;         // 1, 2, 4, 8, 16 or 32
    std::vector<int> grouping;   // in units of the denominator; empty when the text names none
    int barTicks() const { return numerator * 4 * ticksPerQuarter / denominator; }
    int unitTicks() const { return 4 * ticksPerQuarter / denominator; }
};

// "10/8 (3+2+2+3)" or "4/4". Throws std::invalid_argument naming the text.
Metre parseMetre(const std::string& text);

// True for the notes of noteLayout, the only ones a rhythm may play.
bool isLayoutNote(int note);

// The middle of a tempo range text such as "80-120" (gives 100). Throws std::invalid_argument.
int middleTempoBpm(const std::string& tempoRange);

struct PatternNote {
    uint32_t tick;         // from the pattern start, ticksPerQuarter to a quarter note
    int note;              // a note of noteLayout
    int velocity;          // 1..127
    uint32_t lengthTicks;  // at least 1; the note ends at or before the pattern end
};

struct Pattern {
    int channel = variationChannel;  // variationChannel or fillChannel
    uint32_t lengthTicks = 0;        // whole bars
    std::vector<PatternNote> notes;  // by tick, then by note number
};

struct RhythmScore {
    Metre metre;
    int tempoBpm = 120;
    std::vector<Pattern> variations;  // patternsPerKind, all of the cycle's length
    std::vector<Pattern> fills;       // patternsPerKind, one bar each
};

// rhythmIndex: row of the rhythm table (0..35); name, metre and tempoRange: that row's texts.
// Throws std::logic_error when the row's description does not fit its metre or breaks a content
// rule (a note outside noteLayout, a last note outside the final bar).
RhythmScore composeRhythm(int rhythmIndex, const std::string& name, const std::string& metre,
                          const std::string& tempoRange);

}  // namespace content
