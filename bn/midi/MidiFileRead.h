#pragma once
#include "MidiFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bn {

// Event-driven Standard MIDI File reader. scan_midi() reads the header and every track and hands
// each event to the callbacks; a derived class keeps what it needs. Malformed input throws a plain
// int (codes below); whatever the callbacks collected before stays in the derived object.
//
//   79   the file cannot be opened                       121  a track length is missing
//   110  the file does not start with "MThd"             2111 the file ends inside or at a delta time
//   111  the header length is missing or below 6         2112 the file ends where a status or data byte follows
//   120  a track chunk does not start with "MTrk"        223  a data byte with no running status
//   212  the file ends at a channel message's second data byte
//   2114 the file ends at a meta event's type byte       543  a status byte 0xF1..0xFE other than 0xF7
//   2115 the file ends inside a system-exclusive or meta length
//   2116 a system-exclusive or meta body runs past the end of the file (checked before any allocation)
//
// A track ends only at its end-of-track meta event: chunk lengths are reported, not enforced.
// Loading thread only; one object per file.
class MidiFileRead : public MidiFile {
public:
    explicit MidiFileRead(const std::string& name);
    ~MidiFileRead() override;

    virtual void scan_midi();

    // Once, after the header: each value the 16-bit field as a signed short, -1 when cut off by the
    // end of the file; tracks is the low 16 bits of the track count.
    virtual void header_callback(short format, short tracks, short division) = 0;
    // which 0: a track starts (value = its declared length); which 1: its end-of-track event
    // (value = the track's time in ticks). track counts from 1.
    virtual void track_callback(short which, short track, unsigned long value) = 0;
    // Every channel message: type is the status without its channel bits (0x80..0xE0), channel
    // 1..16, data2 -1 for the one-byte messages 0xC0 and 0xD0.
    virtual void midi_event_callback(unsigned long time, short type, short channel, short data1, short data2) = 0;
    // System exclusive (status 0xF0 or 0xF7, type -1) and every meta event but end-of-track
    // (status 0xFF, type the meta type). data holds length bytes and is valid until the next event.
    virtual void sys_event_callback(unsigned long time, short status, short type, long length,
                                    const unsigned char* data) = 0;

protected:
    // A variable-length quantity; -1 at end of file.
    int64_t readvar();
    // n > 0: n bytes big-endian (-1 at end of file); n == 0: readvar(); n < 0: 0.
    int64_t readnum(int n);
    unsigned char* chrbuf_set(long size);
    // length bytes of message data, or nullptr when the file ends first.
    const unsigned char* readmsg(long length);

    void read_header();
    void read_track();
    // One event; false after the track's end-of-track event.
    bool event_distributor();
    void read_midi_event(long data1);
    bool read_meta_event();
    bool read_sys_event(long type);

private:
    std::vector<unsigned char> message_;  // grows on demand, never shrinks
    int64_t trackCount_ = 0;
    int64_t trackCounter_ = 0;
    int64_t runningStatus_ = 0;
    uint64_t currentTime_ = 0;
    const int32_t headerTag_;
    const int32_t trackTag_;
};

}  // namespace bn
