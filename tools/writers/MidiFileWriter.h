#pragma once
// Writes Standard MIDI Files that bn::MidiFileRead reads back: format 0 or 1, time-signature and
// tempo meta events, note-on (0x90) and note-off (0x80), every track closed by end-of-track.
//
//     rdx::writers::MidiFileWriter file(1, 480);        // format 1, 480 ticks per quarter note
//     const int conductor = file.addTrack();
//     file.addTimeSignature(conductor, 0, 4, 4);
//     file.addTempo(conductor, 0, 120.0);
//     const int groove = file.addTrack();
//     file.addNoteOn(groove, 0, 1, 36, 100);            // tick 0, channel 1 (variation), note 36
//     file.addNoteOff(groove, 240, 1, 36);
//     file.write("/tmp/100.mid");                       // throws std::runtime_error on failure
//
// Ticks are absolute from the start of the track; events may be added in any order and are
// written sorted by tick, keeping the order of addition among events of the same tick.
#include <cstdint>
#include <string>
#include <vector>

namespace rdx::writers {

class MidiFileWriter {
public:
    // format: 0 (exactly one track when written) or 1. division: ticks per quarter note, 1..32767.
    // Throws std::invalid_argument for other values.
    explicit MidiFileWriter(int format = 1, int division = 480);

    // Appends an empty track; returns its index (0 for the first).
    int addTrack();
    int getTrackCount() const { return static_cast<int>(tracks_.size()); }

    // numerator 1..255; denominator a power of two 1..64 (written as its exponent).
    void addTimeSignature(int track, uint64_t tick, int numerator, int denominator);
    // bpm: beats per minute, written as whole microseconds per quarter note (1 .. 0xFFFFFF).
    void addTempo(int track, uint64_t tick, double bpm);
    // channel 1..16; note and velocity 0..127.
    void addNoteOn(int track, uint64_t tick, int channel, int note, int velocity);
    void addNoteOff(int track, uint64_t tick, int channel, int note, int velocity = 0);

    // The whole file as bytes.
    std::vector<unsigned char> toBytes() const;
    // Writes to a temporary file beside `path`, then renames it over `path`; a failed write leaves
    // an existing file untouched. Throws std::runtime_error naming the path and the cause.
    void write(const std::string& path) const;

private:
    struct Event {
        uint64_t tick;
        std::vector<unsigned char> bytes;  // status (or 0xFF, type, length) and data
    };
    void addEvent(int track, uint64_t tick, std::vector<unsigned char> bytes);
    void addNote(int status, int track, uint64_t tick, int channel, int note, int velocity);

    int format_;
    int division_;
    std::vector<std::vector<Event>> tracks_;
};

}  // namespace rdx::writers
