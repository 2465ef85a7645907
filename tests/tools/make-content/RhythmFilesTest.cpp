// The rhythm files make-content writes, read back by an independent reader (python3-mido), by the
// plug-in's own reader, and by make-content's check, on a folder generated once for the suite.
#include "MidiData.h"
#include "MidiFileWriter.h"
#include "NoteLayout.h"
#include "RhythmFiles.h"
#include "RhythmInfo.h"
#include "Rhythms.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// Ticks per quarter note of the hand-written files; with it a 4/4 bar is 1920 ticks, so tick 1440
// is beat 4 and tick 2400 lies in a second bar.
constexpr int division = 480;

struct MetreNumbers {
    int numerator;
    int denominator;
};

// The numbers before the parenthesis of a metre text such as "10/8 (3+2+2+3)".
MetreNumbers metreOf(const RhythmInfo& info)
{
    // When the text does not begin with two slash-separated numbers, sscanf leaves these zeros and
    // they reach the caller unchanged.
    MetreNumbers m{0, 0};
    std::sscanf(info.metre.c_str(), "%d/%d", &m.numerator, &m.denominator);
    return m;
}

// The rhythm table and the note layout as the python checker reads them.
std::string writeCheckerTable(const testfiles::TempFolder& folder)
{
    // One tab-separated "rhythm" line per table row, then a single "notes" line listing every
    // layout note followed by a space.
    std::ostringstream text;
    for (const RhythmInfo& info : g_rhythmInfo)
        text << "rhythm\t" << info.identifier << '\t' << info.name << '\t' << info.metre << '\t' << info.tempoRange << '\n';
    text << "notes\t";
    for (const content::NoteSound& sound : content::noteLayout)
        text << sound.note << ' ';
    text << '\n';
    // The table is written into the caller's folder, so it lasts only as long as that folder.
    const std::string path = folder.file("table.txt");
    testfiles::writeText(path, text.str());
    return path;
}

// Runs the python3-mido checker on dataFolder + "/data"; returns its exit code, -1 when it did not run.
int runIndependentChecker(const std::string& dataFolder, std::string& output)
{
    // The scratch folder holds the table only for the checker's run and is removed when this
    // function returns.
    testfiles::TempFolder scratch;
    const std::string table = writeCheckerTable(scratch);
    int status = 0;
    // Paths are shell-quoted so each passes as one argument, and 2>&1 merges the checker's error
    // stream into output, which the tests print on failure.
    output = testfiles::runCommand(std::string(PYTHON3) + " " + testfiles::shellQuoted(RHYTHM_FILE_CHECKER) + " " +
                                       testfiles::shellQuoted(dataFolder + "/data") + " " + testfiles::shellQuoted(table) +
                                       " 2>&1",
                                   status);
    // A checker that did not exit normally gives -1, apart from its own codes: 0 when it finds no
    // problems, 1 when it finds some, as the broken-folder test expects.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class GeneratedRhythms : public testing::Test {
protected:
    // The rhythms are written once, before the suite's first test; every test reads this one
    // folder, so a test that breaks files must work on a copy.
    static void SetUpTestSuite()
    {
        folder_ = std::make_unique<testfiles::TempFolder>();
        content::writeRhythms(folder_->path());
    }
    // Destroying the TempFolder removes the generated files.
    static void TearDownTestSuite() { folder_.reset(); }

    static std::string dataFolder() { return folder_->path(); }

private:
    // Static, so all tests of the suite share one folder; it is defined out of class below.
    static std::unique_ptr<testfiles::TempFolder> folder_;
};

std::unique_ptr<testfiles::TempFolder> GeneratedRhythms::folder_;

TEST_F(GeneratedRhythms, IndependentReaderFindsKindsCountsMetresAndLastNotesRight)
{
    std::string output;
    const int status = runIndependentChecker(dataFolder(), output);
    EXPECT_EQ(status, 0) << output;
    // 1728 is 36 rhythms times 48 drag-out files each, 24 variations and 24 fills.
    EXPECT_NE(output.find("checked 36 rhythm files and 1728 drag-out files: 0 problems"), std::string::npos) << output;
}

TEST_F(GeneratedRhythms, PluginReaderSeesEveryPatternInItsMetre)
{
    for (const RhythmInfo& info : g_rhythmInfo) {
        SCOPED_TRACE(info.identifier + " " + info.name);
        const bn::Rhythm rhythm = bn::MidiData::readRhythm(content::rhythmFilePath(dataFolder(), info.identifier));
        const MetreNumbers metre = metreOf(info);
        // Bar length in quarter notes: "10/8" gives 4 × 10 / 8 = 5.
        const double bar = 4.0 * metre.numerator / metre.denominator;
        EXPECT_EQ(rhythm.variations.numerator, metre.numerator);
        EXPECT_EQ(rhythm.variations.denominator, metre.denominator);
        ASSERT_EQ(rhythm.variations.tracks.size(), 24u);
        ASSERT_EQ(rhythm.fills.tracks.size(), 24u);
        // Track 0's length sets the cycle that every variation track must match; it spans at least
        // one bar and may span several.
        const double cycle = rhythm.variations.tracks[0].length;
        EXPECT_GE(cycle, bar);
        for (const bn::MidiTrack& track : rhythm.variations.tracks) {
            EXPECT_EQ(track.length, cycle) << "variation track " << track.trackNumber;
            // The last event must lie after cycle − bar, that is, inside the cycle's final bar.
            EXPECT_GT(track.events.back().position, cycle - bar) << "variation track " << track.trackNumber;
        }
        for (const bn::MidiTrack& track : rhythm.fills.tracks) {
            EXPECT_EQ(track.channel, 10);
            EXPECT_EQ(track.length, bar) << "fill track " << track.trackNumber;
        }
        // Variation 3 and fill 24 as the editor drags them out ("..04.mid", "..48.mid").
        const bn::Rhythm variation = bn::MidiData::readRhythm(content::dragOutFilePath(dataFolder(), info.identifier, 4));
        ASSERT_EQ(variation.variations.tracks.size(), 1u);
        EXPECT_EQ(variation.variations.tracks[0].events.size(), rhythm.variations.tracks[3].events.size());
        const bn::Rhythm fill = bn::MidiData::readRhythm(content::dragOutFilePath(dataFolder(), info.identifier, 48));
        ASSERT_EQ(fill.fills.tracks.size(), 1u);
        EXPECT_EQ(fill.fills.tracks[0].events.size(), rhythm.fills.tracks[23].events.size());
    }
}

TEST_F(GeneratedRhythms, SecondRunWritesTheSameBytes)
{
    testfiles::TempFolder again;
    content::writeRhythms(again.path());
    int files = 0;
    // Only the first folder's files are walked; the distance check below catches any file the
    // second run wrote in addition.
    for (const fs::directory_entry& entry : fs::directory_iterator(dataFolder() + "/data")) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        ++files;
        EXPECT_EQ(testfiles::readBytes(entry.path().string()), testfiles::readBytes(again.path() + "/data/" + name));
    }
    // 36 rhythm files plus 48 drag-out files for each rhythm.
    EXPECT_EQ(files, 36 + 36 * 48);
    EXPECT_EQ(std::distance(fs::directory_iterator(again.path() + "/data"), fs::directory_iterator()), files);
}

TEST_F(GeneratedRhythms, CheckPassesAndReportsEveryRhythm)
{
    std::ostringstream report;
    EXPECT_TRUE(content::checkRhythms(dataFolder(), report)) << report.str();
    for (const RhythmInfo& info : g_rhythmInfo)
        EXPECT_NE(report.str().find(info.identifier + " " + info.name + ": metre " + std::to_string(metreOf(info).numerator) + "/"),
                  std::string::npos) << report.str();
    EXPECT_EQ(report.str().find("problem:"), std::string::npos) << report.str();
}

// ---- broken folders -----------------------------------------------------------------------

struct TrackSpec {
    int channel;
    std::vector<std::array<int, 3>> notes;  // tick, note, velocity
};

// A valid file for a 4/4 rhythm: 24 one-bar variations, then 24 fills, two notes each.
std::vector<TrackSpec> validTracks()
{
    // Tracks 0..23 play on channel 1 as variations and 24..47 on channel 10 as fills; each strikes
    // note 61 at tick 0 and note 56 at tick 1440, inside the bar that ends at 1920.
    std::vector<TrackSpec> tracks;
    for (int i = 0; i < 48; ++i)
        tracks.push_back({i < 24 ? 1 : 10, {{0, 61, 110}, {1440, 56, 90}}});
    return tracks;
}

void writeTracks(const std::string& path, int numerator, const std::vector<TrackSpec>& tracks)
{
    // A format-1 file with the conductor track first, so pattern track i is track i + 2 in the
    // python checker's one-based numbering: t[5] is "track 7", t[30] "track 32".
    rdx::writers::MidiFileWriter file(1, division);
    const int conductor = file.addTrack();
    // The denominator is fixed at 4; only the numerator changes, which the metre case sets to 3.
    file.addTimeSignature(conductor, 0, numerator, 4);
    file.addTempo(conductor, 0, 100);
    for (const TrackSpec& spec : tracks) {
        const int track = file.addTrack();
        for (const auto& n : spec.notes) {
            file.addNoteOn(track, static_cast<uint64_t>(n[0]), spec.channel, n[1], n[2]);
            // Each note lasts 60 ticks.
            file.addNoteOff(track, static_cast<uint64_t>(n[0] + 60), spec.channel, n[1]);
        }
    }
    file.write(path);
}

struct BrokenCase {
    const char* name;
    std::function<void(const std::string& data)> breakFolder;
    const char* checkSays;   // in make-content's report
    const char* pythonSays;  // in the independent checker's output
};

// Always rewrites 100.mid, so every case that uses this helper breaks the same rhythm, starting
// from the valid tracks and applying change to them.
void rewrite100(const std::string& data, const std::function<void(std::vector<TrackSpec>&)>& change, int numerator = 4)
{
    std::vector<TrackSpec> tracks = validTracks();
    change(tracks);
    writeTracks(data + "/100.mid", numerator, tracks);
}

// Each case breaks one thing in a copy of the data folder and gives the text each of the two
// checkers must report for it.
const BrokenCase brokenCases[] = {
    {"missing rhythm file", [](const std::string& d) { fs::remove(d + "/135.mid"); },
     "problem: 135 Zorofat: cannot read", "problem: 135.mid (Zorofat): missing"},
    {"missing drag-out file", [](const std::string& d) { fs::remove(d + "/10048.mid"); },
     "10048.mid", "problem: 10048.mid: missing"},
    {"truncated file", [](const std::string& d) { fs::resize_file(d + "/117.mid", 300); },
     "117.mid: the MIDI reader fails with code", "problem: 117.mid (Mambo Sudani): the last chunk runs past the end"},
    {"velocity-0 note-on", [](const std::string& d) { rewrite100(d, [](auto& t) { t[5].notes[1][2] = 0; }); },
     "variation 5: velocity 0 outside 1..127", "track 7: note-on with velocity 0"},
    {"23 variations", [](const std::string& d) { rewrite100(d, [](auto& t) { t.erase(t.begin()); }); },
     "23 variations and 24 fills", "track kinds"},
    {"last note on a bar line", [](const std::string& d) { rewrite100(d, [](auto& t) { t[0].notes[1][0] = 1920; }); },
     "variation 0: its last note at beat 4 is not inside its final bar", "track 2: its last note-on (tick 1920) lies on a bar line"},
    {"metre other than the table's", [](const std::string& d) { rewrite100(d, [](auto&) {}, 3); },
     "metre 3/4 in the file, \"4/4\" in the rhythm table", "time signature [(3, 4)], not 4/4"},
    {"note no kit maps", [](const std::string& d) { rewrite100(d, [](auto& t) { t[30].notes[0][1] = 99; }); },
     "fill 6: note 99 is not in the kits' note layout", "track 32: note 99 is not mapped"},
    {"two-bar fill", [](const std::string& d) { rewrite100(d, [](auto& t) { t[24].notes[1][0] = 2400; }); },
     "fill 0 lasts 8 beats, not one bar", "fills of [1, 2] bars"},
};

TEST_F(GeneratedRhythms, BrokenFoldersAreReportedByBothCheckers)
{
    for (const BrokenCase& c : brokenCases) {
        SCOPED_TRACE(c.name);
        testfiles::TempFolder broken;
        // A fresh copy per case keeps the suite's shared folder intact and lets each case see only
        // its own break.
        fs::copy(dataFolder(), broken.path(), fs::copy_options::recursive);
        // The break goes under "/data", while both checkers are given the copy's root.
        c.breakFolder(broken.path() + "/data");

        std::ostringstream report;
        EXPECT_FALSE(content::checkRhythms(broken.path(), report));
        EXPECT_NE(report.str().find(c.checkSays), std::string::npos) << report.str();

        std::string output;
        // Exit code 1 means the checker ran and found problems; -1 would mean it never ran.
        EXPECT_EQ(runIndependentChecker(broken.path(), output), 1);
        EXPECT_NE(output.find(c.pythonSays), std::string::npos) << output;
    }
}

TEST(RhythmFiles, DragOutNamesFollowTheEditorsNumbering)
{
    struct NameCase {
        int number;
        const char* ending;
    };
    // A drag-out name is the rhythm's identifier followed by its number padded to two digits:
    // "100" and 9 give "10009".
    const NameCase cases[] = {{1, "/data/10001.mid"}, {9, "/data/10009.mid"}, {10, "/data/10010.mid"},
                              {25, "/data/10025.mid"}, {48, "/data/10048.mid"}};
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(content::dragOutFilePath("D", "100", c.number), std::string("D") + c.ending);
    }
    // Only numbers 1..48 name a drag-out file; 0 and 49 throw.
    EXPECT_THROW(content::dragOutFilePath("D", "100", 0), std::invalid_argument);
    EXPECT_THROW(content::dragOutFilePath("D", "100", 49), std::invalid_argument);
}

}  // namespace
