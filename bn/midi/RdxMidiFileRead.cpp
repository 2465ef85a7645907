#include "RdxMidiFileRead.h"

#include <cmath>

namespace bn {

RdxMidiFileRead::RdxMidiFileRead(const std::string& name) : MidiFileRead(name) {}

void RdxMidiFileRead::header_callback(short, short, short division)
{
    division_ = division;
}

void RdxMidiFileRead::track_callback(short which, short track, unsigned long)
{
    if (which == 0) {
        lastPosition_ = 0.0;
        MidiTrack fresh;
        fresh.trackNumber = track;
        tracks_.push_back(fresh);
        return;
    }
    if (tracks_.empty())
        return;
    MidiTrack& current = tracks_.back();
    if (current.events.empty()) {
        // A conductor track (metre, tempo) or one without note-ons leaves no pattern.
        tracks_.pop_back();
        return;
    }
    const double bar = barLengthBeats(numerator_, denominator_);
    const double bars = std::ceil(lastPosition_ / bar);
    // A pattern whose notes all stand at its start still lasts one bar.
    current.length = (bars < 1.0 ? 1.0 : bars) * bar;
}

void RdxMidiFileRead::midi_event_callback(unsigned long time, short type, short channel, short data1, short data2)
{
    if (type != 0x90 || division_ <= 0 || tracks_.empty())
        return;
    const double position = static_cast<double>(time) / division_;
    if (position > lastPosition_)
        lastPosition_ = position;
    MidiTrack& current = tracks_.back();
    current.channel = channel;
    current.events.push_back(AutoMidiEvent{position, data1, data2});
}

void RdxMidiFileRead::sys_event_callback(unsigned long, short status, short type, long length,
                                         const unsigned char* data)
{
    if (status != 0xFF || type != 0x58)
        return;
    // A short event, a numerator of 0 or a denominator above 2^6 would make the bar empty or
    // absurd: such events are ignored and the metre stays as it was.
    if (length < 2 || data[0] == 0 || data[1] > 6)
        return;
    numerator_ = data[0];
    denominator_ = static_cast<double>(1 << data[1]);
}

}  // namespace bn
