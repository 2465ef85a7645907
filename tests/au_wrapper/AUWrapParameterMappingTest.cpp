/*
 * Tests ParameterMapping, which reads tab-separated parameter text (a header line, then index,
 * name, minimum, maximum, display, unit and default per line) against a fixed parameter count. It
 * keeps the accepted indices in file order and answers per index with a ParameterInfo record,
 * value-name arrays, and scaling between the plug-in's 0..1 values and the record's range. Each
 * test builds text, calls readParameterMapping once, then queries mapped, info, valueNames and the
 * two scale functions. The last test checks the shipped file against the parameters of
 * PluginAudioData itself.
 */
#include "AUWrapException.h"
#include "AuParameters.h"
#include "AudioParamFloat.h"
#include "AudioParamInt.h"
#include "AudioParamSelect.h"
#include "ParameterMapping.h"
#include "PluginAudioData.h"
#include "String.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace platform::component;
namespace cf = platform::cf;

namespace {

// Column names that every test puts before its lines; LinesOfTheFile swaps its final newline for
// each line ending it tries.
constexpr const char* kHeader = "Index\tName\tMinimum\tMaximum\tDisplay\tUnit\tDefault\n";

// Gives the UTF-8 text of a string value, or "(none)" when cf::as yields no string, so a missing
// name shows up in the failure message.
std::string textOf(const cf::Value* value)
{
    const cf::String* string = cf::as<cf::String>(value);
    return string != nullptr ? string->utf8() : std::string("(none)");
}

// A null array gives an empty vector, which lets tests compare unmapped indices like any other.
std::vector<std::string> namesOf(const cf::Array* names)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; names != nullptr && i < names->size(); ++i)
        out.push_back(textOf(names->at(i)));
    return out;
}

} // namespace

TEST(AUWrapParameterMapping, LinesOfTheFile)
{
    struct LineCase {
        const char* name;
        std::string text;  // after the header
        std::vector<int32_t> mapped;
    };
    // An empty expected list means the line is dropped: a bad range, a default outside the range
    // or NaN, too few fields, or a bad index. For the index, "+" reads as 0 and "+4+" as 4, but
    // "3x" and "++" are refused.
    const LineCase cases[] = {
        {"header only", "", {}},
        {"comment and blank lines", "  ; 1\tA\t0\t1\t=\t-\t0\n\n   \n", {}},
        {"an empty range", "1\tA\t1\t1\t=\t-\t1\n", {}},
        {"default outside the range", "1\tA\t0\t1\t=\t-\t2\n", {}},
        {"an infinite minimum", "1\tA\t-1e39\t0\t=\t-\t0\n", {}},
        {"a range too wide for a float", "1\tA\t-3e38\t3e38\t=\t-\t0\n", {}},
        {"a NaN default", "1\tA\t0\t1\t=\t-\tnan\n", {}},
        {"six fields", "1\tA\t0\t1\t=\t-\n", {}},
        {"index past the parameters", "8\tA\t0\t1\t=\t-\t0\n", {}},
        {"negative index", "-1\tA\t0\t1\t=\t-\t0\n", {}},
        {"an index without digits", "abc\tA\t0\t1\t=\t-\t0\n", {}},
        {"an index whose digits end early", "3x\tA\t0\t1\t=\t-\t0\n", {}},
        {"an index of two pluses", "++\tA\t0\t1\t=\t-\t0\n", {}},
        {"an index that is only \"+\"", "+\tA\t0\t1\t=\t-\t0\n", {0}},
        {"an index with a sign and a \"+\"", "+4+\tA\t0\t1\t=\t-\t0\n", {4}},
        {"empty display", "1\tA\t0\t1\t  \t-\t0\n", {}},
        {"the first line of an index wins", "2\tFirst\t0\t1\t=\t-\t0\n2\tSecond\t0\t5\t=\t-\t0\n", {2}},
        {"several tabs and leading spaces", "   5\t\tA\t0\t\t1\t\t=\t-\t0\n", {5}},
        {"a 3000-character line, then a good one", std::string(3000, 'x') + "\n6\tA\t0\t1\t=\t-\t0\n", {6}},
        {"CR", "1\tA\t0\t1\t=\t-\t0\r2\tB\t0\t1\t=\t-\t0\r", {1, 2}},
        {"LF", "1\tA\t0\t1\t=\t-\t0\n2\tB\t0\t1\t=\t-\t0\n", {1, 2}},
        {"CR LF", "1\tA\t0\t1\t=\t-\t0\r\n2\tB\t0\t1\t=\t-\t0\r\n", {1, 2}},
        {"file order", "7\tA\t0\t1\t=\t-\t0\n0\tB\t0\t1\t=\t-\t0", {7, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case runs three times, once with each header line ending, so the header's ending
        // never decides how the lines after it are read.
        for (const char* ending : {"\n", "\r", "\r\n"}) {
            std::string header = kHeader;
            // The header's last character is replaced with the ending's first; a second character
            // is appended only for "\r\n", giving a header that ends in CR LF.
            header.back() = ending[0];
            if (ending[1] != 0)
                header += ending[1];
            const std::string text = header + c.text;
            // Eight parameters, so indices 0 to 7 are accepted and the "8" case falls outside.
            ParameterMapping mapping(8);
            mapping.readParameterMapping(text.data(), text.size());
            EXPECT_EQ(mapping.mapped(), c.mapped);
        }
    }
}

TEST(AUWrapParameterMapping, RecordsOfTheDisplayKinds)
{
    // "3+" reads as index 3, as in the line cases; each later line tries one display kind: "=", a
    // "|" list, "b" and "?".
    const std::string text = std::string(kHeader) + "3+\tLevel\t0\t100\t=\tdB\t50\n"
                             "4\tMode\t0\t2\tA|B|C\t-\t0\n"
                             "5\tOn\t0\t1\tb\t-\t1\n"
                             "6\tTuning\t-12\t12\t?\tsemitones\t0\n"
                             "7\tA name longer than fifty-one characters, cut in the record\t0\t1\t=\t-\t0\n";
    ParameterMapping mapping(8);
    mapping.readParameterMapping(text.data(), text.size());
    ASSERT_EQ(mapping.mapped(), (std::vector<int32_t>{3, 4, 5, 6, 7}));

    const ParameterInfo& level = mapping.info(3);
    EXPECT_STREQ(level.name, "Level");
    // Level and Mode differ only in the 0x10000000 bit of their flags; both values are fixed here
    // as the records must hold them.
    EXPECT_EQ(level.flags, 0xD8000000u);
    EXPECT_EQ(level.unit, kParameterUnitCustom);
    EXPECT_EQ(textOf(static_cast<const cf::Value*>(level.unitName)), "dB");
    EXPECT_EQ(level.minValue, 0.0f);
    EXPECT_EQ(level.maxValue, 100.0f);
    EXPECT_EQ(level.defaultValue, 50.0f);
    EXPECT_EQ(mapping.valueNames(3), nullptr);

    const ParameterInfo& mode = mapping.info(4);
    EXPECT_EQ(mode.unit, kParameterUnitIndexed);
    EXPECT_EQ(mode.unitName, nullptr);
    EXPECT_EQ(mode.flags, 0xC8000000u);
    EXPECT_EQ(namesOf(mapping.valueNames(4)), (std::vector<std::string>{"A", "B", "C"}));
    // 0.6 across the range 0..2 gives 1.2, and an indexed parameter rounds that to 1.
    EXPECT_EQ(mapping.scaleToAUParameter(4, 0.6f), 1.0f);  // 1.2 rounded

    EXPECT_EQ(mapping.info(5).unit, kParameterUnitBoolean);
    EXPECT_EQ(mapping.scaleToAUParameter(5, 0.7f), 1.0f);
    EXPECT_EQ(mapping.info(6).flags, 0xC8000000u | kParameterFlagValuesHaveStrings);
    EXPECT_EQ(mapping.info(6).unit, kParameterUnitCustom);

    const ParameterInfo& cut = mapping.info(7);
    // The name field holds only the first 51 characters, while nameString keeps the whole name.
    EXPECT_EQ(std::string(cut.name), std::string("A name longer than fifty-one characters, cut in the record").substr(0, 51));
    EXPECT_EQ(textOf(static_cast<const cf::Value*>(cut.nameString)), "A name longer than fifty-one characters, cut in the record");

    // Unmapped indices: all zero.
    EXPECT_EQ(mapping.info(0).flags, 0u);
    EXPECT_EQ(mapping.info(0).nameString, nullptr);
}

TEST(AUWrapParameterMapping, ScalingBothWays)
{
    const std::string text = std::string(kHeader) + "1\tLevel\t-10\t10\t=\t-\t0\n";
    ParameterMapping mapping(4);
    mapping.readParameterMapping(text.data(), text.size());
    // Range -10..10: 5 maps to (5 + 10) / 20 = 0.75, and 0.75 maps back to 5.
    EXPECT_FLOAT_EQ(mapping.scaleFromAUParameter(1, 5.0f), 0.75f);
    EXPECT_FLOAT_EQ(mapping.scaleToAUParameter(1, 0.75f), 5.0f);
    // What reaches the plug-in stays in 0..1; NaN is left for the caller to refuse.
    EXPECT_EQ(mapping.scaleFromAUParameter(1, 30.0f), 1.0f);
    EXPECT_EQ(mapping.scaleFromAUParameter(1, -30.0f), 0.0f);
    EXPECT_TRUE(std::isnan(mapping.scaleFromAUParameter(1, std::numeric_limits<float>::quiet_NaN())));
    // An unmapped id (an empty range) passes values through, held to 0..1 towards the plug-in.
    EXPECT_EQ(mapping.scaleFromAUParameter(2, 0.25f), 0.25f);
    EXPECT_EQ(mapping.scaleFromAUParameter(2, 7.0f), 1.0f);
    EXPECT_EQ(mapping.scaleToAUParameter(2, 0.25f), 0.25f);
}

TEST(AUWrapParameterMapping, The1025thMappedLineThrows)
{
    std::string text = kHeader;
    for (int i = 0; i < 1100; ++i)
        text += std::to_string(i) + "\tP" + std::to_string(i) + "\t0\t1\t=\t-\t0\n";
    // 1100 lines for 1100 parameters, so only the count limit can stop the read.
    ParameterMapping mapping(1100);
    try {
        mapping.readParameterMapping(text.data(), text.size());
        ADD_FAILURE() << "read";
    } catch (const AUWrapException& failure) {
        EXPECT_STREQ(failure.what(), "Too many mapped parameters");
    }
    // The first 1024 lines stay mapped after the throw.
    EXPECT_EQ(mapping.mapped().size(), 1024u);
}

TEST(AUWrapParameterMapping, TheShippedFileMatchesThePlugInsParameters)
{
    // Every index from 0 to kParamCount - 1 must be mapped, in index order.
    const std::string text = auParametersText();
    ParameterMapping mapping(kParamCount);
    mapping.readParameterMapping(text.data(), text.size());
    std::vector<int32_t> all(kParamCount);
    for (int i = 0; i < kParamCount; ++i)
        all[std::size_t(i)] = i;
    ASSERT_EQ(mapping.mapped(), all);

    // defaults is left as built so its values can be compared; table is changed through set in the
    // loop below.
    PluginAudioData defaults;
    PluginAudioData table;
    for (int index = 0; index < kParamCount; ++index) {
        SCOPED_TRACE(index);
        const ParameterInfo& info = mapping.info(index);
        bn::audio::AudioParam* param = table.getParam(index);
        EXPECT_EQ(textOf(static_cast<const cf::Value*>(info.nameString)), param->getName());
        EXPECT_EQ(info.flags & kParameterFlagValuesHaveStrings, 0u);
        EXPECT_EQ(info.flags & kParameterFlagIsGlobalMeta, 0u);
        // The default is the plug-in's own.
        EXPECT_NEAR(mapping.scaleToAUParameter(index, defaults.getParam(index)->get()), info.defaultValue, 1e-3);
        // Float parameters round-trip the minimum, default and maximum within 1e-2; the other
        // kinds fall through to the step-by-step check.
        if (dynamic_cast<bn::audio::AudioParamFloat*>(param) != nullptr) {
            EXPECT_EQ(info.unit, kParameterUnitCustom);
            for (float k : {info.minValue, info.defaultValue, info.maxValue}) {
                param->set(mapping.scaleFromAUParameter(index, k));
                EXPECT_NEAR(param->getData(), k, 1e-2);
                EXPECT_NEAR(mapping.scaleToAUParameter(index, param->get()), k, 1e-2);
            }
            continue;
        }
        const std::vector<std::string> names = namesOf(mapping.valueNames(index));
        // Indexed and boolean values must come back exactly; the others are allowed a tolerance
        // relative to the step, at least 1e-4.
        const bool exact = info.unit == kParameterUnitIndexed || info.unit == kParameterUnitBoolean;
        if (info.unit == kParameterUnitIndexed) {
            // One name per step, so a range of 0..2 needs three names.
            EXPECT_EQ(names.size(), std::size_t(info.maxValue - info.minValue + 1));
        }
        for (int k = int(info.minValue); k <= int(info.maxValue); ++k) {
            SCOPED_TRACE(k);
            param->set(mapping.scaleFromAUParameter(index, float(k)));
            // Select parameters show "Passive" for step 0 and "Active" for every other step; the
            // rest show the step as a number.
            if (dynamic_cast<bn::audio::AudioParamSelect*>(param) != nullptr)
                EXPECT_EQ(param->getDataStr(), k == 0 ? "Passive" : "Active");
            else
                EXPECT_EQ(param->getDataStr(), std::to_string(k));
            const float back = mapping.scaleToAUParameter(index, param->get());
            if (exact)
                EXPECT_EQ(back, float(k));
            else
                EXPECT_NEAR(back, float(k), 1e-4 * std::max(1.0f, std::fabs(float(k))));
        }
    }
    // Spot checks of names from the shipped file: both names of the mapping switch, the last
    // output pair of index 26, and the first rhythm.
    EXPECT_EQ(namesOf(mapping.valueNames(kParamMapping)), (std::vector<std::string>{"Standard", "V-Drums"}));
    EXPECT_EQ(namesOf(mapping.valueNames(26)).back(), "15-16");
    EXPECT_EQ(namesOf(mapping.valueNames(kParamRhythm)).front(), "Ayoub-Zar");
}
