#pragma once
#include "MidiTrack.h"

#include <vector>

namespace bn {

// The patterns of one kind (a rhythm's variations or its fills) and the metre they play in.
class MidiObject {
public:
    void addMidiTrack(const MidiTrack& track) { tracks.push_back(track); }
    double getBarLength() const { return barLengthBeats(numerator, denominator); }

    std::vector<MidiTrack> tracks;  // in file order
    double numerator = 4.0;
    double denominator = 4.0;       // a power of two
};

}  // namespace bn
