#pragma once

#include "KitData.h"
#include "MapData.h"

#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

namespace bn {

// The content model of one plug-in instance: the kit registry and the key maps, with the lookups
// that tie a key and a velocity to sample channels.
// The lookups keep no state and take no lock. On the audio thread they are safe for every key the
// loader is not swapping (the handshake), since the registries are read-only after reading the
// description; but they look the map up by name and append to a vector, so the render reads
// KeyLookupTable instead. Results are appended to the caller's vector, never cleared first.
// Keys outside 0 .. keySlotCount - 1 and empty slots have no channels and no types.
class SetupData {
public:
    SetupData();
    ~SetupData();

    // Every channel of every map part of the key (all layers, all samples); a channel reached twice
    // is appended twice. Loader thread.
    void getChannels(const std::string& mapName, int key, std::vector<boost::shared_ptr<Channel>>& out) const;

    // The channels that `velocity` plays on the key: the first map part's part only, the first range
    // of its velocity group holding the velocity (bounds inclusive) selects the layer, and only the
    // layer's first sample plays. velStart/velEnd receive the range, or -1/-1 when no range holds
    // the velocity (layer 0 plays then) or the slot is empty or has no map part. A missing layer or
    // a layer without samples plays nothing.
    void getChannels(const std::string& mapName, int key, int velocity,
                     std::vector<boost::shared_ptr<Channel>>& out, int& velStart, int& velEnd) const;

    // The types of the instruments that list the key's parts: per map part, every instrument of
    // every kit in ascending name order, once per listing.
    void getType(const std::string& mapName, int key, std::vector<int>& out) const;

    // The key in slot `key` of the map: empty for an empty slot or a key outside the map.
    boost::shared_ptr<Key> getKey(const std::string& mapName, int key) const;

    // Removes from both lists the channels they share, matched pair by pair by file name: a channel
    // listed twice in one list and once in the other keeps one copy. Both keep their order.
    // Afterwards oldChannels holds what only the old content used, newChannels what only the new uses.
    static void compareAndDeleteTheSame(std::vector<boost::shared_ptr<Channel>>& oldChannels,
                                        std::vector<boost::shared_ptr<Channel>>& newChannels);

    boost::shared_ptr<KitData> kitData;
    boost::shared_ptr<MapData> mapData;   // refers to kitData's parts: released first
};

} // namespace bn
