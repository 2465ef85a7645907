/*
 * Collects timed events per track and serialises them as a Standard MIDI File. The output is a
 * header chunk with the format, track count and division, followed by one track chunk per track.
 * Each add call checks its ranges, then stores raw event bytes with an absolute tick. toBytes
 * sorts a copy of each track by tick, turns ticks into variable-length deltas and appends the
 * end-of-track event. write passes the bytes to commitFile, which replaces any file at the path.
 */
#include "MidiFileWriter.h"

#include "FileCommit.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace rdx::writers {

namespace {

// Most significant byte first, keeping only the low byteCount bytes: 500000 in 3 bytes gives 07 A1
// 20.
void putBigEndian(std::vector<unsigned char>& out, uint32_t value, int byteCount)
{
    for (int shift = 8 * (byteCount - 1); shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

// Seven bits per byte, most significant group first, with the top bit set on all but the last
// byte: 200 gives 81 48. Ten groups cover all 64 bits.
void putVariableLength(std::vector<unsigned char>& out, uint64_t value)
{
    unsigned char groups[10];
    int count = 0;
    do {
        groups[count++] = static_cast<unsigned char>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count > 1)
        out.push_back(static_cast<unsigned char>(groups[--count] | 0x80));
    out.push_back(groups[0]);
}

void requireRange(const char* what, long long value, long long low, long long high)
{
    if (value < low || value > high)
        throw std::invalid_argument("MidiFileWriter: " + std::string(what) + " out of range " + std::to_string(low) +
                                    ".." + std::to_string(high) + " : " + std::to_string(value));
}

}  // namespace

MidiFileWriter::MidiFileWriter(int format, int division) : format_(format), division_(division)
{
    requireRange("format", format, 0, 1);
    requireRange("division", division, 1, 32767);
}

int MidiFileWriter::addTrack()
{
    // A format 0 file holds exactly one track, so a second addTrack is refused.
    if (format_ == 0 && !tracks_.empty())
        throw std::invalid_argument("MidiFileWriter::addTrack: a format 0 file holds exactly one track");
    tracks_.emplace_back();
    return static_cast<int>(tracks_.size()) - 1;
}

void MidiFileWriter::addEvent(int track, uint64_t tick, std::vector<unsigned char> bytes)
{
    // The track index must come from an earlier addTrack.
    requireRange("track", track, 0, static_cast<long long>(tracks_.size()) - 1);
    // Delta times are variable-length numbers; keep them to the 4 bytes (28 bits) every reader takes.
    if (tick > 0x0FFFFFFF)
        throw std::invalid_argument("MidiFileWriter: tick out of range 0..268435455 : " + std::to_string(tick));
    // Events may arrive out of tick order; toBytes sorts them.
    tracks_[track].push_back(Event{tick, std::move(bytes)});
}

void MidiFileWriter::addTimeSignature(int track, uint64_t tick, int numerator, int denominator)
{
    requireRange("numerator", numerator, 1, 255);
    int exponent = 0;
    // Finds the exponent with 2^exponent equal to the denominator: 8 gives 3, while 6 matches none
    // and is refused.
    while (exponent <= 6 && (1 << exponent) != denominator)
        ++exponent;
    if (exponent > 6)
        throw std::invalid_argument("MidiFileWriter::addTimeSignature: denominator is not a power of two 1..64 : " +
                                    std::to_string(denominator));
    // Clocks per metronome click and 32nd notes per quarter: the usual 24 and 8.
    addEvent(track, tick,
             {0xFF, 0x58, 0x04, static_cast<unsigned char>(numerator), static_cast<unsigned char>(exponent), 24, 8});
}

void MidiFileWriter::addTempo(int track, uint64_t tick, double bpm)
{
    // Microseconds per quarter note, rounded: 120 BPM gives 500000. Non-finite or non-positive
    // tempos map to 0 and are refused. So are tempos below about 3.58 BPM, which need more than 24
    // bits.
    const double microseconds = std::isfinite(bpm) && bpm > 0 ? std::round(60000000.0 / bpm) : 0.0;
    if (!(microseconds >= 1.0 && microseconds <= 16777215.0))
        throw std::invalid_argument("MidiFileWriter::addTempo: tempo out of range : " + std::to_string(bpm));
    const auto value = static_cast<uint32_t>(microseconds);
    std::vector<unsigned char> bytes{0xFF, 0x51, 0x03};
    putBigEndian(bytes, value, 3);
    addEvent(track, tick, std::move(bytes));
}

void MidiFileWriter::addNoteOn(int track, uint64_t tick, int channel, int note, int velocity)
{
    addNote(0x90, track, tick, channel, note, velocity);
}

void MidiFileWriter::addNoteOff(int track, uint64_t tick, int channel, int note, int velocity)
{
    addNote(0x80, track, tick, channel, note, velocity);
}

void MidiFileWriter::addNote(int status, int track, uint64_t tick, int channel, int note, int velocity)
{
    // Channels count from 1 and are stored as 0..15 in the low four bits of the status: a note-on
    // on channel 10 gives 0x99.
    requireRange("channel", channel, 1, 16);
    requireRange("note", note, 0, 127);
    requireRange("velocity", velocity, 0, 127);
    addEvent(track, tick,
             {static_cast<unsigned char>(status | (channel - 1)), static_cast<unsigned char>(note),
              static_cast<unsigned char>(velocity)});
}

std::vector<unsigned char> MidiFileWriter::toBytes() const
{
    // Checked again here because a writer may have no tracks at all.
    if (tracks_.empty() || (format_ == 0 && tracks_.size() != 1))
        throw std::runtime_error("MidiFileWriter: a format " + std::to_string(format_) +
                                 " file needs one track or more (exactly one for format 0) : " +
                                 std::to_string(tracks_.size()));
    std::vector<unsigned char> out{'M', 'T', 'h', 'd'};
    putBigEndian(out, 6, 4);
    putBigEndian(out, static_cast<uint32_t>(format_), 2);
    putBigEndian(out, static_cast<uint32_t>(tracks_.size()), 2);
    putBigEndian(out, static_cast<uint32_t>(division_), 2);

    for (const auto& unsorted : tracks_) {
        // Sorting a copy keeps toBytes const; stable_sort keeps events at the same tick in the
        // order they were added.
        std::vector<Event> events = unsorted;
        std::stable_sort(events.begin(), events.end(),
                         [](const Event& a, const Event& b) { return a.tick < b.tick; });
        std::vector<unsigned char> body;
        uint64_t previousTick = 0;
        for (const Event& event : events) {
            // Deltas are taken from the previous event, so ticks 0, 96, 96 give deltas 0, 96, 0.
            putVariableLength(body, event.tick - previousTick);
            previousTick = event.tick;
            body.insert(body.end(), event.bytes.begin(), event.bytes.end());
        }
        // End of track at delta 0, appended to every track, including an empty one.
        const unsigned char endOfTrack[] = {0x00, 0xFF, 0x2F, 0x00};
        body.insert(body.end(), std::begin(endOfTrack), std::end(endOfTrack));

        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        // The chunk length counts only the body, not the MTrk tag or this length field.
        putBigEndian(out, static_cast<uint32_t>(body.size()), 4);
        out.insert(out.end(), body.begin(), body.end());
    }
    return out;
}

void MidiFileWriter::write(const std::string& path) const
{
    // Any error in toBytes is thrown before a file is touched.
    commitFile(path, toBytes());
}

}  // namespace rdx::writers
