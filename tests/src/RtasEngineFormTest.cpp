// The RTAS form of the engine (rdx::engine_rtas): its parameter table from index 2, the RTAS
// indices in every read, 18 host channels, and single-precision renders that agree with the
// VST 2 form's (engine-form-render, a program of that form).

#include "RtasFormFixture.h"

#include "CountingNew.h"
#include "FloatChannels.h"

#include "Alert.h"
#include "AudioStreamInt24.h"
#include "MainPath.h"
#include "MidiEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

static_assert(std::is_same<MixSample, float>::value, "this program tests the RTAS form");

namespace {

using engineform::kitValue6;
using engineform::kitValue8;

engineform::PlanDataEnvironment* const formData =
    static_cast<engineform::PlanDataEnvironment*>(testing::AddGlobalTestEnvironment(new engineform::PlanDataEnvironment));

using Channels = FloatChannels;

std::string runVstForm(const std::string& arguments)
{
    const std::string command = std::string(ENGINE_FORM_RENDER) + " " + arguments;
    const int status = std::system(command.c_str());
    return status == 0 ? "" : "failed: " + command;
}

} // namespace

TEST(RtasEngineFormTable, SeventySevenParametersAtTwoToSeventyEightWithTheVst2NamesAndDefaults)
{
    TempFolder out;
    ASSERT_EQ(runVstForm("params " + out.path("params.txt")), "");
    std::ifstream in(out.path("params.txt"));
    const PluginAudioData data;
    ASSERT_EQ(data.getNumParams(), 79);
    EXPECT_EQ(data.getParam(0), nullptr);
    EXPECT_EQ(data.getParam(1), nullptr);
    int count = 0;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string index, name, label, value;
        std::getline(fields, index, '\t');
        std::getline(fields, name, '\t');
        std::getline(fields, label, '\t');
        std::getline(fields, value, '\t');
        const bn::audio::AudioParam* p = data.getParam(std::stoi(index) + 2);
        ASSERT_NE(p, nullptr) << line;
        EXPECT_EQ(p->getName(), name);
        EXPECT_EQ(p->getLabel(), label);
        EXPECT_EQ(p->get(), std::stof(value)) << name;
        ++count;
    }
    EXPECT_EQ(count, 77);
    EXPECT_EQ(data.getParam(78)->getName(), "Mapping");
    for (int index : {15, 18, 19, 21}) // the four that start at 1.0
        EXPECT_EQ(data.getParam(index)->get(), 1.0f) << data.getParam(index)->getName();
    EXPECT_EQ(g_mixerParams[0][kStripPlay], 22);
    EXPECT_EQ(g_mixerParams[7][kStripOut], 77);
}

TEST(RtasEngineForm, EmptyEntriesTakeNoValue)
{
    PluginProcess engine;
    engine.setPadValue(0, 1.0f);
    engine.setPadValue(1, 1.0f);
    engine.setPadValue(79, 1.0f);
    EXPECT_EQ(engine.getAudioData()->getParam(2)->getDataInt(), 0);
}

TEST(RtasEngineForm, Control78SelectsTheVDrumsMappingAndControl76DoesNot)
{
    struct Case {
        int control;
        int played; // the voice's note for incoming note 40 (V-Drums: snare 38; the fixture kit has no 40)
    };
    for (const Case c : {Case{78, 38}, Case{76, -1}}) {
        SCOPED_TRACE(c.control);
        PluginProcess engine;
        ASSERT_TRUE(engineform::waitForKit(engine));
        engine.setPadValue(c.control, 1.0f);
        bn::MidiEvent event{};
        event.midiData[0] = 0x90;
        event.midiData[1] = 40;
        event.midiData[2] = 100;
        engine.dispatchMidiEvent(event);
        engine.process(nullptr, nullptr, 0, 0, 0); // applies it
        if (c.played < 0) {
            EXPECT_EQ(engine.getVoices().activeCount(), 0);
        } else {
            ASSERT_GT(engine.getVoices().activeCount(), 0);
            EXPECT_EQ(engine.getVoices().voice(0).note, c.played);
        }
    }
}

TEST(RtasEngineForm, InstrumentAtThreeAndNaturalProcessedAtTwentyOnePickTheKit)
{
    PluginProcess engine;
    ASSERT_TRUE(engineform::waitForKit(engine)); // Natural / Processed starts at 1: kit row 6
    auto kickValue = [&] {
        engine.noteOff(0, -2);
        engine.noteOn(0, 36, 100, 0);
        if (engine.getVoices().activeCount() == 0)
            return 0;
        const Voice& v = engine.getVoices().voice(0);
        return v.data[v.frameCount / 2].toInt();
    };
    EXPECT_EQ(kickValue(), kitValue6);
    engineform::setInt(engine, 3, 2, 0, 5); // Instrument 2 processed: row 8
    ASSERT_TRUE(engineform::waitForKit(engine));
    EXPECT_EQ(kickValue(), kitValue8);
}

TEST(RtasEngineForm, ZeroFramesWriteNothing)
{
    PluginProcess engine;
    ASSERT_TRUE(engineform::waitForKit(engine));
    engine.setPadValue(kParamAccent, 1.0f);
    Channels out(18, 16, 7.0f);
    engine.process(nullptr, out.pointers.data(), 0, 0, 18);
    EXPECT_EQ(engine.getVoices().activeCount(), 2); // the pad played
    for (const auto& c : out.data)
        EXPECT_TRUE(std::all_of(c.begin(), c.end(), [](float x) { return x == 7.0f; }));
}

TEST(RtasEngineForm, MainPairDoublesTheFirstStemAndEachPairHasItsInstrument)
{
    PluginProcess engine;
    ASSERT_TRUE(engineform::waitForKit(engine));
    engineform::setInt(engine, g_mixerParams[1][kStripOut], 3, 0, 7); // snare on pair 3
    engine.setPadValue(g_mixerParams[0][kStripPlay], 1.0f);          // kick on pair 0
    engine.setPadValue(g_mixerParams[1][kStripPlay], 1.0f);
    Channels out(18, 256, 7.0f);
    engine.process(nullptr, out.pointers.data(), 256, 0, 18);
    EXPECT_EQ(out.data[0], out.data[2]);
    EXPECT_EQ(out.data[1], out.data[3]);
    for (int c = 0; c < 18; ++c) {
        const bool sounds = c < 4 || c == 2 + 6 || c == 2 + 7;
        EXPECT_EQ(out.data[static_cast<std::size_t>(c)][100] != 0.0f, sounds) << "channel " << c;
        EXPECT_NE(out.data[static_cast<std::size_t>(c)][100], 7.0f) << "channel " << c;
    }
}

TEST(RtasEngineForm, FewerChannelsGivenFewerWritten)
{
    PluginProcess engine;
    ASSERT_TRUE(engineform::waitForKit(engine));
    for (int count : {0, 1, 3, 17, 18}) {
        SCOPED_TRACE(count);
        Channels out(20, 64, 7.0f);
        engine.process(nullptr, out.pointers.data(), 64, 0, count);
        for (int c = 0; c < 20; ++c)
            EXPECT_EQ(out.data[static_cast<std::size_t>(c)][10] == 7.0f, c >= count) << "channel " << c;
    }
    Channels out(20, 64, 7.0f);
    engine.process(nullptr, out.pointers.data(), 64, 0, 20); // more than 18: the first 18
    EXPECT_EQ(out.data[17][10], 0.0f);
    EXPECT_EQ(out.data[18][10], 7.0f);
}

TEST(RtasEngineForm, RenderAllocatesNothing)
{
    PluginProcess engine;
    ASSERT_TRUE(engineform::waitForKit(engine));
    engine.setPadValue(kParamPlay, 1.0f);
    Channels out(18, 9000, 0.0f); // longer than the mix buffers: rendered in pieces
    const long before = allocationCount();
    for (int i = 0; i < 20; ++i) {
        bn::MidiEvent event{};
        event.midiData[0] = 0x90;
        event.midiData[1] = 38;
        event.midiData[2] = 90;
        event.frameOffset = 17;
        engine.dispatchMidiEvent(event);
        engine.process(nullptr, out.pointers.data(), i % 2 ? 9000 : 512, 0, 18);
    }
    EXPECT_EQ(allocationCount() - before, 0);
}

// Both forms play the plan. Each voice's contribution is the same single-precision product in
// both; what differs is the sum (float against double) and the limiter's arithmetic. A float
// sum of n terms near a level L is off by at most about n x 2^-24 x L: with the plan's dozen or
// so voices at once and L below 2, that is well under 2^-18; the limiter's gain, recomputed
// from the sum every frame in single precision, adds a relative error of a few 2^-24 that
// does not build up (each frame's gain is pulled towards its target, not accumulated
// unboundedly). 2^-16, one 24-bit step of a host's fixed-point output scale times two, leaves
// room for that and is the bound the RTAS bundle is held to against the VST 2 bundle.
TEST(RtasEngineFormCompare, PlanRendersTheSameOnsetsAndSamplesWithinTwoToTheMinusSixteen)
{
    TempFolder out;
    ASSERT_EQ(runVstForm("plan " + formData->folder() + " " + out.path("vst.raw")), "");
    const std::string bytes = readFile(out.path("vst.raw"));
    ASSERT_EQ(bytes.size(), 2u * engineform::planFrames * sizeof(double));
    std::vector<std::vector<double>> vst(2, std::vector<double>(engineform::planFrames));
    for (std::size_t c = 0; c < 2; ++c)
        std::memcpy(vst[c].data(), bytes.data() + c * engineform::planFrames * sizeof(double),
                    engineform::planFrames * sizeof(double));

    PluginProcess engine;
    ASSERT_TRUE(engineform::waitForKit(engine));
    const auto rtas = engineform::renderPlan(engine);
    double largest = 0.0, peak = 0.0;
    for (std::size_t c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        const auto onsets = engineform::onsets(rtas[c]);
        EXPECT_GE(onsets.size(), 4u);
        EXPECT_EQ(onsets, engineform::onsets(vst[c]));
        for (std::size_t f = 0; f < rtas[c].size(); ++f) {
            largest = std::max(largest, std::fabs(rtas[c][f] - vst[c][f]));
            peak = std::max(peak, std::fabs(vst[c][f]));
        }
    }
    EXPECT_GT(peak, 0.1);
    EXPECT_GT(largest, 0.0); // the forms do compute in different precisions
    EXPECT_LE(largest, std::ldexp(1.0, -16));
    RecordProperty("largestDifference", std::to_string(largest));
    std::printf("largest difference %.3g (2^%.2f) at peak %.3f\n", largest, std::log2(largest), peak);
}
