/*
 * Checks the MIDI file writer from the outside. Files it writes are decoded by the external
 * midicsv tool and compared record by record. Bad arguments must throw before they reach a track,
 * and write must either replace the target as a whole or leave the folder as it was. Each test
 * makes its own TempFolder, and writers are used in the order addTrack, add events, then write or
 * toBytes.
 */
#include "MidiFileWriter.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <stdexcept>

using rdx::writers::MidiFileWriter;
using testfiles::TempFolder;

namespace {

// midicsv's view of a file, one record per line with blanks removed.
std::vector<std::string> midicsvRecords(const std::string& path)
{
    // runCommand fills status with the tool's exit code; a non-zero status fails the test and
    // prints whatever the tool wrote.
    int status = 0;
    const std::string csv = testfiles::runCommand(std::string(MIDICSV) + " " + testfiles::shellQuoted(path), status);
    EXPECT_EQ(status, 0) << csv;
    std::vector<std::string> records;
    std::istringstream lines(csv);
    for (std::string line; std::getline(lines, line);) {
        std::string compact;
        // Dropping spaces and carriage returns makes "1, 0, Start_track" compare equal to
        // "1,0,Start_track" whatever the line endings.
        for (char c : line)
            if (c != ' ' && c != '\r')
                compact += c;
        records.push_back(compact);
    }
    return records;
}

}  // namespace

TEST(MidiFileWriter, FormatOneFileReadsBackThroughMidicsv)
{
    TempFolder folder;
    // Format 1 with 96 ticks per quarter note; the header record reads these back together with
    // the track count of 2.
    MidiFileWriter writer(1, 96);
    const int conductor = writer.addTrack();
    const int groove = writer.addTrack();
    writer.addTempo(conductor, 0, 120.0);
    writer.addTimeSignature(conductor, 0, 7, 8);
    // Added out of order: the writer sorts by tick and keeps the order of equal ticks.
    writer.addNoteOff(groove, 48, 1, 36);
    writer.addNoteOn(groove, 0, 1, 36, 100);
    writer.addNoteOn(groove, 48, 10, 38, 90);
    // The delta from the event at tick 48 is 299952, above the 16383 that two variable-length
    // bytes hold and below 2097151, so it takes three.
    writer.addNoteOff(groove, 300000, 10, 38, 64);  // a delta of three bytes
    const std::string path = folder.file("groove.mid");
    writer.write(path);

    // Tempo 120 is stored as 60000000 / 120 = 500000 microseconds per quarter, and 7/8 as 7 and
    // the power 3, since 8 = 2^3. Channels 1 and 10 come back as 0 and 9, and the note-off added
    // without a velocity carries 0. Each track ends at the tick of its last event.
    const std::vector<std::string> expected = {
        "0,0,Header,1,2,96",
        "1,0,Start_track",
        "1,0,Tempo,500000",
        "1,0,Time_signature,7,3,24,8",
        "1,0,End_track",
        "2,0,Start_track",
        "2,0,Note_on_c,0,36,100",
        "2,48,Note_off_c,0,36,0",
        "2,48,Note_on_c,9,38,90",
        "2,300000,Note_off_c,9,38,64",
        "2,300000,End_track",
        "0,0,End_of_file",
    };
    EXPECT_EQ(midicsvRecords(path), expected);
}

TEST(MidiFileWriter, FormatZeroFileHasOneTrackAndEndsIt)
{
    TempFolder folder;
    MidiFileWriter writer(0, 480);
    const int track = writer.addTrack();
    // This is the only event on the track, so End_track also lands on tick 960.
    writer.addNoteOn(track, 960, 2, 42, 1);
    // A format 0 file holds a single track, so asking for a second one throws.
    EXPECT_THROW(writer.addTrack(), std::invalid_argument);
    const std::string path = folder.file("one.mid");
    writer.write(path);
    const std::vector<std::string> expected = {
        "0,0,Header,0,1,480", "1,0,Start_track", "1,960,Note_on_c,1,42,1", "1,960,End_track", "0,0,End_of_file",
    };
    EXPECT_EQ(midicsvRecords(path), expected);
}

TEST(MidiFileWriter, RejectsValuesTheFileCannotHold)
{
    struct Case {
        const char* what;
        std::function<void(MidiFileWriter&)> call;
    };
    // Each case sits just past an edge: channels run 1 to 16, and notes and velocities 0 to 127.
    // One beat per minute needs 60000000 microseconds, against a three-byte maximum of 16777215.
    // Tick 2^28 is one past the largest four-byte variable-length value.
    const Case cases[] = {
        {"channel 0", [](MidiFileWriter& w) { w.addNoteOn(0, 0, 0, 36, 100); }},
        {"channel 17", [](MidiFileWriter& w) { w.addNoteOff(0, 0, 17, 36); }},
        {"note 128", [](MidiFileWriter& w) { w.addNoteOn(0, 0, 1, 128, 100); }},
        {"velocity -1", [](MidiFileWriter& w) { w.addNoteOn(0, 0, 1, 36, -1); }},
        {"denominator 3", [](MidiFileWriter& w) { w.addTimeSignature(0, 0, 4, 3); }},
        {"denominator 128", [](MidiFileWriter& w) { w.addTimeSignature(0, 0, 4, 128); }},
        {"numerator 0", [](MidiFileWriter& w) { w.addTimeSignature(0, 0, 0, 4); }},
        {"tempo 0", [](MidiFileWriter& w) { w.addTempo(0, 0, 0.0); }},
        {"tempo 1", [](MidiFileWriter& w) { w.addTempo(0, 0, 1.0); }},  // 60 s a beat: over 3 bytes
        {"track 1 of 1", [](MidiFileWriter& w) { w.addNoteOn(1, 0, 1, 36, 100); }},
        {"tick 2^28", [](MidiFileWriter& w) { w.addNoteOn(0, 1u << 28, 1, 36, 100); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One track is added so that track 0 exists and the only failure comes from the value
        // under test.
        MidiFileWriter writer;
        writer.addTrack();
        EXPECT_THROW(c.call(writer), std::invalid_argument);
        // The expected size is 14 bytes of header chunk, 8 of track chunk header and 4 for the
        // end-of-track event (delta 0 and three meta bytes), which is one empty track.
        EXPECT_EQ(writer.toBytes().size(), 14u + 8u + 4u) << "a rejected event must leave the track empty";
    }
    // Format 2 and a division of zero are refused at construction, and a writer without tracks
    // refuses to produce bytes.
    EXPECT_THROW(MidiFileWriter(2, 480), std::invalid_argument);
    EXPECT_THROW(MidiFileWriter(1, 0), std::invalid_argument);
    EXPECT_THROW(MidiFileWriter(1, 480).toBytes(), std::runtime_error);
}

TEST(MidiFileWriter, FailedWriteNamesThePathAndLeavesNoTemporaryFile)
{
    TempFolder folder;
    MidiFileWriter writer;
    writer.addNoteOn(writer.addTrack(), 0, 1, 36, 100);

    // The parent folder does not exist, so the write fails, and the error message must quote the
    // path it was given.
    const std::string missing = folder.file("no-such-folder/100.mid");
    try {
        writer.write(missing);
        FAIL() << "writing into a missing folder succeeded";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(missing), std::string::npos) << error.what();
    }

    // A folder in the way: the rename fails after the temporary file was written.
    const std::string blocked = folder.file("blocked.mid");
    std::filesystem::create_directory(blocked);
    std::filesystem::create_directory(blocked + "/keep");
    // The target is a non-empty directory, so replacing it fails; the check on keep shows the
    // attempt did not remove it.
    EXPECT_THROW(writer.write(blocked), std::runtime_error);
    EXPECT_TRUE(std::filesystem::is_directory(blocked + "/keep"));
    // Only blocked.mid itself may remain in the folder, so a second entry would be the leftover
    // temporary file.
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1) << "the temporary file was left behind";
}

TEST(MidiFileWriter, RewriteReplacesAnExistingFile)
{
    TempFolder folder;
    const std::string path = folder.file("100.mid");
    // The old content is longer than the new file, so a write that did not truncate would leave a
    // tail behind and the byte comparison would fail.
    testfiles::writeText(path, "an older, longer file that must be replaced entirely");
    MidiFileWriter writer;
    writer.addNoteOn(writer.addTrack(), 0, 1, 36, 100);
    writer.write(path);
    EXPECT_EQ(testfiles::readBytes(path), writer.toBytes());
}
