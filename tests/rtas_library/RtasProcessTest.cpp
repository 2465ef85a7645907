/*
 * Tests the base process's control list and value handling with no host attached. ControlProcess
 * adds a bypass and a tempo control and records every pair that reaches UpdateControlValue or
 * UpdateCustomUIControl. Setting a value applies and refreshes it and raises the change count. Bad
 * indices read as zero and write nothing, and increments saturate at the int32 limits. Later tests
 * cover names and value text, the change count across its wraps, and the root class's defaults.
 */
#include "CPluginControl_Discrete.h"
#include "CPluginControl_OnOff.h"
#include "RtasTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace {

// A process with two controls that records what reaches the program.
class ControlProcess : public rtastest::TestProcess {
public:
    // Controls are numbered from 1 in the order they are added. The tempo's name has 37
    // characters, more than the 31 that GetControlName returns.
    ControlProcess()
    {
        AddControl(new CPluginControl_OnOff(FourCharCode("Byps"), "Master Bypass", 0, true, nullptr, nullptr));
        AddControl(new CPluginControl_Discrete(FourCharCode("Tmpo"), "A Rather Long Tempo Control Name Here", 20, 320,
                                               120, true));
    }
    void UpdateControlValue(int32_t control, int32_t value) override { applied.push_back({control, value}); }
    void UpdateCustomUIControl(int32_t control, int32_t value) override { refreshed.push_back({control, value}); }
    using rtastest::TestProcess::SeedChangeCount;
    std::vector<std::pair<int32_t, int32_t>> applied;
    std::vector<std::pair<int32_t, int32_t>> refreshed;
};

TEST(RtasProcess, ControlList)
{
    ControlProcess process;
    EXPECT_EQ(process.GetControlCount(), 2);
    EXPECT_TRUE(process.IsValidControlIndex(1));
    EXPECT_FALSE(process.IsValidControlIndex(3));
    // Adding a null control throws. GetControl with index 0 or 3 throws CDAEError with code -7300.
    EXPECT_THROW(process.AddControl(nullptr), CDAEError);
    for (int32_t bad : {0, 3}) {
        try {
            process.GetControl(bad);
            FAIL() << bad;
        } catch (const CDAEError& error) {
            EXPECT_EQ(error.code, -7300);
        }
    }
    EXPECT_EQ(process.GetNumInputsChecked(), 2);
    int16_t count = 0;
    EXPECT_EQ(process.GetNumControls(&count), 0);
    EXPECT_EQ(count, 2);
}

// Without a message task, SetControlValue stores the value, passes it once to each override and
// counts one change.
TEST(RtasProcess, SetWithoutMessageTaskAppliesCountsAndRefreshes)
{
    ControlProcess process;
    int32_t changes = -1;
    EXPECT_EQ(process.SetControlValue(2, 12345), 0);
    int32_t value = 0;
    EXPECT_EQ(process.GetControlValue(2, &value), 0);
    EXPECT_EQ(value, 12345);
    EXPECT_EQ(process.applied, (std::vector<std::pair<int32_t, int32_t>>{{2, 12345}}));
    EXPECT_EQ(process.refreshed, (std::vector<std::pair<int32_t, int32_t>>{{2, 12345}}));
    EXPECT_EQ(process.GetChangeCount(&changes), 0);
    EXPECT_EQ(changes, 1);
}

// INT32_MAX-47 plus 100 clamps to INT32_MAX, and INT32_MIN+48 minus 100 clamps to INT32_MIN.
// INT32_MAX plus INT32_MIN is exactly -1, so it needs no clamp. IncrementControlValue and
// ApplyControlIncrement must give the same result.
TEST(RtasProcess, IncrementsSaturate)
{
    struct Case {
        int32_t start;
        int32_t delta;
        int32_t expected;
    };
    const Case cases[] = {
        {INT32_MAX - 47, 100, INT32_MAX},
        {INT32_MIN + 48, -100, INT32_MIN},
        {-5, 100, 95},
        {INT32_MAX, INT32_MIN, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " + " << c.delta);
        ControlProcess process;
        process.ApplyControlValue(1, c.start);
        EXPECT_EQ(process.IncrementControlValue(1, c.delta), 0);
        int32_t value = 0;
        process.GetControlValue(1, &value);
        EXPECT_EQ(value, c.expected);
        process.ApplyControlValue(1, c.start);
        EXPECT_EQ(process.ApplyControlIncrement(1, c.delta), 0);
        process.GetControlValue(1, &value);
        EXPECT_EQ(value, c.expected);
    }
}

// For indices 0, 3, 1000000 and -1, every call returns 0. The getters answer 0, except
// IsControlContinuous, which answers 1, and the name comes back empty.
TEST(RtasProcess, BadIndicesReadZeroAndWriteNothing)
{
    ControlProcess process;
    process.ApplyControlValue(1, 77);
    process.ApplyControlValue(2, 88);
    process.applied.clear();
    for (int32_t bad : {0, 3, 1000000, -1}) {
        SCOPED_TRACE(bad);
        int16_t automatable = 9;
        int32_t steps = 9, value = 9;
        EXPECT_EQ(process.IsControlAutomatable(bad, &automatable), 0);
        EXPECT_EQ(automatable, 0);
        EXPECT_EQ(process.GetControlNumSteps(bad, &steps), 0);
        EXPECT_EQ(steps, 0);
        EXPECT_EQ(process.GetControlValue(bad, &value), 0);
        EXPECT_EQ(value, 0);
        EXPECT_EQ(process.SetControlValue(bad, 5), 0);
        EXPECT_EQ(process.ApplyControlValue(bad, 5), 0);
        EXPECT_EQ(process.ApplyControlIncrement(bad, 5), 0);
        EXPECT_EQ(process.IncrementControlValue(bad, 5), 0);
        int32_t continuous = 0;
        EXPECT_EQ(process.IsControlContinuous(bad, &continuous), 0);
        EXPECT_EQ(continuous, 1);
        char name[32] = "x";
        EXPECT_EQ(process.GetControlName(bad, name), 0);
        EXPECT_STREQ(name, "");
        EXPECT_EQ(process.GetControlDefaultValue(bad, &value), 0);
        EXPECT_EQ(value, 0);
    }
    // The records were cleared after the two valid applies, so staying empty shows that no bad
    // index reached either override.
    EXPECT_TRUE(process.applied.empty());
    EXPECT_TRUE(process.refreshed.empty());
    int32_t value = 0;
    process.GetControlValue(1, &value);
    EXPECT_EQ(value, 77);
    process.GetControlValue(2, &value);
    EXPECT_EQ(value, 88);
    int32_t changes = 0;
    process.GetChangeCount(&changes);
    // Applying counts a change even for a bad index (ApplyControlValue and ApplyControlIncrement,
    // twice per index); setting with a bad index does nothing.
    EXPECT_EQ(changes, 2 + 2 * 4);
}

// A host polls the count and takes any other answer for a change: each applied value answers
// a count of its own, never negative, also where 2^31 and 2^32 changes wrap it.
TEST(RtasProcess, EveryChangeAnswersANewCountAcrossTheWraps)
{
    // 0x7ffffffd is 2^31-3, so the third of five changes passes 2^31. 0xfffffffd passes 2^32 in
    // the same way. Each count must stay non-negative and differ from the count before it.
    for (const uint32_t seed : {0x7ffffffdu, 0xfffffffdu}) {
        SCOPED_TRACE(seed);
        ControlProcess process;
        process.SeedChangeCount(seed);
        int32_t before = -1;
        process.GetChangeCount(&before);
        for (int change = 0; change < 5; ++change) {
            SCOPED_TRACE(change);
            process.ApplyControlValue(2, 100 + change);
            int32_t count = -1;
            EXPECT_EQ(process.GetChangeCount(&count), 0);
            EXPECT_GE(count, 0);
            EXPECT_NE(count, before);
            before = count;
        }
    }
}

TEST(RtasProcess, NamesAndTexts)
{
    ControlProcess process;
    char name[32];
    // The 37-character tempo name comes back cut to 31 characters.
    EXPECT_EQ(process.GetControlName(2, name), 0);
    EXPECT_EQ(std::strlen(name), 31u);
    char shortName[8];
    int16_t out = 5;
    // The name is asked for in at most 7 characters, and the int16 output is written as 0.
    EXPECT_EQ(process.GetControlNameOfLength(2, shortName, 7, 0, &out), 0);
    EXPECT_LE(std::strlen(shortName), 7u);
    EXPECT_EQ(out, 0);

    // Length 131 formats like 31.
    char wide[200], narrow[200];
    const int32_t value = 2000000000;
    EXPECT_EQ(process.GetControlValueText(2, value, wide, 131), 0);
    EXPECT_EQ(process.GetControlValueText(2, value, narrow, 31), 0);
    EXPECT_STREQ(wide, narrow);
    EXPECT_GT(std::strlen(wide), 0u);

    // Parsing "On" must give the same value as the bypass control's own ValueFromText.
    int32_t parsed = 0;
    char on[] = "On";
    EXPECT_EQ(process.GetControlValueFromString(1, on, &parsed), 0);
    EXPECT_EQ(parsed, process.GetControl(1)->ValueFromText("On"));
}

// The root process returns -7152 and -7153 from the gated setters. It reports input 1 as connected
// and output 1 as not free. It stores the plug-in spec and returns it byte for byte, and takes the
// default value from the control.
TEST(RtasProcess, DefaultsOfTheRoot)
{
    ControlProcess process;
    EXPECT_EQ(process.SetGatedValue1(3), -7152);
    EXPECT_EQ(process.SetGatedValue2(3), -7153);
    uint8_t answer = 9;
    EXPECT_EQ(process.IsInputConnected(1, &answer), 0);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(process.IsOutputFree(1, &answer), 0);
    EXPECT_EQ(answer, 0);
    SFicPlugInSpec in{};
    in.fields[2] = 42;
    in.lastWord = 7;
    SFicPlugInSpec out{};
    EXPECT_EQ(process.SetPlugInSpec(&in), 0);
    EXPECT_EQ(process.GetPlugInSpec(&out), 0);
    EXPECT_EQ(std::memcmp(&in, &out, sizeof in), 0);
    int32_t def = 0;
    EXPECT_EQ(process.GetControlDefaultValue(1, &def), 0);
    EXPECT_EQ(def, process.GetControl(1)->GetDefaultValue());
}

} // namespace
