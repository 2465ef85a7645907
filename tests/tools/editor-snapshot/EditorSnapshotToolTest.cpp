// editor-snapshot run as a user runs it: a 780 x 600 picture of the editor, the picture while a
// render thread plays (meters lit, tempo and memory labels written), and the drag-out of the
// chosen variation's file, which a MIDI reader reads.
#include "EditorLayout.h"
#include "FramePng.h"
#include "ImageSurface.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using namespace editorlayout;
using testfiles::runCommand;
using testfiles::shellQuoted;

const std::string tool = RDX_EDITOR_SNAPSHOT;
const std::string content = RDX_SNAPSHOT_CONTENT;

using testfiles::Outcome;

Outcome snapshot(const std::string& arguments)
{
    return testfiles::runProgram("FONTCONFIG_FILE=" + shellQuoted(RDX_SNAPSHOT_FONTS) + " " + shellQuoted(tool) +
                                 " --data " + shellQuoted(content) + " " + arguments);
}

// Sum of red, green and blue over a rectangle of the picture.
long brightness(const platform::draw::ImageSurface& image, const Rect& r)
{
    long sum = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const platform::draw::Pixel p = image.pixel(x, y);
            sum += p.red + p.green + p.blue;
        }
    return sum;
}

bool differs(const platform::draw::ImageSurface& a, const platform::draw::ImageSurface& b, const Rect& r)
{
    return rdx::differingPixels(a, b, r.left, r.top, r.right, r.bottom) != 0;
}

TEST(EditorSnapshotTool, PicturesTheEditorStoppedAndPlaying)
{
    testfiles::TempFolder folder;
    const std::string still = folder.file("editor.png"), playing = folder.file("playing.png");
    Outcome r = snapshot("--out " + shellQuoted(still));
    ASSERT_EQ(r.status, 0) << r.output;
    r = snapshot("--render 2 --out " + shellQuoted(playing));
    ASSERT_EQ(r.status, 0) << r.output;
    const auto stopped = rdx::readPicture(still), played = rdx::readPicture(playing);
    ASSERT_TRUE(stopped && played);
    ASSERT_EQ(stopped->width(), kWindowWidth);
    ASSERT_EQ(stopped->height(), kWindowHeight);
    ASSERT_EQ(played->width(), kWindowWidth);

    // Playing: both meters lit, Play and Internal Bpm on, the tempo label written.
    for (MainControl c : {kMeterLeft, kMeterRight}) {
        SCOPED_TRACE(mainControls[c].name);
        EXPECT_GT(brightness(*played, placeRect(mainControls[c])), brightness(*stopped, placeRect(mainControls[c])));
    }
    for (MainControl c : {kPlayStopButton, kInternalBpmButton, kTempoLabel})
        EXPECT_TRUE(differs(*stopped, *played, placeRect(mainControls[c]))) << mainControls[c].name;
    // The memory label shows the same kit's total in both: loaded before the editor opened
    // (stopped) or while it was open (playing).
    for (MainControl c : {kRhythmSwitch, kVolumeKnob, kTempoRangeLabel, kMemoryLabel})
        EXPECT_FALSE(differs(*stopped, *played, placeRect(mainControls[c]))) << mainControls[c].name;
}

// Played loud, then at Master Volume 0: the engine reports silence and the meters fall dark.
// Opened on a rhythm that has played for a while: the tempo label shows the tempo playing, as
// one that was open all along does.
TEST(EditorSnapshotTool, PicturesSilenceAfterPlayingAndAnEditorOpenedDuringPlayback)
{
    testfiles::TempFolder folder;
    const std::string still = folder.file("editor.png"), playing = folder.file("playing.png"),
                      silent = folder.file("silent.png"), late = folder.file("late.png");
    for (const std::string& arguments :
         {"--out " + shellQuoted(still), "--render 1 --out " + shellQuoted(playing),
          "--render 1 --then-param 4=0 --then-render 4 --out " + shellQuoted(silent),
          "--open-after 2 --out " + shellQuoted(late)}) {
        const Outcome r = snapshot(arguments);
        ASSERT_EQ(r.status, 0) << arguments << ": " << r.output;
    }
    const auto stopped = rdx::readPicture(still), played = rdx::readPicture(playing),
               muted = rdx::readPicture(silent), opened = rdx::readPicture(late);
    ASSERT_TRUE(stopped && played && muted && opened);
    for (MainControl c : {kMeterLeft, kMeterRight}) {
        SCOPED_TRACE(mainControls[c].name);
        const Rect r = placeRect(mainControls[c]);
        const long dark = brightness(*stopped, r), lit = brightness(*played, r);
        ASSERT_GT(lit, dark);
        // The meters fall a hundredth per redraw: 4 s leave them dark (a frozen meter keeps
        // most of its light) even on a machine too busy to redraw 50 times a second.
        EXPECT_LT(brightness(*muted, r) - dark, (lit - dark) / 4);
        EXPECT_GT(brightness(*opened, r), dark);  // playing on while open
    }
    // "120 BPM", as the editor open while the rhythm started shows it.
    EXPECT_FALSE(differs(*played, *opened, placeRect(mainControls[kTempoLabel])));
    EXPECT_TRUE(differs(*stopped, *opened, placeRect(mainControls[kTempoLabel])));
}

TEST(EditorSnapshotTool, DragsTheChosenVariationsFileOut)
{
    testfiles::TempFolder folder;
    const Outcome r = snapshot("--param 2=0.1 --drag variation --out " + shellQuoted(folder.file("drag.png")));
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string path = r.output.substr(0, r.output.find('\n'));
    const std::string end = "/data/10003.mid";  // rhythm 0, variation index 2
    ASSERT_GE(path.size(), end.size()) << r.output;
    EXPECT_EQ(path.substr(path.size() - end.size()), end);
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    int status = -1;
    const std::string length = runCommand(
        "/usr/bin/python3 -c 'import mido,sys; print(mido.MidiFile(sys.argv[1]).length)' " + shellQuoted(path), status);
    ASSERT_EQ(status, 0) << length;
    EXPECT_GT(std::stod(length), 0.0);
}

TEST(EditorSnapshotTool, RefusesBadOptions)
{
    const char* bad[] = {"--render 0 --out x.png", "--render soon --out x.png", "--drag rhythm --out x.png",
                         "--param 77=1 --out x.png", "--render 2", "--then-param 4=0 --out x.png",
                         "--render 1 --then-param 4 --out x.png", "--open-after 0 --out x.png"};
    for (const char* arguments : bad) {
        const Outcome r = snapshot(arguments);
        EXPECT_EQ(r.status, 2) << arguments << ": " << r.output;
        EXPECT_NE(r.output.find("usage: editor-snapshot"), std::string::npos) << arguments;
    }
}

} // namespace
