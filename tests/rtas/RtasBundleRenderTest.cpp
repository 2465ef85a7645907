// A rhythm rendered through the RTAS bundle in the project's host (rdx-render's RtasTarget),
// against the RTAS engine form driven directly with what the host sent (rtas-engine-render), and
// against the VST 2 bundle's single-precision render of the same plan. The bundles read the
// installed data folder, so these tests run only where one is installed (scripts/setup).

#include "OnsetDetect.h"
#include "PluginAudioData.h"
#include "OutputFiles.h"
#include "PluginTarget.h"
#include "RenderPlan.h"
#include "Renderer.h"
#include "RtasTarget.h"

#include "FileHelpers.h"
#include "MainPath.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace rdx::render;

using Channels = std::vector<std::vector<float>>;

// Forwards to a target and writes what a host sends it as rtas-engine-render's script.
class ScriptingTarget : public RenderTarget {
public:
    // Holds the wrapped target by reference, so that target must outlive this wrapper. In the
    // first test both sit in one inner scope, with the RtasTarget declared first.
    explicit ScriptingTarget(RenderTarget& inner) : inner_(inner) {}

    // Writes the script line before forwarding the call, so the script keeps the same order as the
    // calls the host makes.
    void setSampleRate(int rate) override
    {
        script_ << "rate " << rate << "\n";
        inner_.setSampleRate(rate);
    }
    // Block size and resume leave no line in the script. Each render line carries its own frame
    // count instead.
    void setBlockSize(int frames) override { inner_.setBlockSize(frames); }
    void resume() override { inner_.resume(); }
    // The value goes into the script as its 32-bit pattern rather than as decimal text, so the
    // replayed engine gets the identical float. For example, 0.5f is written as 1056964608.
    void setParameter(int index, float normalised) override
    {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &normalised, sizeof bits);
        script_ << "param " << index << " " << bits << "\n";
        inner_.setParameter(index, normalised);
    }
    // One line per block: frames, tempo, 1 if playing or 0 if not, the sample position rounded to
    // an integer, and the event count. Then four numbers follow per event: offset, status, data1
    // and data2. For example, "render 512 120 0 0 1 0 144 36 127" is one stopped block at position
    // 0 with a note-on for note 36 at velocity 127 at offset 0.
    void render(const std::vector<BlockMidi>& midi, const HostTime& time, double* const* outputs, int frames) override
    {
        script_ << "render " << frames << " " << time.tempoBpm << " " << (time.playing ? 1 : 0) << " "
                << std::llround(time.samplePosition) << " " << midi.size();
        for (const BlockMidi& m : midi)
            script_ << " " << m.frameOffset << " " << int(m.status) << " " << int(m.data1) << " " << int(m.data2);
        script_ << "\n";
        inner_.render(midi, time, outputs, frames);
    }
    // The line only marks where the pre-roll happened. The kit row and the stopped time are not
    // written.
    int preRoll(int kitRow, const HostTime& stopped) override
    {
        script_ << "preroll\n";
        return inner_.preRoll(kitRow, stopped);
    }
    // Returns a copy of all lines written so far. The first test takes it after the render and
    // before the inner scope ends.
    std::string script() const { return script_.str(); }

private:
    RenderTarget& inner_;
    std::ostringstream script_;
};

// Every test in this file skips when this file under the main path cannot be read.
bool installedContent()
{
    return bn::checkFileReadable(getMainPath() + "/data/SetupData.xml");
}

// Fixed options shared by all renders here: variation 3, kit "6", 120 bpm, 2 bars and humanize 0.
// The 16-channel layout exposes every engine output.
RenderOptions maksum()
{
    RenderOptions o;
    o.rhythm = "Maksum";
    o.variation = 3;
    o.kit = "6";
    o.bpm = 120;
    o.bars = 2;
    o.humanize = 0;
    o.layout = OutputLayout::Channels16;
    return o;
}

// The 16 outputs of a render, as the target gave them.
Channels render(const RenderOptions& o, RenderTarget& target, const testfiles::TempFolder& folder)
{
    const RenderPlan plan = makePlan(o, resolveDataFolder(""));
    OutputFiles output(o.layout, folder.file("render.wav"), plan.sampleRate, static_cast<std::uint64_t>(plan.totalFrames));
    Channels channels(engineOutputCount);
    // The callback appends each block, channel by channel, narrowing each double sample to a
    // float.
    Renderer(plan, target).run(output, ProgressFn(), [&channels](const double* const* outputs, int frames) {
        for (int c = 0; c < engineOutputCount; ++c)
            for (int i = 0; i < frames; ++i) {
                channels[std::size_t(c)].push_back(static_cast<float>(outputs[c][i]));
                // Narrowing and comparing back checks that every double the target delivered is
                // exactly a float value. A double such as 0.1 would fail, because the nearest
                // float differs from it.
                EXPECT_EQ(double(channels[std::size_t(c)].back()), outputs[c][i]) << "not a float's value";
            }
    });
    return channels;
}

// Expects the file to hold the channels one after another, each as `frames` raw floats in native
// byte order. With 1000 frames, for example, channel 1 starts at byte 4000.
Channels readFloats(const std::string& path, std::size_t frames)
{
    std::ifstream in(path, std::ios::binary);
    Channels channels(engineOutputCount, std::vector<float>(frames));
    for (auto& channel : channels)
        in.read(reinterpret_cast<char*>(channel.data()), static_cast<std::streamsize>(frames * sizeof(float)));
    // A file shorter than 16 × frames floats fails here, and the samples not read stay at zero.
    EXPECT_TRUE(in) << path << " is short";
    return channels;
}

// Paced long enough for the kit on a loaded machine (the interface tells nothing of the loader).
rdx::vsthost::PreRoll pacing()
{
    rdx::vsthost::PreRoll p;
    // Sets the pre-roll's minimum duration in seconds on the shared pre-roll settings.
    p.minSeconds = 4.0;
    return p;
}

// Gives the same bit pattern that ScriptingTarget writes for "param" lines, here used for the
// hand-written "exact" lines.
std::uint32_t bitsOf(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Runs rtas-engine-render on `script` and reads its 16 outputs of `frames` each.
Channels renderDirectly(const testfiles::TempFolder& folder, const std::string& script, std::size_t frames)
{
    {
        // The inner scope closes the stream, which flushes the script to disk before the command
        // reads it.
        std::ofstream out(folder.file("script.txt"));
        out << script;
    }
    int status = 0;
    // Both paths are single-quoted for the shell. stderr is merged into the captured output so a
    // failing status reports what the tool printed.
    const std::string output = testfiles::runCommand(std::string(RTAS_ENGINE_RENDER) + " '" + folder.file("script.txt") + "' '" +
                                                         folder.file("direct.f32") + "' 2>&1",
                                                     status);
    EXPECT_EQ(status, 0) << output;
    // The file is read even when the status check fails, so the output comparisons still run and
    // report.
    return readFloats(folder.file("direct.f32"), frames);
}

// Per output pair, the frames where hits start.
std::vector<std::vector<std::int64_t>> onsetsOfPairs(const Channels& channels)
{
    std::vector<std::vector<std::int64_t>> pairs;
    // For each of the 8 pairs, left and right are summed into one mono signal, so a hit on either
    // side counts. Pair 0, for example, is outputs 0 and 1.
    for (int pair = 0; pair < engineOutputCount / 2; ++pair) {
        // Every pair is sized by output 0's length, which assumes all outputs have the same
        // length.
        std::vector<double> mono(channels[0].size());
        for (std::size_t i = 0; i < mono.size(); ++i)
            mono[i] = double(channels[std::size_t(2 * pair)][i]) + double(channels[std::size_t(2 * pair + 1)][i]);
        pairs.push_back(detectOnsets(mono));
    }
    return pairs;
}

} // namespace

TEST(RtasBundleRender, ARhythmEqualsTheRtasEngineDrivenDirectly)
{
    if (!installedContent())
        GTEST_SKIP() << "no data folder installed at " << getMainPath();
    testfiles::TempFolder folder;
    std::string script;
    Channels bundle;
    {
        // The inner scope destroys the bundle target and its wrapper before the engine is run
        // directly from the recorded script.
        RtasTarget rtas(RDX_RTAS_BUNDLE_DIR, pacing());
        ScriptingTarget scripting(rtas);
        bundle = render(maksum(), scripting, folder);
        script = scripting.script();
    }
    // The direct render is read at the bundle's length, so any difference in length shows up as
    // mismatching samples.
    const Channels direct = renderDirectly(folder, script, bundle[0].size());
    // Tracks the direct render's peak. Equality of two silent renders would otherwise pass.
    float loudest = 0.0f;
    for (int c = 0; c < engineOutputCount; ++c) {
        for (float x : direct[std::size_t(c)])
            loudest = std::max(loudest, std::fabs(x));
        EXPECT_EQ(bundle[std::size_t(c)], direct[std::size_t(c)]) << "output " << c + 1;
    }
    EXPECT_GT(loudest, 0.01f);
}

TEST(RtasBundleRender, ARhythmMatchesTheVst2BundleInSinglePrecision)
{
    if (!installedContent())
        GTEST_SKIP() << "no data folder installed at " << getMainPath();
    testfiles::TempFolder folder;
    Channels rtas;
    {
        // This RtasTarget is destroyed at the end of the block, before the second plugin target is
        // made.
        RtasTarget target(RDX_RTAS_BUNDLE_DIR, pacing());
        rtas = render(maksum(), target, folder);
    }
    PluginTarget vst("", pacing(), true);
    const Channels single = render(maksum(), vst, folder);
    // The per-sample loop below indexes both renders by the RTAS length, so the lengths must match
    // first.
    ASSERT_EQ(rtas[0].size(), single[0].size());
    double largest = 0.0;
    float loudest = 0.0f;
    for (int c = 0; c < engineOutputCount; ++c)
        for (std::size_t i = 0; i < rtas[0].size(); ++i) {
            // This is the largest absolute difference over every output and frame.
            largest = std::max(largest, std::fabs(double(rtas[std::size_t(c)][i]) - double(single[std::size_t(c)][i])));
            loudest = std::max(loudest, std::fabs(single[std::size_t(c)][i]));
        }
    // When the renders are identical, -999 is printed instead of log2(0), which would be negative
    // infinity.
    std::printf("RTAS bundle vs VST 2 bundle (single precision): largest difference %.3g (2^%.1f), peak %.3f\n", largest,
                largest > 0 ? std::log2(largest) : -999.0, double(loudest));
    // The allowed difference is 2^-16, about 1.53e-5.
    EXPECT_LE(largest, std::ldexp(1.0, -16));
    EXPECT_GT(loudest, 0.01f);
    const auto onsets = onsetsOfPairs(rtas);
    std::size_t count = 0;
    for (const auto& pair : onsets)
        count += pair.size();
    // Requires at least 4 onsets across all pairs, so the onset comparison cannot pass on empty
    // lists.
    EXPECT_GE(count, 4u);
    // Onset frames must match exactly, pair by pair.
    EXPECT_EQ(onsets, onsetsOfPairs(single));
}

TEST(RtasBundleRender, ControlExtremesReachTheEngineAsZeroHalfAndOneAndTheBypassControlNotAtAll)
{
    // The kick's strip volume at the control values -2^31, 0 and 2^31 - 1, a kick after each,
    // against the engine given exactly 0.0, 0.5 and 1.0. The bypass control goes on and off
    // through many values first; the engine is never told of it.
    if (!installedContent())
        GTEST_SKIP() << "no data folder installed at " << getMainPath();
    testfiles::TempFolder folder;
    RtasTarget rtas(RDX_RTAS_BUNDLE_DIR, pacing());
    std::ostringstream script;
    // The script is written by hand to mirror each call. As in ScriptingTarget, only the rate gets
    // a line, and block size and resume get none.
    rtas.setSampleRate(44100);
    script << "rate 44100\n";
    rtas.setBlockSize(512);
    rtas.resume();
    // These control 1 changes get no script line, so the direct engine run never sees them. Equal
    // outputs below therefore show that the bundle did not pass them on.
    for (std::int32_t value : {2147483647, 1, -5, 1073741824, -2147483647 - 1})
        rtas.setControlValue(1, value);
    HostTime stopped;
    stopped.tempoBpm = 120.0;
    rtas.preRoll(6, stopped);
    script << "preroll\n";
    // The engine parameter index of strip 0's volume. Its "exact" line and the bundle's control
    // number are both derived from it.
    const int volume = g_mixerParams[0][kStripVolume];
    struct Case {
        std::int32_t control;
        float engine;
    };
    constexpr int blocks = 24;
    std::uint8_t kick[16] = {};
    kick[8] = 0x90;
    kick[9] = 36;
    kick[10] = 127;
    Channels bundle(engineOutputCount);
    // The control's full range maps to the engine as follows: INT32_MIN to 0.0, 0 to 0.5 and
    // INT32_MAX to 1.0.
    for (const Case c : {Case{-2147483647 - 1, 0.0f}, Case{0, 0.5f}, Case{2147483647, 1.0f}}) {
        // The bundle is set through its control number, while the script names the engine
        // parameter directly.
        rtas.setControlValue(RtasTarget::controlOfParameter(volume), c.control);
        script << "exact " << volume << " " << bitsOf(c.engine) << "\n";
        for (int b = 0; b < blocks; ++b) {
            // Only the first of the 24 blocks gets the one-event kick packet. The other blocks let
            // the hit ring out.
            rtas.renderBlock(kick, b == 0 ? 1 : 0, stopped, 512);
            // The hand-written line matches the packet: one event at offset 0, status 144, note
            // 36, velocity 127.
            script << "render 512 120 0 0 " << (b == 0 ? "1 0 144 36 127" : "0") << "\n";
            for (int ch = 0; ch < engineOutputCount; ++ch)
                bundle[std::size_t(ch)].insert(bundle[std::size_t(ch)].end(), rtas.channel(2 + ch), rtas.channel(2 + ch) + 512);
        }
    }
    const Channels direct = renderDirectly(folder, script.str(), bundle[0].size());
    for (int ch = 0; ch < engineOutputCount; ++ch)
        EXPECT_EQ(bundle[std::size_t(ch)], direct[std::size_t(ch)]) << "output " << ch + 1;
    // The volume is heard: the three kicks differ.
    const std::size_t stretch = blocks * 512;
    auto peakOf = [&](int k) {
        float peak = 0.0f;
        for (std::size_t i = k * stretch; i < (k + 1) * stretch; ++i)
            peak = std::max(peak, std::fabs(direct[0][i]));
        return peak;
    };
    // Louder volume settings must give strictly higher kick peaks, in the order 0.0, 0.5, 1.0.
    EXPECT_LT(peakOf(0), peakOf(1));
    EXPECT_LT(peakOf(1), peakOf(2));
}
