/*
 * Reads a Standard MIDI File event by event and passes each one to the derived class's callbacks.
 * scan_midi reads the header, then, for each track the header declares, reads the track's chunk
 * header and calls event_distributor until that track's end-of-track meta event. Running status
 * and the track time are reset at each track start. System-exclusive and meta bodies share one
 * buffer that is overwritten by the next such event. Malformed input throws the integer codes that
 * the class declaration lists.
 */
#include "MidiFileRead.h"

#include <cstdint>

namespace bn {

namespace {

// Packs four characters big-endian, so a chunk tag compares directly with the value of readnum(4).
constexpr int32_t bigEndianTag(const char (&text)[5])
{
    return static_cast<int32_t>((static_cast<uint32_t>(text[0]) << 24) | (static_cast<uint32_t>(text[1]) << 16) |
                                (static_cast<uint32_t>(text[2]) << 8) | static_cast<uint32_t>(text[3]));
}

// Zero-length bodies get this buffer, so the callbacks never receive a null pointer.
const unsigned char emptyText[1] = {0};

// Program change (0xC0) and channel pressure (0xD0) carry one data byte; every other channel
// message carries two.
bool hasOneDataByte(int64_t status)
{
    const int64_t type = status & 0xF0;
    return type == 0xC0 || type == 0xD0;
}

}  // namespace

MidiFileRead::MidiFileRead(const std::string& name)
    : MidiFile(name), headerTag_(bigEndianTag("MThd")), trackTag_(bigEndianTag("MTrk"))
{
}

MidiFileRead::~MidiFileRead() = default;

int64_t MidiFileRead::readvar()
{
    // Unsigned accumulation: an endless run of continuation bytes wraps instead of overflowing.
    uint64_t value = 0;
    for (;;) {
        const int c = std::fgetc(stream_);
        if (c == EOF)
            return -1;
        // Seven bits per byte, most significant group first: 0x81 0x00 gives (1 << 7) + 0 = 128.
        value = (value << 7) + static_cast<uint64_t>(c & 0x7F);
        if ((c & 0x80) == 0)
            return static_cast<int64_t>(value);
    }
}

int64_t MidiFileRead::readnum(int n)
{
    if (n < 0)
        return 0;
    if (n == 0)
        return readvar();
    int64_t value = 0;
    for (int i = 0; i < n; ++i) {
        const int c = std::fgetc(stream_);
        // Since -1 never equals a tag or a valid length, the caller's check catches the end of the
        // file.
        if (c == EOF)
            return -1;
        value = (value << 8) | c;
    }
    return value;
}

unsigned char* MidiFileRead::chrbuf_set(long size)
{
    if (size > 0 && static_cast<std::size_t>(size) > message_.size())
        message_.assign(static_cast<std::size_t>(size), 0);
    return message_.data();
}

const unsigned char* MidiFileRead::readmsg(long length)
{
    if (length <= 0)
        return emptyText;
    unsigned char* buffer = chrbuf_set(length);
    if (std::fread(buffer, 1, static_cast<std::size_t>(length), stream_) != static_cast<std::size_t>(length))
        return nullptr;
    return buffer;
}

void MidiFileRead::scan_midi()
{
    read_header();
    // Only the declared number of tracks is read; any bytes after them are ignored.
    for (int64_t i = 0; i < trackCount_; ++i) {
        read_track();
        while (event_distributor()) {
        }
    }
}

void MidiFileRead::read_header()
{
    if (readnum(4) != headerTag_)
        throw 110;
    const int64_t length = readnum(4);
    if (length < 6)
        throw 111;
    const int64_t format = readnum(2);
    trackCount_ = readnum(2);
    const int64_t division = readnum(2);
    // Conversions to short keep the 16-bit pattern: 0x8000 and above read as negative.
    header_callback(static_cast<short>(format), static_cast<short>(trackCount_), static_cast<short>(division));
    const uint64_t extra = static_cast<uint64_t>(length - 6);
    const uint64_t left = bytesLeft();
    // The skip over header bytes beyond the six known ones is capped at the bytes left: a length
    // of 8 skips 2.
    std::fseek(stream_, static_cast<long>(extra < left ? extra : left), SEEK_CUR);
}

void MidiFileRead::read_track()
{
    ++trackCounter_;
    if (readnum(4) != trackTag_)
        throw 120;
    const int64_t length = readnum(4);
    if (length < 0)
        throw 121;
    currentTime_ = 0;
    runningStatus_ = 0;
    track_callback(0, static_cast<short>(trackCounter_), static_cast<unsigned long>(length));
}

bool MidiFileRead::event_distributor()
{
    const int64_t delta = readvar();
    if (delta < 0)
        throw 2111;
    // Saturates rather than wraps, so that times within a track never decrease.
    const auto ticks = static_cast<uint64_t>(delta);
    currentTime_ = ticks > UINT64_MAX - currentTime_ ? UINT64_MAX : currentTime_ + ticks;
    const int c = std::fgetc(stream_);
    if (c == EOF)
        throw 2112;
    // A data byte in status position reuses the last status and becomes data1.
    if (c < 0x80) {
        if (runningStatus_ == 0)
            throw 223;
        read_midi_event(c);
        return true;
    }
    // Set before dispatch, because read_sys_event clears it again after system and meta events.
    runningStatus_ = c;
    if (c == 0xF0 || c == 0xF7)
        return read_sys_event(-1);
    if (c == 0xFF)
        return read_meta_event();
    if (c > 0xF0)
        throw 543;
    read_midi_event(std::fgetc(stream_));  // EOF arrives as -1 and the second byte then throws
    return true;
}

void MidiFileRead::read_midi_event(long data1)
{
    long data2 = -1;
    if (!hasOneDataByte(runningStatus_)) {
        data2 = std::fgetc(stream_);
        if (data2 == EOF)
            throw 212;
    }
    midi_event_callback(static_cast<unsigned long>(currentTime_), static_cast<short>(runningStatus_ & 0xF0),
                        static_cast<short>((runningStatus_ & 0x0F) + 1), static_cast<short>(data1),
                        static_cast<short>(data2));
}

bool MidiFileRead::read_meta_event()
{
    const int type = std::fgetc(stream_);
    if (type == EOF)
        throw 2114;
    return read_sys_event(type);
}

bool MidiFileRead::read_sys_event(long type)
{
    const int64_t length = readvar();
    if (length < 0)
        throw 2115;
    // A length past the end of the file is refused before the buffer grows for it.
    if (static_cast<uint64_t>(length) > bytesLeft())
        throw 2116;
    const unsigned char* data = readmsg(static_cast<long>(length));
    if (data == nullptr)
        throw 2116;
    // The end-of-track body is still read, and returning false ends the event loop for this track.
    if (type == 0x2F) {
        track_callback(1, static_cast<short>(trackCounter_), static_cast<unsigned long>(currentTime_));
        return false;
    }
    sys_event_callback(static_cast<unsigned long>(currentTime_), static_cast<short>(runningStatus_),
                       static_cast<short>(type), static_cast<long>(length), data);
    // After a system or meta event, a data byte with no new status throws 223.
    runningStatus_ = 0;
    return true;
}

}  // namespace bn
