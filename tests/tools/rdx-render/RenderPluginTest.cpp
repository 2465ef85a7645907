// rdx-render's default path: the built plug-in loaded like a host loads it. The plug-in reads the
// installed data folder, so these tests run only where one is installed (scripts/install-content).
#include "BlockSizeSession.h"
#include "EngineTarget.h"
#include "OutputFiles.h"
#include "PluginTarget.h"
#include "RenderPlan.h"
#include "Renderer.h"
#include "WavIn.h"

#include "FileHelpers.h"
#include "MainPath.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace {

using namespace rdx::render;

// Renders o through the given target and reads the result back as a 24-bit WAV. The plan uses the
// folder that resolveDataFolder picks without --data, the same installed folder the plug-in reads.
WavIn render(const RenderOptions& o, RenderTarget& target, const testfiles::TempFolder& folder, const std::string& name)
{
    const RenderPlan plan = makePlan(o, resolveDataFolder(""));
    OutputFiles output(o.layout, folder.file(name), plan.sampleRate, static_cast<std::uint64_t>(plan.totalFrames));
    Renderer(plan, target).run(output);
    output.commit();
    return readWav24(folder.file(name));
}

// No pre-roll beyond the plug-in's own wait for its kit.
const rdx::vsthost::PreRoll noExtraPreRoll{0, 0.0, 0.0};

TEST(RenderThroughPlugin, GivesWhatTheEngineGivesDirectly)
{
    // Without installed content the plug-in cannot render, so the test is skipped rather than
    // failed.
    if (!bn::checkFileReadable(getMainPath() + "/data/SetupData.xml"))
        GTEST_SKIP() << "no data folder installed at " << getMainPath();
    struct PathCase {
        const char* rhythm;
        int variation;
        bool hostClock;
        std::vector<int> fillAt;
        std::vector<int> accentAt;
    };
    // One case runs on the internal clock with a fill and an accent, the other on the host clock
    // with only an accent; both use 16 separate outputs.
    const PathCase cases[] = {
        {"Maksum", 3, false, {1}, {2}},
        {"Churchuna", 1, true, {}, {0}},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rhythm << (c.hostClock ? ", host clock" : ", internal clock"));
        RenderOptions o;
        o.rhythm = c.rhythm;
        o.variation = c.variation;
        o.bars = 3;
        o.humanize = 0;
        o.hostClock = c.hostClock;
        o.fillAt = c.fillAt;
        o.accentAt = c.accentAt;
        o.layout = OutputLayout::Channels16;
        testfiles::TempFolder folder;
        // The plug-in and the engine render the same plan into separate files, and every output
        // must match sample for sample.
        PluginTarget plugin("", noExtraPreRoll);
        const WavIn throughPlugin = render(o, plugin, folder, "plugin.wav");
        EngineTarget engine("");
        const WavIn direct = render(o, engine, folder, "direct.wav");
        ASSERT_EQ(throughPlugin.channelCount, 16);
        ASSERT_EQ(throughPlugin.frames(), direct.frames());
        double loudest = 0.0;
        for (int ch = 0; ch < 16; ++ch) {
            for (std::size_t n = 0; n < direct.frames(); ++n)
                loudest = std::max(loudest, std::fabs(direct.channels[ch][n]));
            EXPECT_EQ(throughPlugin.channels[ch], direct.channels[ch]) << "output " << ch + 1;
        }
        // Requiring audible output means two silent renders cannot pass as equal.
        EXPECT_GT(loudest, 0.01);
        // The pre-roll waited for the kit: the first bar sounds.
        const auto firstBar = static_cast<std::size_t>(makePlan(o, resolveDataFolder("")).barStartFrame(1));
        double firstBarLoudest = 0.0;
        for (int ch = 0; ch < 16; ++ch)
            for (std::size_t n = 0; n < firstBar && n < throughPlugin.frames(); ++n)
                firstBarLoudest = std::max(firstBarLoudest, std::fabs(throughPlugin.channels[ch][n]));
        EXPECT_GT(firstBarLoudest, 0.01);
    }
}

// A host may call with any block size and change it: the same session renders the same samples,
// with each mapping.
TEST(RenderThroughPlugin, ASessionWithMidiInputRendersTheSameInEveryBlockSize)
{
    if (!bn::checkFileReadable(getMainPath() + "/data/SetupData.xml"))
        GTEST_SKIP() << "no data folder installed at " << getMainPath();
    testfiles::TempFolder folder;
    const std::string midi = folder.file("session.mid");
    blocksession::writeSessionMidi(midi);
    // The same session runs under both mappings, 0 and 1.
    for (int mapping : {0, 1}) {
        auto render = [&](int block) {
            // A fresh plug-in for every render, so no state from one block size carries into the
            // next.
            PluginTarget plugin("", noExtraPreRoll);
            return blocksession::renderSession(blocksession::sessionOptions(midi, mapping, block), plugin,
                                               resolveDataFolder(""), folder.file("session.wav"));
        };
        const WavIn reference = render(512);
        double loudest = 0.0;
        for (const auto& channel : reference.channels)
            for (double x : channel)
                loudest = std::max(loudest, std::fabs(x));
        EXPECT_GT(loudest, 0.01);
        // Every other size, including the randomSizes entry traced as "random sizes", must match
        // the 512-frame reference.
        for (int block : blocksession::otherBlockSizes()) {
            SCOPED_TRACE(testing::Message() << "mapping " << mapping << ", blocks of "
                                            << (block == blocksession::randomSizes ? std::string("random sizes")
                                                                                   : std::to_string(block)));
            blocksession::expectSameSamples(reference, render(block));
        }
    }
}

TEST(RenderThroughPlugin, AMissingPluginIsAClearError)
{
    try {
        // Loading from a path that does not exist must throw a runtime_error whose message names
        // that path.
        PluginTarget plugin("/nonexistent/BrennicRitmovaDrumVST.so", noExtraPreRoll);
        ADD_FAILURE() << "loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/BrennicRitmovaDrumVST.so"), std::string::npos) << e.what();
    }
}

}  // namespace
