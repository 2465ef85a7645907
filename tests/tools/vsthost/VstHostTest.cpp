// The host library against a recording plug-in linked into the test: what it asks at start-up,
// what reaches the plug-in before and in each render call, the time info it answers, the
// precisions and the pre-roll.
#include "VstHost.h"

#include "AudioEffectX.h"
#include "VstOpcodes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace {

using rdx::vsthost::HostedPlugin;

// One entry per call the recorder receives, appended in call order, so a test reads the journal by
// index to check both what arrived and in which order.
struct Received {
    std::string call;       // "events", "float" or "double"
    int frames = 0;         // of a render call
    std::vector<int> deltas;  // of an event list: the MIDI events' frames, -1 for other kinds
    std::vector<int> notes;
    bool hadTime = false;     // a render call found a time info
    VstTimeInfo time{};
};

// Set by the fixture before each test and cleared after it; the recorder writes through it
// unconditionally, so recorders are only driven inside a VstHostTest test.
std::vector<Received>* journal = nullptr;
// Filled by doubleEntry with the host's answer to audioMasterVersion, asked before the plug-in
// object exists.
intptr_t versionSeen = 0;

// Writes each output channel c as c + frame / 1000 so a test sees which buffer got what.
class Recorder : public AudioEffectX {
public:
    // One program and two parameters; four outputs and no inputs. Double replacing is announced
    // only on request, which is what lets the single-precision tests see a host that reports
    // Single and refuses Double.
    explicit Recorder(audioMasterCallback host, bool doublePrecision) : AudioEffectX(host, 1, 2)
    {
        setNumInputs(0);
        setNumOutputs(4);
        isSynth();
        if (doublePrecision)
            canDoubleReplacing();
        resume();
    }

    // Logs every event of the list in its given order; a non-MIDI event adds -1 to the deltas and
    // nothing to the notes, so the two vectors can differ in length, e.g. deltas {100, 0, -1} with
    // notes {36, 38}.
    int32_t processEvents(VstEvents* events) override
    {
        Received r;
        r.call = "events";
        VstEvent* const* list = events->events;
        for (int i = 0; i < events->numEvents; ++i) {
            const VstEvent* e = list[i];
            if (e->type == kVstMidiType) {
                r.deltas.push_back(e->deltaFrames);
                // For a note message the second MIDI byte is the note number.
                r.notes.push_back(reinterpret_cast<const VstMidiEvent*>(e)->midiData[1]);
            } else {
                r.deltas.push_back(-1);
            }
        }
        journal->push_back(r);
        return 1;
    }
    void processReplacing(float**, float** outputs, int32_t frames) override { render("float", outputs, frames); }
    void processDoubleReplacing(double**, double** outputs, int32_t frames) override
    {
        render("double", outputs, frames);
    }

    // Indexed directly, so only indices 0 and 1 are valid here.
    void setParameter(int32_t index, float value) override { values[index] = value; }
    float getParameter(int32_t index) override { return values[index]; }
    void getParameterName(int32_t index, char* text) override { std::strcpy(text, index == 0 ? "First" : "Second"); }
    // Answers 1 only for "receiveVstEvents" and -1 for any other text, which the "offline" check
    // relies on.
    int32_t canDo(char* text) override { return std::strcmp(text, "receiveVstEvents") == 0 ? 1 : -1; }

    float values[2] = {0.0f, 0.0f};

private:
    // Records the call, copies the time info by value because the host moves its own copy on after
    // the render, then fills channel c at frame i with c + i / 1000, e.g. channel 3, frame 10
    // gives 3.01.
    template <typename Sample>
    void render(const char* call, Sample** outputs, int32_t frames)
    {
        Received r;
        r.call = call;
        r.frames = frames;
        // A null answer means the host withheld the time info; hadTime then stays false.
        if (const VstTimeInfo* time = getTimeInfo(0x603)) {
            r.hadTime = true;
            r.time = *time;
        }
        journal->push_back(r);
        for (int c = 0; c < 4; ++c)
            for (int i = 0; i < frames; ++i)
                outputs[c][i] = static_cast<Sample>(c + i / 1000.0);
    }
};

// Asks the host's callback for its version before constructing, so the host must answer while the
// entry function is still running.
AEffect* doubleEntry(audioMasterCallback host)
{
    versionSeen = host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f);
    return (new Recorder(host, true))->getAeffect();
}

AEffect* singleEntry(audioMasterCallback host)
{
    return (new Recorder(host, false))->getAeffect();
}

// Returns no effect, so the HostedPlugin constructor is expected to throw.
AEffect* failingEntry(audioMasterCallback)
{
    return nullptr;
}

// Points the shared journal at this test's own vector for the test's duration.
class VstHostTest : public testing::Test {
protected:
    void SetUp() override { journal = &received; }
    void TearDown() override { journal = nullptr; }
    std::vector<Received> received;
};

TEST_F(VstHostTest, AnswersVersionAndWantMidiWhileThePluginStarts)
{
    HostedPlugin plugin(&doubleEntry);
    EXPECT_EQ(versionSeen, 2400);
    // The recorder's constructor resumes: a synth asks for MIDI before the host holds the record.
    EXPECT_EQ(plugin.requestCount(audioMasterWantMidi), 1);
    // The test expects the effect's resvd1 field to carry the HostedPlugin's address.
    EXPECT_EQ(plugin.effect().resvd1, reinterpret_cast<intptr_t>(&plugin));
}

TEST_F(VstHostTest, AnEntryWithoutPluginThrows)
{
    EXPECT_THROW(HostedPlugin plugin(&failingEntry), std::runtime_error);
    EXPECT_THROW(rdx::vsthost::PluginLibrary library("/nonexistent/plugin.so"), std::runtime_error);
}

// Three queued events arrive as one list, in queue order rather than sorted by delta (100 before
// 0), ahead of the first render; the second render has nothing queued, so three journal entries in
// all.
TEST_F(VstHostTest, EventsGoThroughTheEventOpcodeBeforeTheirRenderCall)
{
    HostedPlugin plugin(&doubleEntry);
    plugin.setSampleRate(48000.0f);
    plugin.setBlockSize(256);
    plugin.resume();
    ASSERT_TRUE(plugin.queueMidi(100, 0x99, 36, 110));
    ASSERT_TRUE(plugin.queueMidi(0, 0x99, 38, 90));
    VstEvent sysex{};
    // A non-MIDI type, so the recorder logs it as -1.
    sysex.type = 6;
    sysex.byteSize = 24;
    sysex.deltaFrames = 5;
    ASSERT_TRUE(plugin.queueEvent(sysex));
    plugin.process(256);
    plugin.process(128);  // nothing queued: no event call

    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].call, "events");
    EXPECT_EQ(received[0].deltas, (std::vector<int>{100, 0, -1}));
    EXPECT_EQ(received[0].notes, (std::vector<int>{36, 38}));
    EXPECT_EQ(received[1].call, "double");
    EXPECT_EQ(received[1].frames, 256);
    EXPECT_EQ(received[2].call, "double");
    EXPECT_EQ(received[2].frames, 128);
    EXPECT_DOUBLE_EQ(plugin.output(3)[10], 3.01);
}

TEST_F(VstHostTest, TheEventListHoldsItsCapacityAndNoMore)
{
    HostedPlugin plugin(&doubleEntry);
    plugin.setBlockSize(64);
    for (int i = 0; i < rdx::vsthost::eventCapacity; ++i)
        ASSERT_TRUE(plugin.queueMidi(i % 64, 0x90, static_cast<uint8_t>(i % 128), 100)) << i;
    EXPECT_FALSE(plugin.queueMidi(0, 0x90, 1, 100));
    plugin.process(64);
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received[0].deltas.size(), static_cast<std::size_t>(rdx::vsthost::eventCapacity));
    // The last accepted note, (capacity - 1) % 128, shows that the list kept order up to its very
    // end.
    EXPECT_EQ(received[0].notes.back(), (rdx::vsthost::eventCapacity - 1) % 128);
    EXPECT_TRUE(plugin.queueMidi(0, 0x90, 1, 100)) << "the list is empty again after the render";
}

// The position advances only after a render in which the playing flags are set: the stopped block
// leaves 0, the first playing block still sees 0 and the next sees 512; withholding the answer
// does not stop the host advancing.
TEST_F(VstHostTest, TimeInfoMovesOnOnlyWhilePlayingAndCanBeWithheld)
{
    HostedPlugin plugin(&doubleEntry);
    plugin.setSampleRate(44100.0f);
    plugin.setBlockSize(512);
    plugin.timeInfo().tempoBpm = 97.0;
    plugin.process(512);  // stopped: flags 0, position stays
    plugin.timeInfo().flags = rdx::vsthost::playingFlags;
    plugin.process(512);
    plugin.process(300);
    plugin.answerTimeInfo = false;
    plugin.process(512);

    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(plugin.lastTimeRequest(), 0x603);
    EXPECT_TRUE(received[0].hadTime);
    EXPECT_EQ(received[0].time.flags, 0);
    EXPECT_EQ(received[0].time.samplePosition, 0.0);
    EXPECT_EQ(received[0].time.tempoBpm, 97.0);
    EXPECT_EQ(received[0].time.sampleRate, 44100.0);
    EXPECT_EQ(received[1].time.flags, 0x202);
    EXPECT_EQ(received[1].time.samplePosition, 0.0);
    EXPECT_EQ(received[2].time.samplePosition, 512.0);
    EXPECT_FALSE(received[3].hadTime);
    // 512 + 300 + 512 = 1324: the stopped first block adds nothing, the withheld last block still
    // counts.
    EXPECT_EQ(plugin.timeInfo().samplePosition, 512.0 + 300.0 + 512.0);
}

TEST_F(VstHostTest, SinglePrecisionRendersAreWidenedIntoTheHostBuffers)
{
    HostedPlugin plugin(&singleEntry);
    EXPECT_EQ(plugin.precision(), rdx::vsthost::Precision::Single);
    EXPECT_THROW(plugin.setPrecision(rdx::vsthost::Precision::Double), std::runtime_error);
    plugin.setBlockSize(2000);
    plugin.process(1500);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].call, "float");
    // 2 + 1.499 is rounded to float by the plug-in and then widened, so the expected value goes
    // through the same float rounding instead of being exactly 3.499.
    EXPECT_EQ(plugin.output(2)[1499], static_cast<double>(static_cast<float>(2 + 1.499)));

    // A plug-in that can do both precisions may still be switched down to Single.
    HostedPlugin both(&doubleEntry);
    both.setBlockSize(64);
    both.setPrecision(rdx::vsthost::Precision::Single);
    both.process(64);
    EXPECT_EQ(received.back().call, "float");
}

TEST_F(VstHostTest, RendersIntoTheCallersBuffersInBothPrecisions)
{
    for (auto entry : {&doubleEntry, &singleEntry}) {
        HostedPlugin plugin(entry);
        plugin.setBlockSize(64);
        std::vector<std::vector<double>> mine(4, std::vector<double>(64, -1.0));
        double* pointers[4] = {mine[0].data(), mine[1].data(), mine[2].data(), mine[3].data()};
        plugin.process(40, pointers);
        // 1 + 39 / 1000; compared within a tolerance because the single-precision pass rounds
        // through float.
        EXPECT_NEAR(mine[1][39], 1.039, 1e-6);
        EXPECT_EQ(mine[1][40], -1.0) << "frames past the render stay";
        EXPECT_EQ(plugin.output(1)[39], 0.0) << "the host's own buffers stay";
    }
}

// A render needs a block size set first and a frame count from 1 up to that size; a rejected call
// reaches no plug-in, so the journal stays empty.
TEST_F(VstHostTest, RendersOnlyWithinTheBlockSize)
{
    HostedPlugin plugin(&doubleEntry);
    EXPECT_THROW(plugin.process(16), std::invalid_argument) << "no block size yet";
    plugin.setBlockSize(32);
    EXPECT_THROW(plugin.process(33), std::invalid_argument);
    EXPECT_THROW(plugin.process(0), std::invalid_argument);
    EXPECT_TRUE(received.empty());
}

TEST_F(VstHostTest, ParametersTextsAndCanDoReachThePlugin)
{
    HostedPlugin plugin(&doubleEntry);
    plugin.setParameter(1, 0.25f);
    EXPECT_EQ(plugin.getParameter(1), 0.25f);
    EXPECT_EQ(plugin.text(effGetParamName, 1), "Second");
    EXPECT_EQ(plugin.canDo("receiveVstEvents"), 1);
    EXPECT_EQ(plugin.canDo("offline"), -1);
}

// preRoll keeps rendering full blocks until both the minimum block count and the minimum wall time
// are met, and returns how many blocks it rendered.
TEST_F(VstHostTest, PreRollRendersAtLeastItsBlocksAndItsTime)
{
    HostedPlugin plugin(&doubleEntry);
    plugin.setBlockSize(128);
    rdx::vsthost::PreRoll options;
    options.minBlocks = 20;
    options.minSeconds = 0.05;
    const auto start = std::chrono::steady_clock::now();
    const int blocks = rdx::vsthost::preRoll(plugin, options);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(blocks, 20);
    EXPECT_GE(took.count(), 0.05);
    EXPECT_EQ(received.size(), static_cast<std::size_t>(blocks));
    EXPECT_EQ(received.back().frames, 128);
}

}  // namespace
