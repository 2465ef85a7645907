/*
 * Checks that the C function pointers in the plug-in's AEffect record pass render and parameter
 * calls on to the probe plug-in with the host's own buffer arrays, and that an exception thrown
 * inside the plug-in never reaches the caller. The fixture clears the shared journal and names the
 * host's pointer arrays "in" and "out", so journal lines read like "processReplacing(in,out,65)".
 * HostBuffers fills every channel with a marker value first, so each test can tell which channels
 * a call wrote, zeroed or left alone.
 */
#include "ProbePlugin.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace testing_vst2;

namespace {

// The value 65 also appears in the expected journal strings below, so changing it means changing
// those strings too.
constexpr int32_t kFrames = 65;  // odd, so no length happens to line up with anything
// Any value other than 0, 1 and 2 works here, because those are what the outputs hold after a
// render or after a throw.
constexpr float kOld = 7.0f;     // what the host's buffers hold before the call

// The host's buffers for one render call: 1 input and 2 outputs, the record's defaults.
template <typename Sample>
struct HostBuffers {
    // The pointer arrays point into the vectors, so data must not grow after construction or the
    // pointers would dangle.
    HostBuffers()
    {
        for (auto& channel : data)
            channel.assign(kFrames, static_cast<Sample>(kOld));
        inputs[0] = data[0].data();
        outputs[0] = data[1].data();
        outputs[1] = data[2].data();
    }
    // data[0] backs the input, and data[1] and data[2] back the two outputs.
    std::array<std::vector<Sample>, 3> data;
    // These arrays of channel pointers are what a host passes; the tests compare their addresses
    // with the ones the probe recorded.
    Sample* inputs[1];
    Sample* outputs[2];
};

class ProcessTrampolineTest : public ::testing::Test {
protected:
    // Names are keyed by the address of the pointer array, not of a channel, because the journal
    // prints that argument; the float and double arrays share the same names.
    void SetUp() override
    {
        journal().clear();
        nameOf(floats.inputs, "in");
        nameOf(floats.outputs, "out");
        nameOf(doubles.inputs, "in");
        nameOf(doubles.outputs, "out");
    }
    // The journal and the name table are process-wide statics, so both are cleared on each side of
    // a test to keep one test's lines out of the next.
    void TearDown() override
    {
        journal().clear();
        clearNames();
    }

    // ASSERT_EQ stops this helper at the first mismatching frame, and the message gives that
    // frame's index.
    template <typename Sample>
    static void expectChannel(const std::vector<Sample>& channel, Sample value)
    {
        for (int32_t i = 0; i < kFrames; ++i)
            ASSERT_EQ(channel[static_cast<std::size_t>(i)], value) << "frame " << i;
    }

    ProbePlugin plugin{nullptr};
    HostBuffers<float> floats;
    HostBuffers<double> doubles;
};

// Comparing addresses shows the trampoline hands on the host's arrays themselves; the channel
// checks show the probe's values of 1 and 2 landed in the outputs while the input kept kOld.
TEST_F(ProcessTrampolineTest, ReplacingReachesThePluginWithTheHostsBuffers)
{
    AEffect* record = plugin.getAeffect();
    record->processReplacing(record, floats.inputs, floats.outputs, kFrames);
    EXPECT_EQ(journal(), std::vector<std::string>{"processReplacing(in,out,65)"});
    EXPECT_EQ(plugin.lastInputs, static_cast<void*>(floats.inputs));
    EXPECT_EQ(plugin.lastOutputs, static_cast<void*>(floats.outputs));
    expectChannel(floats.data[0], kOld);
    expectChannel(floats.data[1], 1.0f);
    expectChannel(floats.data[2], 2.0f);
}

TEST_F(ProcessTrampolineTest, DoubleReplacingReachesThePluginWithTheHostsBuffers)
{
    AEffect* record = plugin.getAeffect();
    record->processDoubleReplacing(record, doubles.inputs, doubles.outputs, kFrames);
    EXPECT_EQ(journal(), std::vector<std::string>{"processDoubleReplacing(in,out,65)"});
    EXPECT_EQ(plugin.lastInputs, static_cast<void*>(doubles.inputs));
    EXPECT_EQ(plugin.lastOutputs, static_cast<void*>(doubles.outputs));
    expectChannel(doubles.data[1], 1.0);
    expectChannel(doubles.data[2], 2.0);
}

// Only the output array is checked here.
TEST_F(ProcessTrampolineTest, AccumulatingCallReachesTheDeprecatedProcess)
{
    AEffect* record = plugin.getAeffect();
    record->process(record, floats.inputs, floats.outputs, kFrames);
    EXPECT_EQ(journal(), std::vector<std::string>{"__processDeprecated(in,out,65)"});
    EXPECT_EQ(plugin.lastOutputs, static_cast<void*>(floats.outputs));
}

// Both replacing entries must absorb the exception and zero the outputs, unlike the accumulating
// case below, where the outputs keep kOld.
TEST_F(ProcessTrampolineTest, AThrowingRenderLeavesSilenceInTheReplacingOutputs)
{
    plugin.throwing = true;
    AEffect* record = plugin.getAeffect();
    ASSERT_NO_THROW(record->processReplacing(record, floats.inputs, floats.outputs, kFrames));
    ASSERT_NO_THROW(record->processDoubleReplacing(record, doubles.inputs, doubles.outputs, kFrames));
    expectChannel(floats.data[1], 0.0f);
    expectChannel(floats.data[2], 0.0f);
    expectChannel(doubles.data[1], 0.0);
    expectChannel(doubles.data[2], 0.0);
    expectChannel(floats.data[0], kOld);  // the input is the host's
}

// The accumulating entry leaves the outputs untouched after a throw instead of zeroing them.
TEST_F(ProcessTrampolineTest, AThrowingAccumulatingRenderLeavesTheOutputsAsTheyWere)
{
    plugin.throwing = true;
    AEffect* record = plugin.getAeffect();
    ASSERT_NO_THROW(record->process(record, floats.inputs, floats.outputs, kFrames));
    expectChannel(floats.data[1], kOld);
    expectChannel(floats.data[2], kOld);
}

TEST_F(ProcessTrampolineTest, ParameterCallsReachThePlugin)
{
    plugin.parameterValue = 0.75f;
    AEffect* record = plugin.getAeffect();
    record->setParameter(record, 3, 0.25f);
    // The probe answers parameterValue for any index; the journal shows that the index and value
    // arrive unchanged and in call order.
    EXPECT_EQ(record->getParameter(record, 2), 0.75f);
    EXPECT_EQ(journal(), (std::vector<std::string>{"setParameter(3,0.25)", "getParameter(2)"}));
}

// Starting value at -1 shows that getParameter really returned something: 0 when the probe throws,
// not parameterValue.
TEST_F(ProcessTrampolineTest, AThrowingParameterCallStaysInsideThePlugin)
{
    plugin.throwing = true;
    plugin.parameterValue = 0.75f;
    AEffect* record = plugin.getAeffect();
    ASSERT_NO_THROW(record->setParameter(record, 3, 0.25f));
    float value = -1.0f;
    ASSERT_NO_THROW(value = record->getParameter(record, 2));
    EXPECT_EQ(value, 0.0f);
}

} // namespace
