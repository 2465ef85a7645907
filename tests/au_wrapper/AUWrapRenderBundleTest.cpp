// The built bundle's Audio Unit renders what the VST 2 path renders: auhost (the wrapper, one
// time stamp per slice, 8 bus pulls) and rdx-render (the plug-in's processReplacing through
// rdx::vsthost in single precision) write the same 16 channels for the same options and slices.

#include "MainPath.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

TEST(AUWrapRenderBuiltBundle, SameOutputsAsTheVstPathBitForBit)
{
    if (!fs::exists(getMainPath() + "/data/SetupData.xml")) {
        if (std::getenv("CI") != nullptr)
            FAIL() << "no content in the data folder " << getMainPath();
        GTEST_SKIP() << "no content in the data folder: run scripts/setup to install it";
    }
    testfiles::TempFolder temp;
    const std::string options = " --rhythm Maksum --variation 3 --kit 6 --bpm 120 --humanize 0 --bars 8 --outputs 16 --quiet";
    for (const char* clock : {"", " --host-clock"}) {
        SCOPED_TRACE(*clock != 0 ? "host clock" : "internal clock");
        const std::string au = temp.file("au.wav");
        const std::string vst = temp.file("vst.wav");
        int status = 0;
        // A home of the test's own: the unit converts presets under $HOME/Library/Audio.
        const std::string auOutput =
            testfiles::runCommand("HOME=" + testfiles::shellQuoted(temp.path()) + " " + AUHOST + " --bundle " + testfiles::shellQuoted(RDX_VST_BUNDLE)
                                      + options + clock + " --out " + testfiles::shellQuoted(au) + " 2>&1",
                                  status);
        ASSERT_EQ(status, 0) << auOutput;
        const std::string vstOutput = testfiles::runCommand(std::string(RDX_RENDER) + options + clock + " --precision single --out "
                                                                + testfiles::shellQuoted(vst) + " 2>&1",
                                                            status);
        ASSERT_EQ(status, 0) << vstOutput;
        const auto auBytes = testfiles::readBytes(au);
        const auto vstBytes = testfiles::readBytes(vst);
        ASSERT_GT(auBytes.size(), 44100u * 16 * 3 * 16) << "16 s of 16 channels";
        EXPECT_TRUE(auBytes == vstBytes) << auOutput << vstOutput;
        EXPECT_EQ(auOutput.find("bus 0 (outputs 1-2): peak -inf"), std::string::npos) << auOutput;
        // Maksum starts every bar with a hit: at 120 BPM in 4/4 every 88200 frames.
        EXPECT_NE(auOutput.find("bus 0 onsets at bar starts: 0 88200 176400 264600 352800 441000 529200 617400 "), std::string::npos)
            << auOutput;
    }
}
