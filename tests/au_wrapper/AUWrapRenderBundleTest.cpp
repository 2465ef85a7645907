// The built bundle's Audio Unit renders what the VST 2 path renders: auhost (the wrapper, one
// time stamp per slice, 8 bus pulls) and rdx-render (the plug-in's processReplacing through
// rdx::vsthost in single precision) write the same 16 channels for the same options and slices.

#include "MainPath.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

namespace {

// The 24-bit samples of a WAV file written by the render, channel-interleaved; empty when the
// file has no data chunk.
std::vector<int32_t> samples24(const std::string& path)
{
    const auto bytes = testfiles::readBytes(path);
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::string id(bytes.begin() + long(at), bytes.begin() + long(at) + 4);
        const uint32_t size = uint32_t(bytes[at + 4]) | uint32_t(bytes[at + 5]) << 8 | uint32_t(bytes[at + 6]) << 16 | uint32_t(bytes[at + 7]) << 24;
        if (id == "data") {
            std::vector<int32_t> values;
            for (std::size_t k = at + 8; k + 3 <= at + 8 + size && k + 3 <= bytes.size(); k += 3)
                values.push_back(int32_t(uint32_t(bytes[k]) << 8 | uint32_t(bytes[k + 1]) << 16 | uint32_t(bytes[k + 2]) << 24) >> 8);
            return values;
        }
        at += 8 + size + (size & 1);
    }
    return {};
}

} // namespace

// MIDI queued through the unit reaches the plug-in at its offset: a kick (note 36) at frame 100 is
// the kick at frame 0 moved by 100 frames, silence before it.
TEST(AUWrapRenderBuiltBundle, ANoteAtOffset100StartsAKickOnThatFrame)
{
    if (!fs::exists(getMainPath() + "/data/SetupData.xml")) {
        if (std::getenv("CI") != nullptr)
            FAIL() << "no content in the data folder " << getMainPath();
        GTEST_SKIP() << "no content in the data folder: run scripts/setup to install it";
    }
    testfiles::TempFolder temp;
    std::vector<int32_t> rendered[2];
    const int offsets[2] = {0, 100};
    for (int k = 0; k < 2; ++k) {
        const std::string out = temp.file("note" + std::to_string(offsets[k]) + ".wav");
        int status = 0;
        const std::string output = testfiles::runCommand(
            "HOME=" + testfiles::shellQuoted(temp.path()) + " " + AUHOST + " --bundle " + testfiles::shellQuoted(RDX_VST_BUNDLE) +
                " --note 36@" + std::to_string(offsets[k]) + " --bars 1 --quiet --out " + testfiles::shellQuoted(out) + " 2>&1",
            status);
        ASSERT_EQ(status, 0) << output;
        rendered[k] = samples24(out);
    }
    const std::vector<int32_t>& at0 = rendered[0];
    const std::vector<int32_t>& at100 = rendered[1];
    ASSERT_EQ(at0.size(), at100.size());
    ASSERT_GT(at0.size(), 2u * 44100);
    EXPECT_TRUE(std::any_of(at0.begin(), at0.begin() + 2 * 4410, [](int32_t v) { return v != 0; })) << "a kick sounds";
    EXPECT_TRUE(std::all_of(at100.begin(), at100.begin() + 2 * 100, [](int32_t v) { return v == 0; })) << "nothing before frame 100";
    long differing = 0;
    for (std::size_t i = 0; i + 2 * 100 < at0.size(); ++i)
        differing += at100[i + 2 * 100] != at0[i];
    EXPECT_EQ(differing, 0) << "the same kick, 100 frames later";
}
