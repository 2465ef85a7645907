/*
 * Checks the rhythm table g_rhythmInfo and the kit table g_kitInfo against fixed expectations, and
 * checks that PluginAudioData's Instrument and Natural / Processed parameters pick kit rows
 * through kitIndex. Rows 0 and 35 are checked in full and ten rows in between are sampled. Every
 * row is then checked for its identifier pattern, a range and metre from closed sets, and a
 * distinct name. Each test that needs parameters builds its own PluginAudioData, so no state is
 * shared between them.
 */
#include "RhythmInfo.h"

#include "PluginAudioData.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(RhythmInfo, FirstAndLastRows) {
    const RhythmInfo& first = g_rhythmInfo[0];
    EXPECT_EQ(first.name, "Ayoub-Zar");
    EXPECT_EQ(first.identifier, "100");
    EXPECT_EQ(first.tempoRange, "80-120");
    EXPECT_EQ(first.metre, "4/4");
    EXPECT_EQ(first.group, 0);
    // Row 35 is the last of 36, so its identifier is 100 + 35.
    const RhythmInfo& last = g_rhythmInfo[35];
    EXPECT_EQ(last.name, "Zorofat");
    EXPECT_EQ(last.identifier, "135");
    EXPECT_EQ(last.tempoRange, "100-140");
    EXPECT_EQ(last.metre, "13/4 (3+3+2+5)");
    EXPECT_EQ(last.group, 2);
}

TEST(RhythmInfo, SelectedRows) {
    struct Row {
        int index;
        const char* name;
        const char* tempoRange;
        const char* metre;
        int group;
    };
    // Sampled across all three groups and most compound metres; identifiers are left to the
    // row-wide test below.
    const Row rows[] = {
        {3, "Churchuna", "70-110", "10/8 (3+2+2+3)", 0}, {7, "Dishka", "210-290", "12/8", 1},
        {12, "Laz Havasi", "200-300", "7/8 (2+2+3)", 0}, {15, "Maksum", "110-150", "4/4", 2},
        {19, "Nubian Reggae", "60-94", "4/4", 1},        {25, "Saidi", "90-130", "4/4", 2},
        {26, "Samai Thakil", "100-140", "10/4 (3+2+2+3)", 0}, {27, "Sudasi", "100-140", "16/4 (4+6+6)", 2},
        {29, "Tom Tom", "65-95", "6/8 (2+4)", 0},        {33, "Wals", "105-145", "3/4", 2},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const RhythmInfo& info = g_rhythmInfo[static_cast<std::size_t>(r.index)];
        EXPECT_EQ(info.name, r.name);
        EXPECT_EQ(info.tempoRange, r.tempoRange);
        EXPECT_EQ(info.metre, r.metre);
        EXPECT_EQ(info.group, r.group);
    }
}

// Every row: identifier 100 + row, a range of two numbers, a metre from the known set.
TEST(RhythmInfo, EveryRowIsWellFormed) {
    // Closed sets: a rhythm added with a new range or metre fails here until the set gains it.
    const std::set<std::string> ranges{"60-94",  "65-95",   "70-100",  "70-110",  "75-115",  "80-120",  "85-125",
                                       "90-130", "95-135", "100-140", "105-145", "110-150", "200-300", "210-290"};
    const std::set<std::string> metres{"2/4",       "3/4",         "4/4",            "6/8",
                                       "9/8",       "12/8",        "6/8 (2+4)",      "7/8 (2+2+3)",
                                       "10/8 (3+2+2+3)", "10/4 (3+2+2+3)", "13/4 (3+3+2+5)", "16/4 (4+6+6)"};
    std::set<std::string> names;
    // The set below drops repeats, so its size of 36 checks the row count and catches a duplicated
    // name in one go.
    for (int k = 0; k < kRhythmCount; ++k) {
        const RhythmInfo& info = g_rhythmInfo[static_cast<std::size_t>(k)];
        SCOPED_TRACE(info.name);
        EXPECT_EQ(info.identifier, std::to_string(100 + k));
        EXPECT_EQ(ranges.count(info.tempoRange), 1u);
        EXPECT_EQ(metres.count(info.metre), 1u);
        EXPECT_GE(info.group, 0);
        EXPECT_LE(info.group, 2);
        names.insert(info.name);
    }
    EXPECT_EQ(names.size(), 36u);
}

// The editor moves "Instrument" to group / 5 when the rhythm changes; it must read back as the group.
TEST(RhythmInfo, GroupAsInstrumentValueReadsTheGroup) {
    PluginAudioData data;
    for (const RhythmInfo& info : g_rhythmInfo) {
        // Groups run 0 to 2, so only 0, 0.2 and 0.4 are set here.
        data.getParam(kParamInstrument)->set(static_cast<float>(info.group) / 5.0f);
        EXPECT_EQ(data.getParam(kParamInstrument)->getDataInt(), info.group) << info.name;
    }
}

TEST(KitInfo, Names) {
    // Order matters: Natural, Natural +, Processed, Processed +, with three instruments in each,
    // which the index tests below rely on.
    const char* expected[kKitCount] = {
        "Gretsch Renown Maple Natural",       "Istanbuldrums Natural",   "Gretsch Vintage Antique 1970 Natural",
        "Gretsch Renown Maple Natural +",     "Istanbuldrums Natural +", "Gretsch Vintage Antique 1970 Natural +",
        "Gretsch Renown Maple Processed",     "Istanbuldrums Processed", "Gretsch Vintage Antique 1970 Processed",
        "Gretsch Renown Maple Processed +",   "Istanbuldrums Processed +",
        "Gretsch Vintage Antique 1970 Processed +",
    };
    for (int k = 0; k < kKitCount; ++k)
        EXPECT_EQ(g_kitInfo[static_cast<std::size_t>(k)], expected[k]) << k;
}

TEST(KitInfo, InstrumentAndRecordingSelectTheKit) {
    struct Case {
        float instrument, naturalProcessed;  // normalised, as the host sets them
        const char* kit;
    };
    // The expected rows fit naturalProcessed × 6 + instrument. For example, 4/5 reads as 4 and 1.0
    // as processed, giving row 10. A Natural / Processed value of 0.4 is expected to read as
    // natural, so instrument 5 lands on row 5.
    const Case cases[] = {
        {2.0f / 5.0f, 0.0f, "Gretsch Vintage Antique 1970 Natural"},
        {4.0f / 5.0f, 1.0f, "Istanbuldrums Processed +"},
        {0.0f, 0.0f, "Gretsch Renown Maple Natural"},
        {1.0f, 1.0f, "Gretsch Vintage Antique 1970 Processed +"},
        {1.0f, 0.4f, "Gretsch Vintage Antique 1970 Natural +"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kit);
        PluginAudioData data;
        data.getParam(kParamInstrument)->set(c.instrument);
        data.getParam(kParamNaturalProcessed)->set(c.naturalProcessed);
        const int k = kitIndex(data.getParam(kParamInstrument)->getDataInt(),
                               data.getParam(kParamNaturalProcessed)->getDataInt());
        EXPECT_EQ(g_kitInfo[static_cast<std::size_t>(k)], c.kit);
    }
}

TEST(KitInfo, DefaultsSelectTheFirstProcessedKit) {
    PluginAudioData data;
    const int k = kitIndex(data.getParam(kParamInstrument)->getDataInt(),
                           data.getParam(kParamNaturalProcessed)->getDataInt());
    // The defaults are instrument 0 with processed on, which is row 6.
    EXPECT_EQ(k, 6);
    EXPECT_EQ(g_kitInfo[6], "Gretsch Renown Maple Processed");
}

TEST(KitInfo, IndexStaysInTheTable) {
    // Arguments out of range on either side are expected to stay inside 0..11: too low gives row
    // 0, too high gives the last row.
    EXPECT_EQ(kitIndex(-3, 0), 0);
    EXPECT_EQ(kitIndex(9, 1), 11);
    EXPECT_EQ(kitIndex(5, 7), 11);
}

}  // namespace
