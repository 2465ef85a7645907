#pragma once
// The musical description of each of the 36 rhythms, in rhythm-table order: the dum/tek skeleton
// of one cycle and the grids the kit plays on. RhythmComposer builds the 24 variations and the
// 24 fills of a rhythm from its row; the metre itself comes from the rhythm table's text.

namespace content {

constexpr int ticksPerQuarter = 480;
constexpr int quarterTicks = ticksPerQuarter;
constexpr int eighthTicks = ticksPerQuarter / 2;
constexpr int sixteenthTicks = ticksPerQuarter / 4;

// Skeleton strokes, one character a step:
//   'D' dum (low, open centre stroke)   'd' soft dum
//   'T' tek (high rim stroke)           't' soft tek
//   'K' ka (rim stroke of the weak hand) 'k' soft ka
//   '-' no stroke
struct RhythmPattern {
    const char* name;      // the rhythm table's name of the row (checked when composing)
    int stepTicks;         // length of one skeleton character
    const char* skeleton;  // the whole cycle, one or two bars of the metre
    const char* answer;    // the same cycle as players vary it, same length; used by busier variations
    const char* grouping;  // accent groups in steps ("3+3+2"), repeated over the cycle; nullptr:
                           // the metre's own grouping, else groups of its beats
    int pulseTicks;        // grid of hi-hat, ride and tambourine
    int fineTicks;         // grid of the denser cymbal figures, ornaments and fill rolls
    int swingTicks;        // delay of every second fine step (0: straight)
};

constexpr int rhythmCount = 36;
extern const RhythmPattern rhythmPatterns[rhythmCount];

}  // namespace content
