/*
 * Tests MapData's checks on maps, keys and key parts against a small fixture. Every refused call
 * must throw std::logic_error with a message that names the class, the operation and the offending
 * value, and must leave the map's slots as they were. Accepted calls are checked for the 200 empty
 * slots of a new map, and for key parts that point at the part registered in KitData.
 */
#include "SetupData.h"

#include "ContentTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace bn {
namespace {

using test::errorOf;

// A model with part P (group G) and map M whose key 36 is filled.
struct MapDataTest : testing::Test {
    // The part is registered before the map, so addKeyPart can find "P"; key 36 is the only filled
    // slot.
    MapDataTest()
    {
        setup.kitData->addVelocityGroup("G");
        setup.kitData->addPart("P", "P", "G");
        setup.mapData->addMap("M");
        setup.mapData->addKey("M", 36);
    }
    SetupData setup;
    // Declared after setup, so it binds to the already built mapData.
    MapData& maps = *setup.mapData;
};

TEST_F(MapDataTest, EveryFailedCheckNamesClassOperationAndValue)
{
    struct Case {
        const char* what;
        std::function<void(MapData&)> action;
        const char* message;
    };
    // The last two cases show the order of the checks: the map name comes before the key range,
    // and an empty slot before the part name.
    const Case cases[] = {
        {"map twice", [](MapData& m) { m.addMap("M"); }, "MapData::addMap: The map name already exists : M"},
        {"key in absent map", [](MapData& m) { m.addKey("X", 1); }, "MapData::addKey: The map name does not exist : X"},
        {"filled key", [](MapData& m) { m.addKey("M", 36); }, "MapData::addKey: The key already exists : 36"},
        {"key past the map", [](MapData& m) { m.addKey("M", 200); }, "MapData::addKey: The key number is out of range : 200"},
        {"negative key", [](MapData& m) { m.addKey("M", -1); }, "MapData::addKey: The key number is out of range : -1"},
        {"lowest int key", [](MapData& m) { m.addKey("M", -2147483647 - 1); },
         "MapData::addKey: The key number is out of range : -2147483648"},
        {"absent map checked before the key", [](MapData& m) { m.addKey("X", 200); },
         "MapData::addKey: The map name does not exist : X"},
        {"key part in absent map", [](MapData& m) { m.addKeyPart("X", 36, "P", 0, 127); },
         "MapData::addKeyPart: The map name does not exist : X"},
        {"key part on empty slot", [](MapData& m) { m.addKeyPart("M", 38, "P", 0, 127); },
         "MapData::addKeyPart: The key does not exist : 38"},
        {"key part past the map", [](MapData& m) { m.addKeyPart("M", 200, "P", 0, 127); },
         "MapData::addKeyPart: The key number is out of range : 200"},
        {"negative key part", [](MapData& m) { m.addKeyPart("M", -7, "P", 0, 127); },
         "MapData::addKeyPart: The key number is out of range : -7"},
        {"absent part on a filled key", [](MapData& m) { m.addKeyPart("M", 36, "Snare", 0, 127); },
         "MapData::addKeyPart: The part name does not exist : Snare"},
        {"empty slot checked before the part", [](MapData& m) { m.addKeyPart("M", 38, "Snare", 0, 127); },
         "MapData::addKeyPart: The key does not exist : 38"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(test::errorOf<std::logic_error>([&] { c.action(maps); }), c.message);
    }
}

TEST_F(MapDataTest, NewMapHasEmptySlotsUpTo199)
{
    maps.addMap("N");
    const Map& map = *maps.maps.at("N");
    EXPECT_EQ(map.name, "N");
    // Slots 0 .. 199, so both ends are filled below to check the edges.
    ASSERT_EQ(map.keys.size(), 200u);
    for (const auto& slot : map.keys)
        EXPECT_FALSE(slot);
    maps.addKey("N", 199);
    maps.addKey("N", 0);
    EXPECT_TRUE(map.keys[199] && map.keys[0]);
}

TEST_F(MapDataTest, KeyPartRefersToTheRegisteredPart)
{
    maps.addKeyPart("M", 36, "P", 5, 90);
    // A second part on the same key is appended, not merged; both entries point at the one Part
    // object.
    maps.addKeyPart("M", 36, "P", 0, 127);
    const auto& parts = maps.maps.at("M")->keys[36]->mapParts;
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0]->name, "P");
    EXPECT_EQ(parts[0]->part, setup.kitData->parts.at("P"));
    EXPECT_EQ(parts[0]->velStart, 5);
    EXPECT_EQ(parts[0]->velEnd, 90);
    EXPECT_EQ(parts[1]->part, parts[0]->part);
}

TEST_F(MapDataTest, RefusedKeyLeavesEveryOtherSlotAlone)
{
    EXPECT_NE(errorOf([&] { maps.addKey("M", 200); }), "");
    EXPECT_NE(errorOf([&] { maps.addKeyPart("M", -1, "P", 0, 127); }), "");
    const Map& map = *maps.maps.at("M");
    for (int key = 0; key < keySlotCount; ++key)
        EXPECT_EQ(static_cast<bool>(map.keys[key]), key == 36) << key;
    EXPECT_TRUE(map.keys[36]->mapParts.empty());
}

} // namespace
} // namespace bn
