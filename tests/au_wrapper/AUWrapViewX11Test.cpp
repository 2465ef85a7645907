// The built bundle's editor as auhost shows it on a display: the unit's view window put into the
// host's window, its pixels equal to editor-snapshot's picture of the same state (the kit in, the
// editor just opened). Reads the installed data folder.
#include "EditorLayout.h"
#include "FramePng.h"
#include "ImageSurface.h"
#include "MainPath.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

bool hasDisplay()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool reached = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reached;
}

bool installedContent()
{
    return std::filesystem::exists(getMainPath() + "/data/SetupData.xml");
}

} // namespace

TEST(AUWrapViewX11, AuhostsWindowShowsEditorSnapshotsPicture)
{
    if (!hasDisplay()) {
        if (std::getenv("CI"))
            FAIL() << "no DISPLAY: run the x11 tests under xvfb-run";
        GTEST_SKIP() << "no DISPLAY";
    }
    if (!installedContent()) {
        if (std::getenv("CI"))
            FAIL() << "no content in the data folder " << getMainPath();
        GTEST_SKIP() << "no content in the data folder " << getMainPath() << ": run scripts/setup";
    }
    testfiles::TempFolder folder;
    const std::string shot = folder.file("au-view.png"), picture = folder.file("snapshot.png");
    // A home of the test's own: the unit converts presets under $HOME/Library/Audio.
    testfiles::Outcome r = testfiles::runProgram("HOME=" + testfiles::shellQuoted(folder.path()) + " " + AUHOST + " --bundle " +
                                                 testfiles::shellQuoted(RDX_VST_BUNDLE) + " --view --seconds 3 --screenshot " +
                                                 testfiles::shellQuoted(shot));
    ASSERT_EQ(r.status, 0) << r.output;
    r = testfiles::runProgram(std::string(RDX_EDITOR_SNAPSHOT) + " --out " + testfiles::shellQuoted(picture));
    ASSERT_EQ(r.status, 0) << r.output;
    const auto a = rdx::readPicture(shot), b = rdx::readPicture(picture);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->width(), editorlayout::kWindowWidth);
    ASSERT_EQ(a->height(), editorlayout::kWindowHeight);
    ASSERT_EQ(b->width(), a->width());
    ASSERT_EQ(b->height(), a->height());
    EXPECT_EQ(rdx::differingPixels(*a, *b, 0, 0, a->width(), a->height()), 0);
}

TEST(AUWrapViewX11, AScreenshotNeedsTheView)
{
    const testfiles::Outcome r =
        testfiles::runProgram(std::string(AUHOST) + " --bundle " + testfiles::shellQuoted(RDX_VST_BUNDLE) + " --screenshot x.png");
    EXPECT_EQ(r.status, 2) << r.output;
}
