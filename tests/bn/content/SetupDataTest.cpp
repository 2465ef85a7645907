/*
 * Checks SetupData's key-map lookups and its channel-list diffing. A fixture fills a kit with
 * groups, layers, parts and instruments, then builds map "M" whose keys point at those parts.
 * Table-driven tests call getChannels (with and without velocity), getType and getKey on that map.
 * The output vectors are pre-seeded, so the tests also show that lookups append rather than
 * replace. The compareAndDeleteTheSame tests build standalone channel lists from letters and check
 * what remains on each side, and that use counts stay balanced.
 */
#include "SetupData.h"

#include "ContentTestSupport.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace bn {
namespace {

using test::fileNames;
using Files = std::vector<std::string>;

// Key map "M" over parts that cover the lookups' cases, the broken invariants included.
struct Lookups : testing::Test {
    Lookups()
    {
        // Groups supply the velocity ranges a part uses to pick a layer. Layers supply nested file
        // lists. Parts join one group to an ordered list of layers, and the order of ranges lines
        // up with the order of layers.
        KitData& kit = *setup.kitData;
        test::addGroup(kit, "Split", {{0, 63}, {64, 127}});
        test::addGroup(kit, "Overlap", {{0, 100}, {50, 127}});
        test::addGroup(kit, "High", {{64, 127}});
        test::addGroup(kit, "Empty", {});
        test::addLayer(kit, "soft", {{"soft.wav"}});
        test::addLayer(kit, "hard", {{"hard.wav"}});
        test::addLayer(kit, "two", {{"first.wav", "first-rev.wav"}, {"second.wav"}});
        test::addLayer(kit, "none", {});
        test::addPart(kit, "Snare", "Split", {"soft", "hard"});
        test::addPart(kit, "Over", "Overlap", {"soft", "hard"});
        test::addPart(kit, "Upper", "High", {"soft", "hard"});
        test::addPart(kit, "TwoSamples", "Split", {"two", "hard"});
        test::addPart(kit, "Short", "Split", {"soft"});
        test::addPart(kit, "Hollow", "Split", {"none", "hard"});
        test::addPart(kit, "Bare", "Empty", {"soft"});
        test::addPart(kit, "NoLayers", "Split", {});
        test::addPart(kit, "Unlisted", "Split", {"soft"});
        // Instruments are added B (type 2) before A (type 1) so the getType cases can show that
        // results follow instrument names rather than insertion order.
        kit.addInstrument("B", "B", 2);
        kit.bindPart("B", "Snare");
        kit.addInstrument("A", "A", 1);
        kit.bindPart("A", "Snare");
        kit.addInstrument("Z", "Z", 7);
        kit.bindPart("Z", "Upper");
        // Binding Upper to Z twice makes key 46 report type 7 twice.
        kit.bindPart("Z", "Upper");

        // Key 47 is added with no parts and key 50 is never added, so they cover a filled slot and
        // an empty slot. Keys 0 and 199 probe the ends, while -1 and 200 lie outside them.
        const std::map<int, std::vector<std::string>> keys = {
            {38, {"Snare"}}, {40, {"Over"}}, {41, {"Upper"}}, {42, {"TwoSamples"}}, {43, {"Short"}},
            {44, {"Hollow"}}, {45, {"Bare"}}, {46, {"Snare", "Upper"}}, {47, {}}, {48, {"Unlisted"}},
            {49, {"NoLayers"}}, {0, {"Snare"}}, {199, {"Upper"}},
        };
        setup.mapData->addMap("M");
        for (const auto& key : keys) {
            setup.mapData->addKey("M", key.first);
            for (const auto& part : key.second)
                setup.mapData->addKeyPart("M", key.first, part, 0, 127);
        }
    }
    SetupData setup;
};

TEST_F(Lookups, VelocitySelectsLayerAndReportsItsRange)
{
    struct Case {
        int key;
        int velocity;
        Files files;
        int velStart;
        int velEnd;
    };
    // Example: velocity 128 on key 38 misses both ranges, 0-63 and 64-127. Layer 0 (soft.wav)
    // still plays, yet the range is reported as -1, -1.
    const Case cases[] = {
        {38, 63, {"soft.wav"}, 0, 63},
        {38, 64, {"hard.wav"}, 64, 127},
        {38, 0, {"soft.wav"}, 0, 63},
        {38, 127, {"hard.wav"}, 64, 127},
        {38, 128, {"soft.wav"}, -1, -1},              // outside every range: layer 0
        {38, -1, {"soft.wav"}, -1, -1},
        {40, 60, {"soft.wav"}, 0, 100},               // overlap: the first range wins
        {40, 101, {"hard.wav"}, 50, 127},
        {41, 10, {"soft.wav"}, -1, -1},
        {42, 10, {"first.wav", "first-rev.wav"}, 0, 63},   // only the first sample of the layer
        {43, 100, {}, 64, 127},                       // range 1, but the part has one layer
        {43, 10, {"soft.wav"}, 0, 63},
        {44, 10, {}, 0, 63},                          // layer 0 has no sample
        {44, 100, {"hard.wav"}, 64, 127},
        {45, 10, {"soft.wav"}, -1, -1},               // group without ranges
        {46, 100, {"hard.wav"}, 64, 127},             // only the first map part plays
        {47, 100, {}, -1, -1},                        // filled slot without map parts
        {49, 100, {}, 64, 127},                       // part without layers
        {50, 100, {}, -1, -1},                        // empty slot
        {0, 64, {"hard.wav"}, 64, 127},
        {199, 64, {"soft.wav"}, 64, 127},             // one range: layer 0
        {-1, 64, {}, -1, -1},
        {200, 64, {}, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << ", velocity " << c.velocity);
        // The seeded "kept" channel must stay first in the output, which shows the lookup appends
        // and never clears.
        std::vector<boost::shared_ptr<Channel>> out{boost::make_shared<Channel>("kept", "kept.wav")};
        // The 999 sentinels prove every case writes both bounds, including -1 when no range was
        // chosen.
        int velStart = 999;
        int velEnd = 999;
        setup.getChannels("M", c.key, c.velocity, out, velStart, velEnd);
        Files expected{"kept.wav"};
        expected.insert(expected.end(), c.files.begin(), c.files.end());
        EXPECT_EQ(fileNames(out), expected);
        EXPECT_EQ(velStart, c.velStart);
        EXPECT_EQ(velEnd, c.velEnd);
    }
}

// Without a velocity, every map part of the key contributes every layer and every file, in order,
// even files the velocity lookup skips.
TEST_F(Lookups, AllChannelsOfAKeyWalkEveryPartLayerAndSample)
{
    struct Case {
        int key;
        Files files;
    };
    const Case cases[] = {
        {46, {"soft.wav", "hard.wav", "soft.wav", "hard.wav"}},
        {42, {"first.wav", "first-rev.wav", "second.wav", "hard.wav"}},
        {44, {"hard.wav"}},
        {47, {}},
        {50, {}},
        {200, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key);
        std::vector<boost::shared_ptr<Channel>> out;
        setup.getChannels("M", c.key, out);
        EXPECT_EQ(fileNames(out), c.files);
    }
    std::vector<boost::shared_ptr<Channel>> twice;
    setup.getChannels("M", 46, twice);
    // Entries 0 and 2 are both soft.wav, reached through Snare and through Upper, and the same
    // pointer comes back both times.
    EXPECT_EQ(twice[0], twice[2]) << "one channel object per file";
}

TEST_F(Lookups, TypesFollowInstrumentNamesAcrossAllKits)
{
    struct Case {
        int key;
        std::vector<int> types;
    };
    const Case cases[] = {
        {38, {1, 2}},          // instruments A (1) before B (2), whatever order they were added in
        {46, {1, 2, 7, 7}},    // per map part; Z lists Upper twice
        {48, {}},              // a part no instrument lists
        {47, {}},
        {50, {}},
        {-3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key);
        // The -5 seed must survive at the front, so getType appends one type per bound instrument.
        std::vector<int> out{-5};
        setup.getType("M", c.key, out);
        std::vector<int> expected{-5};
        expected.insert(expected.end(), c.types.begin(), c.types.end());
        EXPECT_EQ(out, expected);
    }
}

// Each call must throw its exact message with the map name, and all four outputs must keep their
// prior contents.
TEST_F(Lookups, UnknownMapThrowsBeforeTouchingTheOutputs)
{
    std::vector<boost::shared_ptr<Channel>> channels;
    std::vector<int> types;
    int velStart = 7;
    int velEnd = 8;
    EXPECT_EQ(test::errorOf([&] { setup.getChannels("active", 38, channels); }),
              "SetupData::getChannels: The map name does not exist : active");
    EXPECT_EQ(test::errorOf([&] { setup.getChannels("m", 38, 64, channels, velStart, velEnd); }),
              "SetupData::getChannels: The map name does not exist : m");
    EXPECT_EQ(test::errorOf([&] { setup.getType("active", 38, types); }),
              "SetupData::getType: The map name does not exist : active");
    EXPECT_EQ(test::errorOf([&] { setup.getKey("active", 38); }),
              "SetupData::getKey: The map name does not exist : active");
    EXPECT_TRUE(channels.empty());
    EXPECT_TRUE(types.empty());
    EXPECT_EQ(velStart, 7);
    EXPECT_EQ(velEnd, 8);
}

// Channels named by letter; the same letter is the same file. Two different objects with one
// file name still match, since the registry would hold only one of them.
std::vector<boost::shared_ptr<Channel>> channelsOf(const std::string& letters)
{
    std::vector<boost::shared_ptr<Channel>> list;
    for (char c : letters)
        list.push_back(boost::make_shared<Channel>(std::string(1, c), std::string(1, c) + ".wav"));
    return list;
}

std::string lettersOf(const std::vector<boost::shared_ptr<Channel>>& list)
{
    // Channel names from channelsOf are single letters, so the joined string records both the
    // order and the count of what is left.
    std::string letters;
    for (const auto& channel : list)
        letters += channel->name;
    return letters;
}

TEST(CompareAndDeleteTheSame, RemovesSharedChannelsPairByPair)
{
    struct Case {
        const char* oldList;
        const char* newList;
        const char* oldLeft;
        const char* newLeft;
    };
    // Matching pairs off one old entry with one new entry. Example: "abab" against "bbc" removes
    // both b pairs, leaving "aa" and "c". With "abcb" against "b", only the first old b goes,
    // leaving "acb".
    const Case cases[] = {
        {"ab", "ab", "", ""},
        {"ab", "cd", "ab", "cd"},
        {"ab", "bc", "a", "c"},
        {"", "ab", "", "ab"},
        {"ab", "", "ab", ""},
        {"aa", "a", "a", ""},      // one old copy remains to be unloaded
        {"a", "aa", "", "a"},      // one new copy remains to be loaded
        {"aab", "baa", "", ""},
        {"abcb", "b", "acb", ""},
        {"abab", "bbc", "aa", "c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "old " << c.oldList << ", new " << c.newList);
        auto oldChannels = channelsOf(c.oldList);
        auto newChannels = channelsOf(c.newList);
        SetupData::compareAndDeleteTheSame(oldChannels, newChannels);
        EXPECT_EQ(lettersOf(oldChannels), c.oldLeft);
        EXPECT_EQ(lettersOf(newChannels), c.newLeft);
    }
}

// The loader counts every occurrence of a channel in a key's list, unloads what is left of the old
// list and loads what is left of the new one: afterwards each channel must be counted exactly as
// often as the new content lists it, or samples leak or are freed while still in use.
TEST(CompareAndDeleteTheSame, KeepsUseCountsBalancedWithDuplicates)
{
    const std::pair<const char*, const char*> swaps[] = {
        {"aab", "ab"}, {"ab", "aab"}, {"aaa", "a"}, {"abba", "bab"}, {"abc", "cccba"},
    };
    for (const auto& swap : swaps) {
        SCOPED_TRACE(testing::Message() << swap.first << " -> " << swap.second);
        // Unlike channelsOf, the registry hands out one object per letter, matching how loaded
        // channels are shared.
        std::map<std::string, boost::shared_ptr<Channel>> registry;
        const auto listOf = [&](const std::string& letters) {
            std::vector<boost::shared_ptr<Channel>> list;
            for (char c : letters) {
                auto& channel = registry[std::string(1, c)];
                if (!channel)
                    channel = boost::make_shared<Channel>(std::string(1, c), std::string(1, c) + ".wav");
                list.push_back(channel);
            }
            return list;
        };
        auto oldChannels = listOf(swap.first);
        auto newChannels = listOf(swap.second);
        // The old list counts as already loaded, so each occurrence adds one to its channel's use
        // count.
        for (const auto& channel : oldChannels)
            channel->useCount.inc();

        // After diffing, leftovers in the old list are unloaded and leftovers in the new list are
        // loaded, one count per occurrence.
        SetupData::compareAndDeleteTheSame(oldChannels, newChannels);
        for (const auto& channel : oldChannels)
            channel->useCount.dec();
        for (const auto& channel : newChannels)
            channel->useCount.inc();

        for (const auto& entry : registry) {
            // Example for "abba" -> "bab": a drops from 2 to 1 and b stays at 2, so the counts
            // equal the occurrences in the new string.
            const auto listed = std::count(swap.second, swap.second + std::strlen(swap.second), entry.first[0]);
            EXPECT_EQ(entry.second->useCount.getCount(), listed) << entry.first;
        }
    }
}

} // namespace
} // namespace bn
