/*
 * Checks the step between parsed options and rendering: looking up rhythms and kits, makePlan's
 * length and MIDI timing, fill and accent bars, makePlan's error messages, and OutputFiles' naming
 * and early write checks. Most tests start from optionsFor, which sets only a rhythm and an output
 * path so the other defaults apply. They then call makePlan against the installed content folder
 * or a throwaway folder built in a TempFolder. Failures are read through errorOf, which turns a
 * std::runtime_error into its message text.
 */
#include "OutputFiles.h"
#include "RenderPlan.h"

#include "MainPath.h"
#include "MidiFileWriter.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

using rdx::render::RenderOptions;
using rdx::render::makePlan;

// RDX_RENDER_CONTENT is a macro from the build naming the content folder, used wherever a working
// data folder is needed.
const std::string content = RDX_RENDER_CONTENT;

RenderOptions optionsFor(const std::string& rhythm)
{
    RenderOptions o;
    o.rhythm = rhythm;
    o.outPath = "unused.wav";
    return o;
}

// Returns the runtime_error's message, or "(no error)" when f returns, so a missing failure shows
// up as a mismatched string. Other exception types are not caught.
std::string errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(RenderPlan, FindsRhythmsAndKitsByNameOrRow)
{
    // Rhythms are found by name regardless of case ("laz havasi") or by a row given as text, rows
    // 0..35. Kits work the same way, rows 0..11.
    EXPECT_EQ(rdx::render::findRhythmRow("Maksum"), 15);
    EXPECT_EQ(rdx::render::findRhythmRow("laz havasi"), 12);
    EXPECT_EQ(rdx::render::findRhythmRow("0"), 0);
    EXPECT_EQ(rdx::render::findRhythmRow("35"), 35);
    EXPECT_EQ(rdx::render::findKitRow("6"), 6);
    EXPECT_EQ(rdx::render::findKitRow("istanbuldrums processed +"), 10);
    const std::string unknown = errorOf([] { rdx::render::findRhythmRow("Maqsum"); });
    EXPECT_NE(unknown.find("unknown rhythm \"Maqsum\""), std::string::npos) << unknown;
    // Besides quoting the unknown name, the message must also quote "Zorofat".
    EXPECT_NE(unknown.find("\"Zorofat\""), std::string::npos) << unknown;
    EXPECT_NE(errorOf([] { rdx::render::findRhythmRow("36"); }).find("unknown rhythm"), std::string::npos);
    EXPECT_NE(errorOf([] { rdx::render::findKitRow("12"); }).find("unknown kit \"12\": give a row 0..11"),
              std::string::npos);
}

TEST(RenderPlan, LengthFollowsTheRhythmFilesMetreTempoAndRate)
{
    struct LengthCase {
        const char* rhythm;
        double bars;
        int bpm;
        int rate;
        std::int64_t frames;
    };
    // totalFrames = bars × beats per bar × 60 × rate / bpm, where an n/8 bar counts n/2 beats. For
    // example, half a 7/8 bar (3.5 beats) at 120 BPM and 44100 Hz is 0.5 × 3.5 × 60 × 44100 / 120
    // = 38587.5. Both fractional cases here end on the next whole frame.
    const LengthCase cases[] = {
        {"Maksum", 8, 120, 44100, 8 * 4 * 22050},                  // 4/4
        {"Churchuna", 2, 120, 44100, 2 * 5 * 22050},               // 10/8: 5 beats a bar
        {"Dishka", 1, 240, 48000, 6 * 12000},                      // 12/8: 6 beats
        {"Churchuna", 2, 121, 48000, 238017},                      // 10 x 60 x 48000 / 121 = 238016.53
        {"Laz Havasi", 0.5, 120, 44100, 38588},                    // 7/8: 3.5 beats, half a bar: 38587.5
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rhythm << " " << c.bars << " bars " << c.bpm << " BPM " << c.rate);
        RenderOptions o = optionsFor(c.rhythm);
        o.bars = c.bars;
        o.bpm = c.bpm;
        o.sampleRate = c.rate;
        EXPECT_EQ(makePlan(o, content).totalFrames, c.frames);
    }
}

TEST(RenderPlan, MidiAloneLastsToItsLastMessageAndTwoSeconds)
{
    testfiles::TempFolder folder;
    rdx::writers::MidiFileWriter file(0, 480);
    const int track = file.addTrack();
    file.addNoteOn(track, 0, 10, 36, 100);
    file.addNoteOn(track, 960, 10, 38, 100);  // beat 2: one second at 120 BPM
    file.write(folder.file("in.mid"));
    RenderOptions o = optionsFor("");
    o.midiFile = folder.file("in.mid");
    const auto plan = makePlan(o, content);
    // With no rhythm, the plan marks rhythmRow as -1.
    EXPECT_EQ(plan.rhythmRow, -1);
    ASSERT_EQ(plan.midi.size(), 2u);
    // Tick 960 is two beats of 480 ticks, which is one second (44100 frames) at the default tempo
    // and rate. Two more seconds follow the last message, giving 3 × 44100.
    EXPECT_EQ(plan.midi[1].frame, 44100);
    EXPECT_EQ(plan.totalFrames, 3 * 44100);
}

TEST(RenderPlan, FailsWithAClearMessage)
{
    testfiles::TempFolder folder;
    const std::string data = folder.file("data");
    // A minimal data folder: SetupData.xml is readable, but only the rhythm files written below
    // exist, so each rhythm case meets a different defect.
    std::filesystem::create_directories(data + "/data");
    testfiles::writeText(data + "/data/SetupData.xml", "<SetupData/>");
    // Maksum with two variations and no fill; Saidi with a file that is not MIDI.
    rdx::writers::MidiFileWriter two(1, 480);
    // Two tracks, each holding one note, which the plan reads as two variations and no fill.
    for (int t = 0; t < 2; ++t)
        two.addNoteOn(two.addTrack(), 0, 1, 36, 100);
    two.write(data + "/data/115.mid");
    testfiles::writeText(data + "/data/125.mid", "not a MIDI file");
    // Only the four-byte header tag, so the file starts like MIDI but is cut short.
    testfiles::writeText(folder.file("bad.mid"), "MThd");

    struct FailCase {
        const char* rhythm;
        int variation;
        std::vector<int> fillAt;
        std::string folder;
        std::string midi;
        const char* message;
    };
    // The TempFolder root has no data/SetupData.xml, because the one written above lies one level
    // deeper under "data". The last three cases use the real content, so only the named input is
    // at fault.
    const FailCase cases[] = {
        {"Maksum", 0, {}, folder.file("nowhere"), "", "does not exist: run scripts/install-content"},
        {"Maksum", 0, {}, folder.path(), "", "has no readable \"data/SetupData.xml\""},
        {"Maksum", 2, {}, data, "", "Maksum has 2 variations (0..1), not 2"},
        {"Maksum", 0, {1}, data, "", "Maksum has no fill to play at --fill-at"},
        {"Saidi", 0, {}, data, "", "the rhythm file of Saidi"},
        {"Wals", 0, {}, data, "", "cannot read the rhythm file of Wals"},
        {"Maksum", 0, {}, content, folder.file("bad.mid"), "is malformed"},
        {"Maksum", 0, {}, content, folder.file("none.mid"), "cannot read the MIDI file"},
        {"Nope", 0, {}, content, "", "unknown rhythm \"Nope\""},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.message);
        RenderOptions o = optionsFor(c.rhythm);
        o.variation = c.variation;
        o.fillAt = c.fillAt;
        o.midiFile = c.midi;
        // makePlan takes the data folder as its own argument, so o.dataFolder stays empty in these
        // cases.
        const std::string message = errorOf([&] { makePlan(o, c.folder); });
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
}

// A data folder without content is named with where it came from, and the advice fits: --data
// (which the user mends in the command), the settings file, or neither (the default folder).
TEST(RenderPlan, AFolderWithoutContentIsNamedWithWhereItCameFrom)
{
    testfiles::TempFolder folder;
    const std::string absent = folder.file("nowhere");
    const std::string empty = folder.file("empty");
    std::filesystem::create_directories(empty);
    const std::string ini = folder.file("rdx.ini");
    // Appended for the settings file and the default folder, but not for --data.
    const std::string advice = ": run scripts/install-content, or name one with --data DIR";
    struct Case {
        const char* source;   // "--data", "rdx.ini" or "default"
        std::string folder;
        std::string message;
    };
    const Case cases[] = {
        {"--data", absent, "the data folder \"" + absent + "\" that --data names does not exist"},
        {"--data", empty, "the data folder \"" + empty + "\" that --data names has no readable \"data/SetupData.xml\""},
        {"rdx.ini", absent, "the data folder \"" + absent + "\" that the settings file \"" + ini + "\" names does not exist" + advice},
        {"rdx.ini", empty,
         "the data folder \"" + empty + "\" that the settings file \"" + ini + "\" names has no readable \"data/SetupData.xml\"" + advice},
        {"default", absent, "the data folder \"" + absent + "\" does not exist" + advice},
        {"default", empty, "the data folder \"" + empty + "\" has no readable \"data/SetupData.xml\"" + advice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " " + c.folder);
        RenderOptions o = optionsFor("Maksum");
        std::string dataFolder = c.folder;
        // The sources differ only in how the folder reaches makePlan: through o.dataFolder,
        // through a preferences file read by resolveDataFolder, or passed directly with neither
        // set.
        if (std::string(c.source) == "--data") {
            o.dataFolder = c.folder;
        } else if (std::string(c.source) == "rdx.ini") {
            testfiles::writeText(ini, "DataFolder = " + c.folder + "\n");
            // Points preference reading at the temporary rdx.ini, so resolveDataFolder with no
            // --data returns its DataFolder entry.
            bn::overridePreferencesFile(ini);
            dataFolder = rdx::render::resolveDataFolder(o.dataFolder);
            EXPECT_EQ(dataFolder, c.folder);
        }
        // The whole message is compared, so wording and quotes must match exactly.
        EXPECT_EQ(errorOf([&] { makePlan(o, dataFolder); }), c.message);
        // Clearing the override after every case keeps the temporary rdx.ini out of later cases
        // and tests; a failed EXPECT does not skip this line.
        bn::overridePreferencesFile("");
    }
}

TEST(RenderPlan, FillsAndAccentsPlayOnlyInBarsThatStart)
{
    struct BarCase {
        double bars;
        std::vector<int> fillAt;
        std::vector<int> accentAt;
        std::vector<int> fillBars;  // as planned
        const char* message;        // nullptr: accepted
    };
    // Fill bars come out sorted and without duplicates, so {7, 0, 7} gives {0, 7}, while accent
    // bars are kept as given. A bar is allowed only if it starts before the end: 2.5 bars allows
    // bars 0..2 and refuses bar 3, and 8 bars refuses bar 8.
    const BarCase cases[] = {
        {8, {7, 0, 7}, {7}, {0, 7}, nullptr},
        {2.5, {2}, {2}, {2}, nullptr}, // the last bar starts before the end, if only half of it plays
        {8, {1, 8}, {}, {}, "--fill-at 8 lies past the render's end: it lasts 8 bars (0..7)"},
        {2.5, {}, {0, 3}, {}, "--accent-at 3 lies past the render's end: it lasts 2.5 bars (0..2)"},
    };
    for (const BarCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bars << " bars");
        RenderOptions o = optionsFor("Maksum");
        o.bars = c.bars;
        o.fillAt = c.fillAt;
        o.accentAt = c.accentAt;
        if (c.message) {
            EXPECT_EQ(errorOf([&] { makePlan(o, content); }), c.message);
            continue;
        }
        const auto plan = makePlan(o, content);
        EXPECT_EQ(plan.fillBars, c.fillBars);
        EXPECT_EQ(plan.accentBars, c.accentAt);
    }
}

TEST(RenderPlan, AnUnwritableOutputFailsBeforeRendering)
{
    testfiles::TempFolder folder;
    // A plain file now holds the name that the output path below uses as a directory, so the WAV
    // cannot be created there.
    testfiles::writeText(folder.file("file"), "x");
    const std::string message = errorOf([&] {
        rdx::render::OutputFiles out(rdx::render::OutputLayout::StereoSum, folder.file("file") + "/x.wav", 44100, 100);
    });
    EXPECT_NE(message.find("cannot write \"" + folder.file("file") + "/x.wav\""), std::string::npos) << message;
    // 2^30 frames of 16 channels need at least 16 GiB even at one byte per sample, more than a WAV
    // header's 32-bit sizes can state. The constructor refuses this before anything renders.
    const std::string tooLong = errorOf([&] {
        rdx::render::OutputFiles out(rdx::render::OutputLayout::Channels16, folder.file("x.wav"), 44100,
                                     std::uint64_t{1} << 30);
    });
    EXPECT_NE(tooLong.find("too long for a WAV file"), std::string::npos) << tooLong;
}

TEST(RenderPlan, StereoFilesAreNamedAfterTheirOutputs)
{
    // StereoFiles splits the 16 outputs into 8 pair files, inserting "-first-last" before the
    // final ".wav", so "take.1" keeps its inner dot.
    const auto paths = rdx::render::OutputFiles::paths(rdx::render::OutputLayout::StereoFiles, "out/take.1.wav");
    ASSERT_EQ(paths.size(), 8u);
    EXPECT_EQ(paths.front(), "out/take.1-1-2.wav");
    EXPECT_EQ(paths.back(), "out/take.1-15-16.wav");
    // With no ".wav" at the end, the suffix and ".wav" are appended, and a dot in a directory name
    // is not taken for an extension. Index 2 is the third pair, outputs 5 and 6.
    EXPECT_EQ(rdx::render::OutputFiles::paths(rdx::render::OutputLayout::StereoFiles, "dir.d/take")[2],
              "dir.d/take-5-6.wav");
}

}  // namespace
