/*
 * Builds and answers per-key lookup records. Build flattens a key's types, the velocity ranges of
 * its first part and each layer's channels into flat vectors. Channels picks a layer by velocity,
 * and view turns that layer's block into a pointer span into channels_. KeyLookupTable keeps one
 * record per key slot, rebuilds or swaps in one key at a time, and answers keys outside the slots
 * with an empty record.
 */
#include "KeyLookup.h"

#include "ContentError.h"

#include <algorithm>
#include <utility>

namespace bn {

KeyLookup KeyLookup::build(const SetupData& setup, const std::string& mapName, int key)
{
    KeyLookup record;
    const boost::shared_ptr<Key> slot = setup.getKey(mapName, key);
    if (!slot)
        return record;
    setup.getType(mapName, key, record.types_);
    if (slot->mapParts.empty())
        return record;

    const Part& part = *slot->mapParts.front()->part;
    for (const auto& velocity : part.velocityGroup->velocities)
        record.ranges_.push_back(Range{velocity->start, velocity->end});
    // Keeps at least one layer even with no ranges, so layer 0 exists for the fallback in
    // channels(): 0 ranges give 1 layer, 3 ranges give 3.
    const std::size_t layerCount = std::max<std::size_t>(1, record.ranges_.size());
    for (std::size_t layer = 0; layer < layerCount; ++layer) {
        // first is the offset where this layer starts in channels_. Layers of 2 and 3 channels
        // give blocks {0,2} and {2,3}; a layer without channels keeps count 0.
        Block block{record.channels_.size(), 0};
        if (const auto* channels = part.layerChannels(layer)) {
            record.channels_.insert(record.channels_.end(), channels->begin(), channels->end());
            block.count = channels->size();
        }
        record.layers_.push_back(block);
    }
    return record;
}

KeyChannels KeyLookup::channels(int velocity) const noexcept
{
    for (std::size_t i = 0; i < ranges_.size(); ++i)
        if (ranges_[i].start <= velocity && velocity <= ranges_[i].end)
            return view(i, ranges_[i].start, ranges_[i].end);
    // No range holds the velocity, so layer 0 plays, reported with bounds -1/-1.
    return view(0, -1, -1);
}

bool KeyLookup::operator==(const KeyLookup& other) const noexcept
{
    return types_ == other.types_ && ranges_ == other.ranges_ && layers_ == other.layers_ &&
           channels_ == other.channels_;
}

KeyChannels KeyLookup::view(std::size_t layer, int velStart, int velEnd) const noexcept
{
    // A record from an empty slot or a key without parts has no layers, so it answers an empty
    // span.
    if (layer >= layers_.size())
        return KeyChannels{nullptr, 0, velStart, velEnd};
    return KeyChannels{channels_.data() + layers_[layer].first, layers_[layer].count, velStart, velEnd};
}

void KeyLookupTable::rebuild(const SetupData& setup, const std::string& mapName, int key)
{
    if (key < 0 || key >= keySlotCount)
        throwContentError("KeyLookupTable::", "rebuild", ": The key number is out of range : ", std::to_string(key));
    keys_[static_cast<std::size_t>(key)] = KeyLookup::build(setup, mapName, key);
}

void KeyLookupTable::install(int key, KeyLookup& record) noexcept
{
    // A swap rather than an assignment hands the old record back, so its memory is freed by the
    // caller and not here.
    if (key >= 0 && key < keySlotCount)
        std::swap(keys_[static_cast<std::size_t>(key)], record);
}

const KeyLookup& KeyLookupTable::operator[](int key) const noexcept
{
    if (key < 0 || key >= keySlotCount)
        return outside_;
    return keys_[static_cast<std::size_t>(key)];
}

} // namespace bn
