/*
 * Tests the callback-driven Standard MIDI File scanner by feeding it hand-built byte files and
 * recording each callback as a text line. scanBytes writes the bytes to a temporary file and runs
 * scan_midi. It keeps the integer the scanner throws and the calls made before it stopped. The
 * tests pin down how the header, track bounds, delta times, running status, meta and
 * system-exclusive events are reported, and which error code each kind of malformed file gives.
 */
#include "MidiFileRead.h"
#include "SmfBytes.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace smfbytes;
using testfiles::TempFolder;

namespace {

// Writes every callback as one line of text.
class RecordingReader : public bn::MidiFileRead {
public:
    using bn::MidiFileRead::MidiFileRead;

    void header_callback(short format, short tracks, short division) override
    {
        log("header " + std::to_string(format) + " " + std::to_string(tracks) + " " + std::to_string(division));
    }
    // Per the expectations below, which is 0 at a track's start with value as the track's byte
    // length, and 1 at its end with value as the track's final absolute time.
    void track_callback(short which, short track, unsigned long value) override
    {
        log("track " + std::to_string(which) + " " + std::to_string(track) + " " + std::to_string(value));
    }
    // type is printed in hex and channel, data1 and data2 in decimal; a message with one data
    // byte, such as a program change, arrives with data2 as -1.
    void midi_event_callback(unsigned long time, short type, short channel, short data1, short data2) override
    {
        std::ostringstream text;
        text << "midi " << time << " 0x" << std::hex << type << std::dec << " " << channel << " " << data1 << " "
             << data2;
        log(text.str());
    }
    // For meta events type is the meta type; for system exclusive it is -1, and data holds length
    // bytes, including a closing 0xF7.
    void sys_event_callback(unsigned long time, short status, short type, long length,
                            const unsigned char* data) override
    {
        std::ostringstream text;
        text << "sys " << time << " 0x" << std::hex << status << " " << std::dec << type << " " << length << " [";
        for (long i = 0; i < length; ++i)
            text << (i ? " " : "") << static_cast<int>(data[i]);
        text << "]";
        log(text.str());
    }

    // Public so scanBytes can copy the lines out after the scan ends or throws.
    std::vector<std::string> calls;

private:
    void log(const std::string& line) { calls.push_back(line); }
};

struct ScanResult {
    std::vector<std::string> calls;
    int code = 0;  // the thrown integer, 0 when the scan finished
};

// Every call writes to the same "scan.mid", overwriting the last case, so cases in one folder
// never see each other's bytes.
ScanResult scanBytes(const TempFolder& folder, const Bytes& bytes)
{
    const std::string path = folder.file("scan.mid");
    testfiles::writeBytes(path, bytes);
    RecordingReader reader(path);
    ScanResult result;
    try {
        // Only int exceptions are caught: the tests expect the scanner to signal malformed input
        // by throwing its numeric code.
        reader.scan_midi();
    } catch (int code) {
        result.code = code;
    }
    // Copied after the catch, so callbacks made before a throw are kept.
    result.calls = reader.calls;
    return result;
}

const Bytes noteOn{0x00, 0x90, 36, 100};
// Eight continuation bytes and a final 0x7F give 9 × 7 = 63 one bits.
const Bytes hugeDelta{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};  // 2^63 - 1 ticks

}  // namespace

TEST(MidiFileRead, ReportsEveryEventOfATrackWithRunningStatus)
{
    TempFolder folder;
    // The events take 8 + 4 + 3 + 4 = 19 bytes, and their delta times 0, 0, 0x60 and 0x10 give
    // absolute times 0, 0, 96 and 112.
    const Bytes events = concat({{0x00, 0xFF, 0x58, 0x04, 4, 2, 24, 8},
                                 {0x00, 0x90, 36, 100},
                                 {0x60, 38, 90},  // running status
                                 {0x10, 0xFF, 0x2F, 0x00}});
    const ScanResult result = scanBytes(folder, file(header(0, 1, 96), {track(events)}));
    EXPECT_EQ(result.code, 0);
    const std::vector<std::string> expected = {
        "header 0 1 96",
        "track 0 1 " + std::to_string(events.size()),
        "sys 0 0xff 88 4 [4 2 24 8]",
        "midi 0 0x90 1 36 100",
        "midi 96 0x90 1 38 90",
        "track 1 1 112",
    };
    EXPECT_EQ(result.calls, expected);
}

TEST(MidiFileRead, ReadsTheFieldsThatDifferFromTheCommonCase)
{
    struct Case {
        const char* what;
        Bytes bytes;
        std::vector<std::string> expected;
    };
    // Worked cases: 0xC5 gives type 0xc0 on channel 5 + 1 = 6. 0x81 0x80 0x80 0x00 is 1 × 2^21 =
    // 2097152. Three huge deltas reach 2^63 − 1, then 2^64 − 2, and then stop at 2^64 − 1 instead
    // of wrapping. Division 0xE728 read as a signed short is -6360.
    const Case cases[] = {
        {"program change has one data byte",
         file(header(0, 1, 96), {track(concat({{0x00, 0xC5, 0x07}, endOfTrack}))}),
         {"header 0 1 96", "track 0 1 7", "midi 0 0xc0 6 7 -1", "track 1 1 0"}},
        {"header of length 8 skips two bytes",
         concat({{'M', 'T', 'h', 'd', 0, 0, 0, 8, 0, 0, 0, 1, 0, 96, 0xAA, 0xBB}, track(endOfTrack)}),
         {"header 0 1 96", "track 0 1 4", "track 1 1 0"}},
        {"meta event of length 0",
         file(header(0, 1, 96), {track(concat({{0x05, 0xFF, 0x01, 0x00}, endOfTrack}))}),
         {"header 0 1 96", "track 0 1 8", "sys 5 0xff 1 0 []", "track 1 1 5"}},
        {"four-byte delta time",
         file(header(0, 1, 96), {track(concat({{0x81, 0x80, 0x80, 0x00, 0x80, 0x00, 0x00}, endOfTrack}))}),
         {"header 0 1 96", "track 0 1 11", "midi 2097152 0x80 1 0 0", "track 1 1 2097152"}},
        {"huge delta times saturate instead of wrapping",
         file(header(0, 1, 96), {track(concat({hugeDelta, {0x90, 36, 1}, hugeDelta, {36, 2}, hugeDelta, {36, 3},
                                               endOfTrack}))}),
         {"header 0 1 96", "track 0 1 38", "midi 9223372036854775807 0x90 1 36 1",
          "midi 18446744073709551614 0x90 1 36 2", "midi 18446744073709551615 0x90 1 36 3",
          "track 1 1 18446744073709551615"}},
        {"system exclusive with status 0xF0",
         file(header(0, 1, 96), {track(concat({{0x00, 0xF0, 0x02, 0x7E, 0xF7}, endOfTrack}))}),
         {"header 0 1 96", "track 0 1 9", "sys 0 0xf0 -1 2 [126 247]", "track 1 1 0"}},
        {"time-code division reads negative, two tracks counted",
         file(header(1, 2, 0xE728), {track(endOfTrack), track(concat({noteOn, endOfTrack}))}),
         {"header 1 2 -6360", "track 0 1 4", "track 1 1 0", "track 0 2 8", "midi 0 0x90 1 36 100",
          "track 1 2 0"}},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScanResult result = scanBytes(folder, c.bytes);
        EXPECT_EQ(result.code, 0);
        EXPECT_EQ(result.calls, c.expected);
    }
}

TEST(MidiFileRead, MalformedFilesThrowTheirCode)
{
    const Bytes head = header(0, 1, 96);
    struct Case {
        const char* what;
        Bytes bytes;
        int code;
    };
    // Codes by stage: 11x for the header, 12x for a track chunk, 211x and 212 for the file ending
    // mid-event, 223 for a data byte with no running status in force, and 543 for an unsupported
    // status. A meta or system-exclusive event clears running status.
    const Case cases[] = {
        {"empty file", {}, 110},
        {"RIFF instead of MThd", {'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}, 110},
        {"header cut inside its length", {'M', 'T', 'h', 'd', 0, 0}, 111},
        {"header length 5", {'M', 'T', 'h', 'd', 0, 0, 0, 5, 0, 0, 0, 1, 0}, 111},
        {"no track after the header", head, 120},
        {"track tag MTrx", concat({head, {'M', 'T', 'r', 'x', 0, 0, 0, 4}, endOfTrack}), 120},
        {"header counts two tracks, one present", file(header(1, 2, 96), {track(endOfTrack)}), 120},
        {"track length cut", concat({head, {'M', 'T', 'r', 'k', 0, 0}}), 121},
        {"file ends at a delta time", file(head, {track(noteOn)}), 2111},
        {"file ends inside a delta time", file(head, {track({0x81})}), 2111},
        {"file ends after a delta time", file(head, {track({0x00})}), 2112},
        {"data byte without running status", file(head, {track({0x00, 36, 100})}), 223},
        {"data byte after a meta event", file(head, {track({0x00, 0xFF, 0x01, 0x01, 'x', 0x00, 36, 100})}), 223},
        {"data byte after system exclusive", file(head, {track({0x00, 0xF0, 0x01, 0xF7, 0x00, 36, 100})}), 223},
        {"file ends at the second data byte", file(head, {track({0x00, 0x90, 36})}), 212},
        {"file ends at the first data byte", file(head, {track({0x00, 0x90})}), 212},
        {"file ends at a meta type", file(head, {track({0x00, 0xFF})}), 2114},
        {"status 0xF3", file(head, {track({0x00, 0xF3, 0x01})}), 543},
        {"status 0xFE", file(head, {track({0x00, 0xFE})}), 543},
        {"file ends inside a meta length", file(head, {track({0x00, 0xFF, 0x01, 0x81})}), 2115},
        {"file ends inside a system-exclusive length", file(head, {track({0x00, 0xF0})}), 2115},
        {"meta length past the end", file(head, {track({0x00, 0xFF, 0x01, 0x7F, 'a', 'b', 'c'})}), 2116},
        // 2^60 bytes: refused before any buffer is grown for it.
        {"meta length of 2^60",
         file(head, {track({0x00, 0xFF, 0x01, 0x90, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00})}), 2116},
        {"system-exclusive length past the end", file(head, {track({0x00, 0xF7, 0x05, 1, 2})}), 2116},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(scanBytes(folder, c.bytes).code, c.code);
    }
}

TEST(MidiFileRead, EventsBeforeAFailureStayWithTheReader)
{
    TempFolder folder;
    // Track length 4 + 2 = 6; the note-on is reported before 0xF4 throws 543.
    const ScanResult result = scanBytes(folder, file(header(0, 1, 96), {track(concat({noteOn, {0x00, 0xF4}}))}));
    EXPECT_EQ(result.code, 543);
    const std::vector<std::string> expected = {"header 0 1 96", "track 0 1 6", "midi 0 0x90 1 36 100"};
    EXPECT_EQ(result.calls, expected);
}

TEST(MidiFileRead, MissingFileThrows79)
{
    TempFolder folder;
    try {
        // The constructor itself throws 79, so a missing file fails before any scan.
        RecordingReader reader(folder.file("absent.mid"));
        FAIL() << "a reader exists for a missing file";
    } catch (int code) {
        EXPECT_EQ(code, 79);
    }
}
