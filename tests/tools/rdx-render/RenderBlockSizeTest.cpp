// The same session renders the same samples whatever the block size: MIDI input and the rhythm's
// notes take effect at their own frames. The engine driven directly, on the generated content.
#include "BlockSizeSession.h"
#include "RenderSupport.h"

#include "EngineTarget.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using rdx::render::OutputLayout;
using rdx::render::RenderOptions;

TEST(RenderBlockSize, AMidiNoteChokesThePatternsOpenHiHatInEveryBlockSize)
{
    // A closed hi-hat struck after the pattern's open one, a few hundred frames apart: in blocks
    // of 512 frames both fall into one block, in blocks of 32 into two.
    testfiles::TempFolder folder;
    WavIn reference;
    for (int block : {512, 1, 32, 333, 4096}) {
        SCOPED_TRACE(testing::Message() << "blocks of " << block);
        RenderOptions o = rendertest::options("Maksum", 10, 2);
        o.notes = {{33105, 0x90, 42, 100}};
        o.layout = OutputLayout::Channels16;
        o.blockFrames = block;
        const WavIn wav = rendertest::renderDirect(o, folder).wav;
        if (reference.channels.empty())
            reference = wav;
        else
            blocksession::expectSameSamples(reference, wav);
    }
}

TEST(RenderBlockSize, MidiNotesOnOtherKeysAddUpInTheSameOrderInEveryBlockSize)
{
    // Tom, crash and ride, which the pattern does not play: no note fades another, but each
    // frame sums its voices in the order they started, down to the last bit of the double mix.
    testfiles::TempFolder folder;
    std::vector<std::vector<double>> reference;
    for (int block : {512, 1, 333, 4096}) {
        SCOPED_TRACE(testing::Message() << "blocks of " << block);
        RenderOptions o = rendertest::options("Maksum", 10, 4);
        for (int k = 0; k < 40; ++k)
            o.notes.push_back({1000 + 8807 * k, 0x99, static_cast<std::uint8_t>(k % 3 == 0 ? 47 : k % 3 == 1 ? 49 : 51),
                               static_cast<std::uint8_t>(60 + k)});
        o.layout = OutputLayout::Channels16;
        o.blockFrames = block;
        const rdx::render::RenderPlan plan = rdx::render::makePlan(o, o.dataFolder);
        rdx::render::OutputFiles output(o.layout, folder.file("render.wav"), plan.sampleRate,
                                        static_cast<std::uint64_t>(plan.totalFrames));
        rdx::render::EngineTarget target(o.dataFolder);
        std::vector<std::vector<double>> mix(rdx::render::engineOutputCount);
        rdx::render::Renderer(plan, target).run(output, rdx::render::ProgressFn(), [&](const double* const* out, int frames) {
            for (std::size_t c = 0; c < mix.size(); ++c)
                mix[c].insert(mix[c].end(), out[c], out[c] + frames);
        });
        if (reference.empty()) {
            reference = mix;
            continue;
        }
        for (std::size_t c = 0; c < mix.size(); ++c) {
            ASSERT_EQ(mix[c].size(), reference[c].size());
            const auto diff = std::mismatch(mix[c].begin(), mix[c].end(), reference[c].begin());
            EXPECT_TRUE(diff.first == mix[c].end())
                << "output " << c + 1 << " differs first at frame " << (diff.first - mix[c].begin()) << " by "
                << (*diff.first - *diff.second);
        }
    }
}

TEST(RenderBlockSize, ASessionWithMidiInputRendersTheSameInEveryBlockSize)
{
    testfiles::TempFolder folder;
    const std::string midi = folder.file("session.mid");
    blocksession::writeSessionMidi(midi);
    for (int mapping : {0, 1}) {
        auto render = [&](int block) {
            rdx::render::EngineTarget engine(rendertest::contentFolder);
            return blocksession::renderSession(blocksession::sessionOptions(midi, mapping, block), engine,
                                               rendertest::contentFolder, folder.file("session.wav"));
        };
        const WavIn reference = render(512);
        for (int block : blocksession::otherBlockSizes()) {
            SCOPED_TRACE(testing::Message() << "mapping " << mapping << ", blocks of "
                                            << (block == blocksession::randomSizes ? std::string("random sizes")
                                                                                   : std::to_string(block)));
            blocksession::expectSameSamples(reference, render(block));
        }
    }
}

}  // namespace
