/*
 * Checks the plug-in control classes by value mapping, text in both directions, names and allowed
 * keys. Each value is an int32_t host value whose range INT32_MIN..INT32_MAX spans the control's
 * units. Case tables drive most tests, and SCOPED_TRACE tags each failure with its input.
 * HundredthsControl makes one host step equal to 0.01 unit, so display and parse results can be
 * checked on exact numbers. errorOf turns a thrown CDAEError into its code.
 */
#include "CPluginControl_Linear.h"
#include "CPluginControl_OnOff.h"
#include "DAEError.h"
#include "FourCharCode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// A continuous control whose units are the host value / 100, so that texts can be checked on
// exact units: 100000 is 1000.0, -1 is -0.01.
class HundredthsControl : public CPluginControl_Continuous {
public:
    // The unit range is ±2e7 with default 0. unit_ is set after the base is constructed, so the
    // base constructor itself sees no unit.
    HundredthsControl(int32_t firstRow, int32_t lastRow, const char* unit = "")
        : CPluginControl_Continuous(FourCharCode("hund"), "Hundredths", -2e7, 2e7, 0, true, firstRow, lastRow)
    {
        unit_ = unit;
    }
    // Zero steps makes the base treat the control as having no step count.
    int32_t GetNumSteps() override { return 0; }
    // lround rounds halves away from zero, so 1.005 units becomes 100 or 101 only as the double
    // product falls, and 1.5 becomes exactly 150.
    int32_t ValueFromContinuous(double x) override { return int32_t(std::lround(x * 100)); }
    double ContinuousFromValue(int32_t value) override { return value / 100.0; }
};

// length is the limit passed to GetValueText. The 256-byte buffer is larger than any length the
// tests use.
std::string valueText(CPluginControl& control, int32_t value, int32_t length)
{
    char buffer[256];
    control.GetValueText(buffer, length, value);
    return buffer;
}

// Returns 0 when ValueFromText accepts the text, otherwise the code of the thrown CDAEError.
int32_t errorOf(CPluginControl& control, const char* text)
{
    try {
        control.ValueFromText(text);
    } catch (const CDAEError& e) {
        return e.code;
    }
    return 0;
}

// On the range 0..1, the midpoint 0.5 maps to host value 0 and the two ends map to INT32_MIN and
// INT32_MAX. Units beyond either end clamp, and NaN gives INT32_MIN.
TEST(RtasControlsLinear, ValuesMapOntoTheRangeAndClamp)
{
    CPluginControl_Linear unit(FourCharCode("unit"), "Unit", 0, 1, 0.1, 0.5, true, 6, 12);
    EXPECT_EQ(unit.ContinuousFromValue(INT32_MIN), 0.0);
    EXPECT_EQ(unit.ContinuousFromValue(INT32_MAX), 1.0);
    struct Case {
        double units;
        int32_t value;
    };
    const Case cases[] = {{0.5, 0}, {0.0, INT32_MIN}, {1.0, INT32_MAX}, {1.5, INT32_MAX}, {-3.0, INT32_MIN},
                          {1e300, INT32_MAX}, {NAN, INT32_MIN}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.units);
        EXPECT_EQ(unit.ValueFromContinuous(c.units), c.value);
    }
    EXPECT_EQ(unit.GetValue(), 0); // the default 0.5
    EXPECT_EQ(unit.GetDefaultValue(), 0);
    unit.SetDefaultValue(INT32_MAX);
    EXPECT_EQ(unit.GetDefaultValue(), INT32_MAX);

    // With min 10 and max 0 the range runs backwards, so 20 is past the first end and maps to
    // INT32_MIN, while -5 maps to INT32_MAX.
    CPluginControl_Linear reversed(FourCharCode("rev "), "Reversed", 10, 0, 1, 0, true, 6, 12);
    EXPECT_EQ(reversed.ValueFromContinuous(20), INT32_MIN);
    EXPECT_EQ(reversed.ValueFromContinuous(-5), INT32_MAX);

    CPluginControl_Linear velocity(FourCharCode("velo"), "Velocity", 0, 127, 0.1, 64, true, 6, 12);
    // 1271 steps is (127 - 0) / 0.1 + 1, counting both ends.
    EXPECT_EQ(velocity.GetNumSteps(), 1271);
    EXPECT_TRUE(velocity.IsContinuous());
    EXPECT_TRUE(velocity.IsAutomatable());
    EXPECT_EQ(velocity.GetID(), FourCharCode("velo"));
    EXPECT_EQ(velocity.GetReserved1(), 0);
    EXPECT_EQ(velocity.GetReserved2(), 0);
    velocity.SetValue(INT32_MAX);
    EXPECT_EQ(velocity.GetContinuous(), 127.0);
}

// A negative host value means off and any other value means on. At length 1 the text becomes the
// digit 0 or 1. A shorter length cuts the label, as with "Act", and length 0 gives an empty
// string.
TEST(RtasControlsOnOff, NegativeIsOffAndShortBuffersGiveDigits)
{
    CPluginControl_OnOff bypass(0, "Master Bypass\nBypass", 0, true, "Active", "Bypassed");
    EXPECT_EQ(bypass.GetValue(), INT32_MIN);
    EXPECT_EQ(bypass.GetNumSteps(), 2);
    EXPECT_FALSE(bypass.IsContinuous());
    struct Case {
        int32_t value;
        int32_t length;
        const char* text;
    };
    const Case cases[] = {{-1, 31, "Bypassed"}, {0, 31, "Active"}, {INT32_MIN, 1, "0"}, {INT32_MAX, 1, "1"},
                          {-1, 1, "0"},         {0, 1, "1"},       {0, 3, "Act"},      {0, 0, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " in " << c.length);
        EXPECT_EQ(valueText(bypass, c.value, c.length), c.text);
    }
    // Labels match regardless of case. The digit "1" is not taken as on here: it maps to
    // INT32_MIN.
    EXPECT_EQ(bypass.ValueFromText("aCtIvE"), INT32_MAX);
    EXPECT_EQ(bypass.ValueFromText("Bypassed"), INT32_MIN);
    EXPECT_EQ(bypass.ValueFromText("1"), INT32_MIN);

    // With a null first label, both texts fall back to On and Off even though "Never" is given as
    // the second.
    CPluginControl_OnOff plain(0, "Switch", 1, false, nullptr, "Never");
    EXPECT_EQ(plain.GetValue(), INT32_MAX);
    EXPECT_EQ(valueText(plain, INT32_MAX, 31), "On");
    EXPECT_EQ(valueText(plain, INT32_MIN, 31), "Off");
    EXPECT_FALSE(plain.IsAutomatable());
    plain.SetValue(-5);
    EXPECT_EQ(plain.GetDiscrete(), 0);
}

// The name's lines are split at \n, and the first line that fits within length is returned.
// "Master Bypass" has 13 characters, so it still fits at 13. At 3 no line fits, and the last line
// is cut to "Byp". Both control kinds behave the same.
TEST(RtasControlsNames, TheFirstLineThatFits)
{
    CPluginControl_OnOff bypass(0, "Master Bypass\nBypass", 0, true, nullptr, nullptr);
    CPluginControl_Linear linear(0, "Master Bypass\nBypass", 0, 1, 1, 0, true, 6, 12);
    struct Case {
        int32_t length;
        const char* name;
    };
    const Case cases[] = {{31, "Master Bypass"}, {13, "Master Bypass"}, {12, "Bypass"}, {8, "Bypass"}, {3, "Byp"}};
    for (CPluginControl* control : {static_cast<CPluginControl*>(&bypass), static_cast<CPluginControl*>(&linear)})
        for (const auto& c : cases) {
            SCOPED_TRACE(c.length);
            char buffer[64];
            control->GetName(buffer, c.length);
            EXPECT_STREQ(buffer, c.name);
        }
}

// Magnitudes above 1000 take a k or M prefix with one decimal, so 1000 stays "1000.0" but 1001
// becomes "1.0k". When the length is too short, the decimals go first, then the space before the
// unit, then the unit. A lone "*" stands for digits that do not fit. The 0,0 row controls show no
// prefix.
TEST(RtasControlsText, PrefixPrecisionAndStar)
{
    HundredthsControl shell(6, 12);
    HundredthsControl hertz(6, 12, "Hz");
    HundredthsControl bare(0, 0);
    HundredthsControl bareHz(0, 0, "Hz");
    struct Case {
        HundredthsControl* control;
        double units;
        int32_t length;
        const char* text;
    };
    const Case cases[] = {
        {&shell, 1000, 31, "1000.0"}, {&shell, 1001, 31, "1.0k"},      {&shell, 1001, 2, "1k"},
        {&shell, 1001, 1, "*"},       {&shell, 0, 31, "0.0"},          {&shell, 0.5, 31, "0.5"},
        {&shell, -0.01, 31, "0.0"},   {&shell, -0.4, 2, "0"},          {&shell, -1500, 31, "-1.5k"},
        {&shell, 123456, 3, "*k"},   {&shell, 123456, 4, "123k"},     {&shell, 2000000, 31, "2.0M"},
        {&hertz, 1500, 31, "1.5 kHz"}, {&hertz, 1500, 6, "1.5kHz"},    {&hertz, 1500, 4, "1.5k"},
        {&hertz, 1500, 3, "2k"},       {&bare, 1500, 31, "1500.0"},    {&bare, 1500, 2, "*"},       {&bareHz, 123456, 5, "* Hz"}, {&bareHz, 123456, 3, "*Hz"}, {&hertz, 123456, 3, "*k"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.units << " in " << c.length);
        EXPECT_EQ(valueText(*c.control, c.control->ValueFromContinuous(c.units), c.length), c.text);
    }
}

// A typed k may follow the number with or without a space, and surrounding spaces are trimmed. The
// m and K prefixes, a unit in the wrong case, a doubled prefix, nan and inf are refused with
// -7401. The 0,0 row control refuses any prefix.
TEST(RtasControlsText, TypedNumbersWithPrefixAndUnit)
{
    HundredthsControl shell(6, 12);
    HundredthsControl hertz(6, 12, "Hz");
    HundredthsControl bare(0, 0);
    struct Case {
        HundredthsControl* control;
        const char* text;
        double units; // NAN: refused with -7401
    };
    const Case cases[] = {
        {&shell, "1.5k", 1500},   {&shell, "1.5 k", 1500}, {&shell, "2", 2},       {&shell, " 2 ", 2},
        {&shell, "3m", NAN},      {&shell, "1 2", NAN},    {&shell, "abc", NAN},   {&shell, "", NAN},
        {&shell, "1.5K", NAN},    {&shell, "1 k k", NAN},  {&shell, "nan", NAN},   {&shell, "inf", NAN},
        {&hertz, "1.5kHz", 1500}, {&hertz, "1.5 Hz", 1.5}, {&hertz, "7", 7},       {&hertz, "1.5kHZ", NAN},
        {&bare, "2.5", 2.5},      {&bare, "2.5k", NAN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (std::isnan(c.units))
            EXPECT_EQ(errorOf(*c.control, c.text), -7401);
        else
            EXPECT_EQ(c.control->ValueFromText(c.text), c.control->ValueFromContinuous(c.units));
    }
    CPluginControl_Linear unit(0, "Unit", 0, 1, 0.1, 0.5, true, 6, 12);
    // 7000 units lies beyond the 0..1 range, so the result clamps to INT32_MAX.
    EXPECT_EQ(unit.ValueFromText("7k"), INT32_MAX); // clamped into the range
}

// Digits, point, signs and the codes 28, 29 and 8 pass for every kind of control. Only the
// continuous control takes the prefix and unit letters k, M, H and z, but not G. ':' and '|' pass
// for discrete and on/off controls, and n, O and o only for on/off. NUL and space pass for none.
TEST(RtasControlsKeys, AllowedWhileTyping)
{
    HundredthsControl hertz(6, 8, "Hz");
    CPluginControl_OnOff onOff(0, "Switch", 0, true, nullptr, nullptr);
    CPluginControl_Discrete discrete(0, "Count", 1, 8, 1, true);
    struct Case {
        char key;
        bool continuous, discrete, onOff;
    };
    const Case cases[] = {
        {'5', true, true, true},   {'.', true, true, true},    {'+', true, true, true},   {'-', true, true, true},
        {28, true, true, true},    {29, true, true, true},     {8, true, true, true},     {'k', true, false, false},
        {'M', true, false, false}, {'G', false, false, false}, {'H', true, false, false}, {'z', true, false, false},
        {':', false, true, true},  {'|', false, true, true},   {'n', false, false, true}, {'O', false, false, true},
        {'o', false, false, true}, {0, false, false, false},   {' ', false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.key));
        EXPECT_EQ(hertz.IsKeyAllowed(c.key), c.continuous);
        EXPECT_EQ(discrete.IsKeyAllowed(c.key), c.discrete);
        EXPECT_EQ(onOff.IsKeyAllowed(c.key), c.onOff);
    }
}

// On the whole numbers 1..8, typed values clamp to the ends: 12 gives 8 and -4 gives 1. Unparsable
// text such as "x" also gives 1. The ends 1 and 8 map to INT32_MIN and INT32_MAX.
TEST(RtasControlsDiscrete, WholeNumbersOverTheRange)
{
    CPluginControl_Discrete count(0, "Count", 1, 8, 3, true);
    EXPECT_EQ(count.GetNumSteps(), 8);
    EXPECT_EQ(count.GetDiscrete(), 3);
    struct Case {
        const char* text;
        int32_t whole;
    };
    const Case cases[] = {{"1", 1}, {"8", 8}, {"12", 8}, {"-4", 1}, {"5", 5}, {"x", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        count.SetValue(count.ValueFromText(c.text));
        EXPECT_EQ(count.GetDiscrete(), c.whole);
    }
    EXPECT_EQ(count.ValueFromText("1"), INT32_MIN);
    EXPECT_EQ(count.ValueFromText("8"), INT32_MAX);
    EXPECT_EQ(valueText(count, INT32_MAX, 31), "8");
    CPluginControl_Discrete wide(0, "Wide", 0, 1000, 0, true);
    // "1000" needs four characters, so at length 3 only "*" is shown.
    EXPECT_EQ(valueText(wide, INT32_MAX, 3), "*");
    EXPECT_EQ(valueText(wide, INT32_MAX, 4), "1000");
    count.SetDefaultValue(INT32_MAX);
    EXPECT_EQ(count.GetDefaultValue(), INT32_MAX);
}

} // namespace
