/*
 * Builds key maps, each a fixed array of key slots: addKey fills a slot with an empty key and
 * addKeyPart appends parts to it. Parts are looked up in the kit's part registry. A key must be
 * added before its parts, and every check throws before anything is changed, so a failed call
 * leaves the map as it was.
 */
#include "MapData.h"

#include "ContentError.h"

#include <boost/make_shared.hpp>

namespace bn {

namespace {

const char* const prefix = "MapData::";

const boost::shared_ptr<Map>& findMap(const KitData::Registry<Map>& maps, const std::string& name,
                                      const char* operation)
{
    return findOrThrow(maps, name, prefix, operation, ": The map name does not exist : ");
}

// The slot of `number`; a number outside the map is refused before any slot is touched.
boost::shared_ptr<Key>& keySlot(Map& map, int number, const char* operation)
{
    // Checked before indexing, since std::array's operator[] does no bounds check; the number
    // enters the message as text, for example "-1".
    if (number < 0 || number >= keySlotCount)
        throwContentError(prefix, operation, ": The key number is out of range : ", std::to_string(number));
    return map.keys[static_cast<std::size_t>(number)];
}

} // namespace

MapData::MapData(const KitData::Registry<Part>& kitParts) : kitParts(kitParts) {}

void MapData::addMap(const std::string& name)
{
    if (maps.count(name) != 0)
        throwContentError(prefix, "addMap", ": The map name already exists : ", name);
    maps[name] = boost::make_shared<Map>(name);
}

void MapData::addKey(const std::string& mapName, int number)
{
    const auto& map = findMap(maps, mapName, "addKey");
    boost::shared_ptr<Key>& slot = keySlot(*map, number, "addKey");
    if (slot)
        throwContentError(prefix, "addKey", ": The key already exists : ", std::to_string(number));
    slot = boost::make_shared<Key>();
}

void MapData::addKeyPart(const std::string& mapName, int number, const std::string& partName, int velStart,
                         int velEnd)
{
    const auto& map = findMap(maps, mapName, "addKeyPart");
    const boost::shared_ptr<Key>& slot = keySlot(*map, number, "addKeyPart");
    if (!slot)
        throwContentError(prefix, "addKeyPart", ": The key does not exist : ", std::to_string(number));
    // The part is resolved last, after the map, range and slot checks; velStart and velEnd are
    // stored as given.
    const auto& part = findOrThrow(kitParts, partName, prefix, "addKeyPart", ": The part name does not exist : ");
    slot->mapParts.push_back(boost::make_shared<MapPart>(partName, part, velStart, velEnd));
}

} // namespace bn
