#pragma once
#include "MidiFileRead.h"
#include "MidiTrack.h"

#include <string>
#include <vector>

namespace bn {

// Reads one rhythm pattern file: every track with note-ons becomes a MidiTrack with beat
// positions and a length rounded up to whole bars; the last valid time signature gives the metre
// (4/4 until one is seen). Note-offs, controllers and other events are ignored.
class RdxMidiFileRead : public MidiFileRead {
public:
    explicit RdxMidiFileRead(const std::string& name);

    void header_callback(short format, short tracks, short division) override;
    void track_callback(short which, short track, unsigned long value) override;
    void midi_event_callback(unsigned long time, short type, short channel, short data1, short data2) override;
    void sys_event_callback(unsigned long time, short status, short type, long length,
                            const unsigned char* data) override;

    // Ticks per quarter note from the header; 0 or negative (time-code) divisions are unusable.
    short getDivision() const { return division_; }
    const std::vector<MidiTrack>& getTracks() const { return tracks_; }
    double getNumerator() const { return numerator_; }
    double getDenominator() const { return denominator_; }

private:
    short division_ = 0;
    double lastPosition_ = 0.0;
    std::vector<MidiTrack> tracks_;
    double numerator_ = 4.0;
    double denominator_ = 4.0;
};

}  // namespace bn
