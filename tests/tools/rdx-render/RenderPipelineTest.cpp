// The two-thread render (the engine's limiters and the file writing on a second thread, the next
// blocks rendering meanwhile) writes the files the one-thread render writes, bit for bit.
#include "BlockSizeSession.h"
#include "RenderSupport.h"

#include "MidiFileWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace {

using rdx::render::OutputLayout;
using rdx::render::Pipeline;
using rdx::render::RenderOptions;

std::vector<char> bytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Written {
    rdx::render::RenderReport report;
    std::vector<std::vector<char>> files;
    std::int64_t observedFrames = 0;
};

// `apart`: each instrument on its own output pair (the limiters stay on), so that several pairs
// sound at once.
Written render(const RenderOptions& o, bool apart, Pipeline pipeline, const testfiles::TempFolder& folder,
               const std::string& name)
{
    const rdx::render::RenderPlan plan = rdx::render::makePlan(o, o.dataFolder);
    rdx::render::OutputFiles output(o.layout, folder.file(name), plan.sampleRate, static_cast<std::uint64_t>(plan.totalFrames));
    rdx::render::EngineTarget target(o.dataFolder);
    if (apart)
        rendertest::routeEachInstrumentToItsPair(target);
    Written w;
    w.report = rdx::render::Renderer(plan, target, pipeline)
                   .run(output, rdx::render::ProgressFn(), [&w](const double* const*, int frames) { w.observedFrames += frames; });
    output.commit();
    for (const std::string& path : output.filePaths())
        w.files.push_back(bytesOf(path));
    return w;
}

// A dense MIDI file: a few keys on sixteenths, velocities all over the range.
std::string denseMidi(const testfiles::TempFolder& folder)
{
    rdx::writers::MidiFileWriter file(0, 480);
    const int track = file.addTrack();
    for (int step = 0; step < 64; ++step)
        for (int note : {36, 38, 42, 45, 49, 51})
            if ((step + note) % 3 != 0) {
                file.addNoteOn(track, static_cast<std::uint64_t>(step * 120), 10, note, 20 + (step * 7 + note) % 107);
                file.addNoteOff(track, static_cast<std::uint64_t>(step * 120 + 60), 10, note);
            }
    const std::string path = folder.file("dense.mid");
    file.write(path);
    return path;
}

TEST(RenderPipeline, TwoThreadsWriteWhatOneThreadWrites)
{
    struct Case {
        const char* rhythm;  // empty: the MIDI file alone
        OutputLayout layout;
        int blockFrames;
        bool routeApart;     // each instrument on its own pair: several pairs sound at once
    };
    const Case cases[] = {
        {"Maksum", OutputLayout::StereoSum, 512, false},
        {"", OutputLayout::StereoSum, 512, true},
        {"Maksum", OutputLayout::Channels16, 100, true},
        {"", OutputLayout::StereoFiles, 333, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.rhythm[0] ? c.rhythm : "MIDI file") << ", blocks of " << c.blockFrames
                                        << (c.routeApart ? ", instruments apart" : ""));
        testfiles::TempFolder folder;
        RenderOptions o = rendertest::options(c.rhythm, 3, 4);
        o.layout = c.layout;
        o.blockFrames = c.blockFrames;
        if (!c.rhythm[0]) {
            o.bars.reset();  // the MIDI file's length
            o.midiFile = denseMidi(folder);
        } else {
            o.fillAt = {2};
            o.accentAt = {1};
        }
        const Written one = render(o, c.routeApart, Pipeline::oneThread, folder, "one.wav");
        const Written two = render(o, c.routeApart, Pipeline::twoThreads, folder, "two.wav");
        EXPECT_FALSE(one.report.twoThreads);
        EXPECT_TRUE(two.report.twoThreads) << "the test runs where two processors are free";
        EXPECT_EQ(one.report.renderCalls, two.report.renderCalls);
        EXPECT_EQ(two.observedFrames, static_cast<std::int64_t>(two.report.frames));
        ASSERT_EQ(one.files.size(), two.files.size());
        for (std::size_t f = 0; f < one.files.size(); ++f) {
            EXPECT_GT(one.files[f].size(), 44u);
            EXPECT_TRUE(one.files[f] == two.files[f]) << "file " << f;
        }
    }
}

TEST(RenderPipeline, CallsLongerThanTheEnginesBufferRenderWhatBlocksOf512Render)
{
    // A call over the engine's internal buffer length renders in several pieces; its limiters
    // still take their turn after the earlier calls' on the second thread, so the output is the
    // same at every block size and in every run, whatever the two threads' timing.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr int runs = 2;
#else
    constexpr int runs = 10;
#endif
    testfiles::TempFolder folder;
    const std::string midi = folder.file("session.mid");
    blocksession::writeSessionMidi(midi);
    auto render = [&](int block) {
        const RenderOptions o = blocksession::sessionOptions(midi, 0, block);
        const rdx::render::RenderPlan plan = rdx::render::makePlan(o, rendertest::contentFolder);
        const std::string path = folder.file("session.wav");
        rdx::render::OutputFiles output(o.layout, path, plan.sampleRate, static_cast<std::uint64_t>(plan.totalFrames));
        rdx::render::EngineTarget target(rendertest::contentFolder);
        const rdx::render::RenderReport report = rdx::render::Renderer(plan, target, Pipeline::twoThreads).run(output);
        output.commit();
        EXPECT_TRUE(report.twoThreads) << "the test runs where two processors are free";
        return readWav24(path);
    };
    const WavIn reference = render(512);
    for (int run = 0; run < runs; ++run)
        for (int block : {8193, 16384, 65536}) {
            SCOPED_TRACE(testing::Message() << "run " << run + 1 << ", blocks of " << block);
            blocksession::expectSameSamples(reference, render(block));
        }
}

}  // namespace
