/*
 * Answers content lookups for a key of a named map by walking map part → part → layer → sample →
 * channel, and diffs two channel lists for a kit change. Each lookup resolves the map by name
 * first, so an unknown map throws even when the key is out of range. An out-of-range key is then
 * treated like an empty slot. The constructor and destructor keep MapData, which holds a reference
 * to KitData's parts, from outliving that registry.
 */
#include "SetupData.h"

#include "ContentError.h"

#include <boost/make_shared.hpp>

namespace bn {

namespace {

// A lasting empty pointer that keySlot can return by reference for keys outside the map.
const boost::shared_ptr<Key> noKey;

// Slot `key` of the named map; an empty one for a key outside the map. An unknown map name throws
// "SetupData::<operation>: The map name does not exist : <name>".
const boost::shared_ptr<Key>& keySlot(const MapData& mapData, const std::string& mapName, int key,
                                      const char* operation)
{
    const auto& map = findOrThrow(mapData.maps, mapName, "SetupData::", operation,
                                  ": The map name does not exist : ");
    if (key < 0 || key >= keySlotCount)
        return noKey;
    return map->keys[static_cast<std::size_t>(key)];
}

void append(std::vector<boost::shared_ptr<Channel>>& out, const std::vector<boost::shared_ptr<Channel>>& channels)
{
    out.insert(out.end(), channels.begin(), channels.end());
}

} // namespace

// kitData is declared before mapData, so it is built first and its parts registry exists when
// MapData stores the reference.
SetupData::SetupData()
    : kitData(boost::make_shared<KitData>()), mapData(boost::make_shared<MapData>(kitData->parts))
{
}

SetupData::~SetupData()
{
    mapData.reset();
    kitData.reset();
}

void SetupData::getChannels(const std::string& mapName, int key,
                            std::vector<boost::shared_ptr<Channel>>& out) const
{
    const Key* slot = keySlot(*mapData, mapName, key, "getChannels").get();
    if (!slot)
        return;
    for (const auto& mapPart : slot->mapParts)
        for (const auto& layer : mapPart->part->layers)
            for (const auto& sample : layer->samples)
                append(out, sample->channels);
}

void SetupData::getChannels(const std::string& mapName, int key, int velocity,
                            std::vector<boost::shared_ptr<Channel>>& out, int& velStart, int& velEnd) const
{
    const Key* slot = keySlot(*mapData, mapName, key, "getChannels").get();
    velStart = -1;
    velEnd = -1;
    if (!slot || slot->mapParts.empty())
        return;
    const Part& part = *slot->mapParts.front()->part;
    std::size_t layer = 0;
    // Never null, since addPart creates a part only once its group is found. For example, ranges
    // 0..63 and 64..127 with velocity 100 select layer 1 and set 64/127; velocity 200 matches
    // nothing, so layer 0 plays and -1/-1 stay.
    const auto& ranges = part.velocityGroup->velocities;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        if (ranges[i]->start <= velocity && velocity <= ranges[i]->end) {
            layer = i;
            velStart = ranges[i]->start;
            velEnd = ranges[i]->end;
            break;
        }
    }
    if (const auto* channels = part.layerChannels(layer))
        append(out, *channels);
}

void SetupData::getType(const std::string& mapName, int key, std::vector<int>& out) const
{
    const Key* slot = keySlot(*mapData, mapName, key, "getType").get();
    if (!slot)
        return;
    for (const auto& mapPart : slot->mapParts)
        kitData->appendTypes(mapPart->part->name, out);
}

boost::shared_ptr<Key> SetupData::getKey(const std::string& mapName, int key) const
{
    // Returns a copy of the pointer, so the caller keeps the key alive even if the slot is later
    // replaced.
    return keySlot(*mapData, mapName, key, "getKey");
}

void SetupData::compareAndDeleteTheSame(std::vector<boost::shared_ptr<Channel>>& oldChannels,
                                        std::vector<boost::shared_ptr<Channel>>& newChannels)
{
    std::vector<bool> oldMatched(oldChannels.size(), false);
    std::vector<bool> newMatched(newChannels.size(), false);
    // Greedy pairing: each new channel takes the first unmatched old channel with the same file
    // name. For example, old a, a, b and new a, c leave old a, b and new c.
    for (std::size_t n = 0; n < newChannels.size(); ++n) {
        for (std::size_t o = 0; o < oldChannels.size(); ++o) {
            if (!oldMatched[o] && oldChannels[o]->fileName == newChannels[n]->fileName) {
                oldMatched[o] = true;
                newMatched[n] = true;
                break;
            }
        }
    }
    // Rebuilds into a fresh vector and swaps it in, so the kept entries keep their order.
    const auto keepUnmatched = [](std::vector<boost::shared_ptr<Channel>>& channels, const std::vector<bool>& matched) {
        std::vector<boost::shared_ptr<Channel>> kept;
        for (std::size_t i = 0; i < channels.size(); ++i)
            if (!matched[i])
                kept.push_back(channels[i]);
        channels.swap(kept);
    };
    keepUnmatched(newChannels, newMatched);
    keepUnmatched(oldChannels, oldMatched);
}

} // namespace bn
