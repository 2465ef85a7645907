#pragma once
#include <vector>

namespace bn {

// One note of a pattern.
struct AutoMidiEvent {
    double position = 0.0;  // beats (quarter notes) from the pattern start
    int note = 0;
    int velocity = 0;       // 0 is kept like any other value
};

// One pattern: a track of a rhythm file.
struct MidiTrack {
    std::vector<AutoMidiEvent> events;  // in time order
    double length = 0.0;                // beats, a whole number of bars, > 0 once read
    int channel = 0;                    // 1..16, the channel of the last note-on
    int trackNumber = 0;                // in the file, counting from 1
};

// Bar length in beats of the metre numerator / denominator: 4/4 gives 4, 10/8 gives 5.
inline double barLengthBeats(double numerator, double denominator)
{
    return numerator / (denominator * 0.25);
}

}  // namespace bn
