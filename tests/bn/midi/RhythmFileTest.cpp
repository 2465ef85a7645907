/*
 * Checks how MIDI rhythm files become Rhythm values and how MidiData loads a list of them. Most
 * inputs are written as midicsv text and compiled by the external csvmidi tool, so the parser is
 * tested against an independent writer; smfbytes builds the files no writer would make. readRhythm
 * splits note tracks into variations and fills and records note-ons as beat positions with metre
 * and bar-rounded lengths. MidiData::process appends one Rhythm per name and collects a Problem
 * for each file that yields no notes, without showing alerts. DataFolderOverride points the
 * data-folder lookup at a temporary folder for the tests that go through rhythm names.
 */
#include "Alert.h"
#include "MainPath.h"
#include "MidiData.h"
#include "RdxMidiFileRead.h"
#include "Fifo.h"
#include "SmfBytes.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

using testfiles::TempFolder;

namespace {

// Makes a MIDI file from midicsv text with csvmidi, an independent writer.
std::string csvmidiFile(const TempFolder& folder, const std::string& name, const std::string& csv)
{
    const std::string csvPath = folder.file(name + ".csv");
    const std::string midiPath = folder.file(name);
    testfiles::writeText(csvPath, csv);
    int status = 0;
    // stderr is merged into the captured output so that a csvmidi failure message shows in the
    // failing expectation. EXPECT rather than ASSERT lets the path be returned either way.
    const std::string output = testfiles::runCommand(std::string(CSVMIDI) + " " + testfiles::shellQuoted(csvPath) +
                                                         " " + testfiles::shellQuoted(midiPath) + " 2>&1",
                                                     status);
    EXPECT_EQ(status, 0) << output;
    return midiPath;
}

// A conductor track with the given metre, then one track of notes at the given ticks on `channel`
// (1..16).
std::string patternCsv(int division, int numerator, int exponent, int channel, const std::vector<long>& ticks)
{
    // Format 1 with two tracks: a conductor holding the time signature and tempo, then the notes.
    // Each note is switched off 10 ticks later. ticks must not be empty, since ticks.back() sets
    // the end of the track.
    std::ostringstream csv;
    csv << "0, 0, Header, 1, 2, " << division << "\n"
        << "1, 0, Start_track\n"
        << "1, 0, Time_signature, " << numerator << ", " << exponent << ", 24, 8\n"
        << "1, 0, Tempo, 500000\n"
        << "1, 0, End_track\n"
        << "2, 0, Start_track\n";
    for (long tick : ticks)
        csv << "2, " << tick << ", Note_on_c, " << channel - 1 << ", 36, 100\n"
            << "2, " << tick + 10 << ", Note_off_c, " << channel - 1 << ", 36, 0\n";
    csv << "2, " << ticks.back() + 10 << ", End_track\n0, 0, End_of_file\n";
    return csv.str();
}

// Sets the data folder for one test and restores the default lookup afterwards.
class DataFolderOverride {
public:
    // Restores the lookup in the destructor, so a failing assertion later in the test still leaves
    // the default for the next test.
    explicit DataFolderOverride(const std::string& folder) { bn::overrideMainPath(folder); }
    ~DataFolderOverride() { bn::overrideMainPath(""); }
};

}  // namespace

TEST(RhythmFile, SplitsTracksIntoVariationsAndFillsByChannel)
{
    TempFolder folder;
    std::ostringstream csv;
    // Six tracks: the conductor (track 1, no note-ons) and five one-note tracks, 2 to 6, each with
    // a single note at 240 × t ticks.
    csv << "0, 0, Header, 1, 6, 480\n1, 0, Start_track\n1, 0, Time_signature, 4, 2, 24, 8\n"
        << "1, 0, Tempo, 500000\n1, 0, End_track\n";
    // As 1-based channels these are 1, 1, 10, 1 and 10, so tracks 4 and 6 are expected among the
    // fills and tracks 2, 3 and 5 among the variations, with file order kept.
    const int channels[] = {0, 0, 9, 0, 9};  // csv channels count from 0
    for (int t = 0; t < 5; ++t) {
        const int track = t + 2;
        csv << track << ", 0, Start_track\n"
            << track << ", " << 240 * t << ", Note_on_c, " << channels[t] << ", " << 40 + t << ", " << 60 + t << "\n"
            << track << ", 1900, End_track\n";
    }
    csv << "0, 0, End_of_file\n";
    const bn::Rhythm rhythm = bn::MidiData::readRhythm(csvmidiFile(folder, "split.mid", csv.str()));

    // The conductor track has no note-ons, so it appears in neither list; both lists carry the
    // conductor's 4/4.
    ASSERT_EQ(rhythm.variations.tracks.size(), 3u);
    ASSERT_EQ(rhythm.fills.tracks.size(), 2u);
    for (const bn::MidiObject* kind : {&rhythm.variations, &rhythm.fills}) {
        EXPECT_EQ(kind->numerator, 4.0);
        EXPECT_EQ(kind->denominator, 4.0);
    }
    const int variationTracks[] = {2, 3, 5};
    for (int i = 0; i < 3; ++i) {
        const bn::MidiTrack& track = rhythm.variations.tracks[i];
        EXPECT_EQ(track.trackNumber, variationTracks[i]);
        EXPECT_EQ(track.channel, 1);
    }
    EXPECT_EQ(rhythm.fills.tracks[0].trackNumber, 4);
    EXPECT_EQ(rhythm.fills.tracks[1].trackNumber, 6);
    EXPECT_EQ(rhythm.fills.tracks[1].channel, 10);
    // Track 5 (the fourth note track) has its note on beat 1.5: 720 ticks at 480 per beat.
    ASSERT_EQ(rhythm.variations.tracks[2].events.size(), 1u);
    EXPECT_EQ(rhythm.variations.tracks[2].events[0].position, 1.5);
    EXPECT_EQ(rhythm.variations.tracks[2].events[0].note, 43);
    // Track 5 is t = 3, so its note is 40 + 3 and its velocity 60 + 3.
    EXPECT_EQ(rhythm.variations.tracks[2].events[0].velocity, 63);
}

TEST(RhythmFile, PatternLengthIsRoundedUpToWholeBars)
{
    struct Case {
        int division, numerator, exponent;
        long lastTick;
        double length;
    };
    // Positions are tick / division in beats, and a bar spans numerator × 4 / 2^exponent beats.
    // For example, 12/8 gives 6 beats, so 3120 / 480 = 6.5 rounds up to 12. 7/8 gives 3.5 beats,
    // and 1700 / 480 ≈ 3.54 rounds up to 7.
    const Case cases[] = {
        {480, 4, 2, 7680, 16.0},   // last note exactly on a bar line
        {480, 4, 2, 7700, 20.0},   // just past it
        {480, 12, 3, 3120, 12.0},  // 12/8: bars of 6 beats, last note on beat 6.5
        {96, 10, 3, 100, 5.0},     // 10/8: bars of 5 beats
        {480, 7, 3, 1700, 7.0},    // 7/8: just past the bar line at beat 3.5
        {480, 4, 2, 0, 4.0},       // every note on beat 0: one bar, never 0
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.numerator << "/" << (1 << c.exponent) << ", division " << c.division
                                        << ", last tick " << c.lastTick);
        const bn::Rhythm rhythm = bn::MidiData::readRhythm(
            csvmidiFile(folder, "len.mid", patternCsv(c.division, c.numerator, c.exponent, 1,
                                                  c.lastTick == 0 ? std::vector<long>{0} : std::vector<long>{0, c.lastTick})));
        ASSERT_EQ(rhythm.variations.tracks.size(), 1u);
        EXPECT_EQ(rhythm.variations.tracks[0].length, c.length);
        EXPECT_EQ(rhythm.variations.tracks[0].events.back().position, static_cast<double>(c.lastTick) / c.division);
        EXPECT_EQ(rhythm.variations.numerator, c.numerator);
        EXPECT_EQ(rhythm.variations.denominator, 1 << c.exponent);
    }
}

TEST(RhythmFile, KeepsOnlyNoteOnsAndTheirLastChannel)
{
    TempFolder folder;
    // Track 1 has two note-ons, the second on csv channel 1 (channel 2) with velocity 0 at tick
    // 48. Track 2 has only a note-off, a controller and a program change. Track 3 has one note-on
    // on channel 1.
    const std::string csv =
        "0, 0, Header, 1, 3, 96\n"
        "1, 0, Start_track\n"
        "1, 0, Note_on_c, 0, 36, 100\n"
        "1, 48, Note_on_c, 1, 38, 0\n"  // channel 2 last, velocity 0 kept
        "1, 50, Note_off_c, 0, 36, 0\n"
        "1, 60, Control_c, 0, 7, 100\n"
        "1, 60, End_track\n"
        "2, 0, Start_track\n"
        "2, 0, Note_off_c, 0, 36, 0\n"
        "2, 10, Control_c, 0, 64, 127\n"
        "2, 20, Program_c, 0, 5\n"
        "2, 20, End_track\n"
        "3, 0, Start_track\n"
        "3, 0, Note_on_c, 0, 42, 80\n"
        "3, 0, End_track\n"
        "0, 0, End_of_file\n";
    const bn::Rhythm rhythm = bn::MidiData::readRhythm(csvmidiFile(folder, "kinds.mid", csv));
    // Note-offs and controllers are not kept. The velocity-0 note-on stays as an event at 48 / 96
    // = 0.5 beats, and its channel, 2, is the one reported for the track. Together with the split
    // test, a channel-1 track lands in variations and channel-2 and channel-10 tracks land in
    // fills.
    ASSERT_EQ(rhythm.fills.tracks.size(), 1u);
    const bn::MidiTrack& fill = rhythm.fills.tracks[0];
    EXPECT_EQ(fill.channel, 2);
    ASSERT_EQ(fill.events.size(), 2u);
    EXPECT_EQ(fill.events[1].position, 0.5);
    EXPECT_EQ(fill.events[1].velocity, 0);
    ASSERT_EQ(rhythm.variations.tracks.size(), 1u) << "the track without note-ons must be dropped";
    EXPECT_EQ(rhythm.variations.tracks[0].trackNumber, 3);
}

TEST(RhythmFile, UnusableTimeSignaturesAreIgnored)
{
    using namespace smfbytes;
    struct Case {
        const char* what;
        Bytes timeSignatures;
        double numerator, denominator, barBeats;
    };
    // A time signature is used only with at least two data bytes, a numerator above 0 and a usable
    // exponent. Otherwise the default 4/4 holds, or an earlier valid one stays: 6/8 gives 6 × 4 /
    // 8 = 3.0 beats. The single note at tick 0 makes each length exactly one bar.
    const Case cases[] = {
        {"none: 4/4", {}, 4, 4, 4.0},
        {"7 and 3: 7/8", {0x00, 0xFF, 0x58, 0x04, 7, 3, 24, 8}, 7, 8, 3.5},
        {"two bytes are enough", {0x00, 0xFF, 0x58, 0x02, 3, 2}, 3, 4, 3.0},
        {"one byte", {0x00, 0xFF, 0x58, 0x01, 3}, 4, 4, 4.0},
        {"numerator 0", {0x00, 0xFF, 0x58, 0x04, 0, 2, 24, 8}, 4, 4, 4.0},
        {"exponent 7", {0x00, 0xFF, 0x58, 0x04, 5, 7, 24, 8}, 4, 4, 4.0},
        {"a bad one after a good one",
         concat({{0x00, 0xFF, 0x58, 0x04, 6, 3, 24, 8}, {0x00, 0xFF, 0x58, 0x04, 0, 9, 0, 0}}), 6, 8, 3.0},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.file("metre.mid");
        // Format 1: the time signatures sit in the first track and the one note in the second, so
        // only the second reaches variations.
        testfiles::writeBytes(path, file(header(1, 2, 96), {track(concat({c.timeSignatures, endOfTrack})),
                                                            track(concat({{0x00, 0x90, 36, 100}, endOfTrack}))}));
        const bn::Rhythm rhythm = bn::MidiData::readRhythm(path);
        EXPECT_EQ(rhythm.variations.numerator, c.numerator);
        EXPECT_EQ(rhythm.variations.denominator, c.denominator);
        ASSERT_EQ(rhythm.variations.tracks.size(), 1u);
        EXPECT_EQ(rhythm.variations.tracks[0].length, c.barBeats);
    }
}

TEST(RhythmFile, DivisionOfZeroOrTimeCodeGivesAnEmptyRhythm)
{
    using namespace smfbytes;
    TempFolder folder;
    // 0 and any value with the high bit set (time-code division) give no beat scale, so both lists
    // come out empty even though the file holds notes.
    for (uint16_t division : {uint16_t(0), uint16_t(0xE728), uint16_t(0x8000)}) {
        SCOPED_TRACE(division);
        const std::string path = folder.file("division.mid");
        testfiles::writeBytes(path, file(header(0, 1, division), {track(concat({{0x00, 0x90, 36, 100},
                                                                                {0x60, 0x90, 38, 100},
                                                                                endOfTrack}))}));
        const bn::Rhythm rhythm = bn::MidiData::readRhythm(path);
        EXPECT_TRUE(rhythm.variations.tracks.empty());
        EXPECT_TRUE(rhythm.fills.tracks.empty());
    }
}

TEST(MidiData, MissingFilesKeepTheirPlaceInTheList)
{
    TempFolder folder;
    std::filesystem::create_directories(folder.file("data"));
    const DataFolderOverride dataFolder(folder.path());
    csvmidiFile(folder, "data/100.mid", patternCsv(480, 4, 2, 1, {0, 480}));
    csvmidiFile(folder, "data/102.mid", patternCsv(480, 3, 2, 10, {0, 960}));
    std::filesystem::create_directory(folder.file("data/103.mid"));  // a folder: not readable as a file

    std::vector<bn::Rhythm> rhythms(1);  // an entry already there stays
    rhythms[0].variations.numerator = 99;
    // process appends in name order, one Rhythm for each name, so 101 (absent) and 103 (a
    // directory) leave empty entries at indexes 2 and 4.
    bn::MidiData(&rhythms, {"100", "101", "102", "103"}).process();

    ASSERT_EQ(rhythms.size(), 5u);
    EXPECT_EQ(rhythms[0].variations.numerator, 99);
    ASSERT_EQ(rhythms[1].variations.tracks.size(), 1u);
    // Notes at 0 and 480 ticks lie at beats 0 and 1, and the 4/4 bar rounds this up to 4 beats.
    EXPECT_EQ(rhythms[1].variations.tracks[0].length, 4.0);
    EXPECT_TRUE(rhythms[2].variations.tracks.empty() && rhythms[2].fills.tracks.empty());
    ASSERT_EQ(rhythms[3].fills.tracks.size(), 1u);
    EXPECT_EQ(rhythms[3].fills.numerator, 3);
    // Channel 10 puts the track among the fills; notes at beats 0 and 2 in 3/4 round up to one
    // 3-beat bar.
    EXPECT_EQ(rhythms[3].fills.tracks[0].length, 3.0);
    EXPECT_TRUE(rhythms[4].variations.tracks.empty() && rhythms[4].fills.tracks.empty());
    // The path is formed from the overridden data folder, "/data/", the name and ".mid".
    EXPECT_EQ(bn::MidiData::rhythmFilePath("135"), folder.path() + "/data/135.mid");
}

TEST(MidiData, EveryFileThatGivesNoNotesIsNamedWithWhatIsWrong)
{
    TempFolder folder;
    std::filesystem::create_directories(folder.file("data"));
    const DataFolderOverride dataFolder(folder.path());
    csvmidiFile(folder, "data/100.mid", patternCsv(480, 4, 2, 1, {0, 480}));
    testfiles::writeText(folder.file("data/101.mid"), "RIFF, not a MIDI file");
    csvmidiFile(folder, "data/102.mid", patternCsv(480, 3, 2, 10, {0, 960}));
    // 104 is cut inside the header, 105 is empty, 106 ends right after a track tag, and 107 has a
    // complete header but no track, which yields "holds no notes" rather than a read error.
    testfiles::writeText(folder.file("data/104.mid"), std::string("MThd\0\0\0\6\0\1", 10));
    testfiles::writeText(folder.file("data/105.mid"), "");
    testfiles::writeText(folder.file("data/106.mid"), std::string("MThd\0\0\0\6\0\1\0\1\1\340MTrk", 18));
    testfiles::writeText(folder.file("data/107.mid"), std::string("MThd\0\0\0\6\0\1\0\0\1\340", 14));

    std::vector<std::pair<std::string, std::string>> shown;
    // The handler records any alert so the test can prove process shows none; the previous handler
    // is put back right after.
    const platform::AlertHandler previous = platform::setAlertHandler(
        [&](const std::string& title, const std::string& text) { shown.emplace_back(title, text); });
    std::vector<bn::Rhythm> rhythms;
    bn::MidiData data(&rhythms, {"100", "101", "102", "103", "104", "105", "106", "107"});
    data.process();
    platform::setAlertHandler(previous);

    ASSERT_EQ(rhythms.size(), 8u);
    EXPECT_EQ(rhythms[0].variations.tracks.size(), 1u);
    EXPECT_TRUE(rhythms[1].variations.tracks.empty() && rhythms[1].fills.tracks.empty());
    EXPECT_EQ(rhythms[2].fills.tracks.size(), 1u);
    EXPECT_TRUE(shown.empty()) << "the caller decides what to show";
    const std::string dataPath = folder.path() + "/data/";
    const std::vector<std::pair<std::string, std::string>> expected = {
        {dataPath + "101.mid", "is not a MIDI file"}, {dataPath + "103.mid", "is missing"},  {dataPath + "104.mid", "is cut short"},
        {dataPath + "105.mid", "is empty"},           {dataPath + "106.mid", "is cut short"}, {dataPath + "107.mid", "holds no notes"}};
    std::vector<std::pair<std::string, std::string>> found;
    // Problems come in name order, only for files that gave no notes; 100 and 102 have none.
    for (const bn::MidiData::Problem& problem : data.problems())
        found.emplace_back(problem.path, problem.what);
    EXPECT_EQ(found, expected);
    // Each problem becomes one prefixed line, and lines are joined by newlines with none after the
    // last.
    EXPECT_EQ(bn::MidiData::problemText({data.problems()[0], data.problems()[1]}),
              "MidiData::process: The rhythm file cannot be read : " + dataPath + "101.mid is not a MIDI file\n"
              "MidiData::process: The rhythm file cannot be read : " + dataPath + "103.mid is missing");
}

// A FIFO without a writer in place of a rhythm file once kept the loader waiting for ever.
TEST(MidiData, RhythmFilesThatAreNoFilesAreNamedWithoutWaiting)
{
    TempFolder folder;
    std::filesystem::create_directories(folder.file("data"));
    const DataFolderOverride dataFolder(folder.path());
    // A FIFO and a directory both stand where a rhythm file should be; both must be reported as
    // "is not a file" with no blocking open on the FIFO.
    testfiles::makeFifo(folder.file("data/100.mid"));
    std::filesystem::create_directory(folder.file("data/101.mid"));
    const std::string dataPath = folder.path() + "/data/";
    testfiles::returnsWithoutWaitingOn(dataPath + "100.mid", [&] {
        std::vector<bn::Rhythm> rhythms;
        bn::MidiData data(&rhythms, {"100", "101"});
        data.process();
        ASSERT_EQ(rhythms.size(), 2u);
        EXPECT_TRUE(rhythms[0].variations.tracks.empty() && rhythms[0].fills.tracks.empty());
        const std::vector<std::pair<std::string, std::string>> expected = {{dataPath + "100.mid", "is not a file"},
                                                                           {dataPath + "101.mid", "is not a file"}};
        std::vector<std::pair<std::string, std::string>> found;
        for (const bn::MidiData::Problem& problem : data.problems())
            found.emplace_back(problem.path, problem.what);
        EXPECT_EQ(found, expected);
        // readRhythm on the FIFO gives an empty rhythm, while constructing the reader directly
        // throws an int, as a missing file does.
        EXPECT_TRUE(bn::MidiData::readRhythm(dataPath + "100.mid").variations.tracks.empty());
        EXPECT_THROW(bn::RdxMidiFileRead(dataPath + "100.mid"), int);
    });
}
