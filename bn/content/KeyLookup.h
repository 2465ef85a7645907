#pragma once

#include "Channel.h"
#include "ContentConfig.h"
#include "SetupData.h"

#include <boost/shared_ptr.hpp>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace bn {

// The channels that one velocity plays on a key, with the velocity range that selected them
// (-1/-1 when no range holds the velocity). A view into a KeyLookup: valid until the loader
// rebuilds that key. A voice may copy a channel's shared pointer (the registry keeps every channel
// alive, so letting go of it frees nothing) and read its 24-bit planar data through
// Channel::loadedStream().
struct KeyChannels {
    const boost::shared_ptr<Channel>* first;
    std::size_t count;
    int velStart;
    int velEnd;

    const boost::shared_ptr<Channel>* begin() const noexcept { return first; }
    const boost::shared_ptr<Channel>* end() const noexcept { return first + count; }
    std::size_t size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }
    const boost::shared_ptr<Channel>& operator[](std::size_t i) const noexcept { return first[i]; }
};

// What one key plays, flattened for the audio thread: the instrument types of the key and, per
// velocity range of its first part, the channels of that layer's first sample. Its answers are those
// of SetupData::getType and of the velocity SetupData::getChannels on the map it was built from, at
// the time it was built; reading it allocates nothing, takes no lock and looks up no name.
class KeyLookup {
public:
    // Loader thread: the record of slot `key` of the named map. An empty slot or a key outside the
    // map gives an empty record. Throws like SetupData's lookups for an unknown map name.
    static KeyLookup build(const SetupData& setup, const std::string& mapName, int key);

    // Audio thread: the mixer strip of the key, the first of types(); 0 when there is none.
    int instrumentType() const noexcept { return types_.empty() ? 0 : types_.front(); }
    // Audio thread: every type SetupData::getType reports for the key, in its order.
    const std::vector<int>& types() const noexcept { return types_; }
    // Audio thread: the channels `velocity` plays; the first range holding it (bounds inclusive)
    // selects the layer, layer 0 plays when none does.
    KeyChannels channels(int velocity) const noexcept;

    // Whether two records answer alike for every velocity: the same types, ranges and channels.
    bool operator==(const KeyLookup& other) const noexcept;

private:
    struct Range {
        int start;
        int end;
        bool operator==(const Range& o) const noexcept { return start == o.start && end == o.end; }
    };
    struct Block {   // a layer's channels inside channels_
        std::size_t first;
        std::size_t count;
        bool operator==(const Block& o) const noexcept { return first == o.first && count == o.count; }
    };

    KeyChannels view(std::size_t layer, int velStart, int velEnd) const noexcept;

    std::vector<int> types_;
    std::vector<Range> ranges_;   // range i selects layer i
    std::vector<Block> layers_;   // one per range, at least one when the key has a part
    std::vector<boost::shared_ptr<Channel>> channels_;
};

// The records of all key slots of the map "active", for the audio thread.
// The loader builds a key's new record while the old one is still in use, and puts it in place
// (install) or rebuilds it right after it has changed the slot of "active", inside the window in
// which the audio thread keeps off the key (the handshake: its voices are gone and noteOn refuses
// the key). Outside that window a record does not change, so the audio thread reads it without a
// lock; the old record's memory is freed on the loader thread.
class KeyLookupTable {
public:
    // Loader thread, inside key's handshake window. Throws std::logic_error
    // "KeyLookupTable::rebuild: The key number is out of range : <key>" for a key outside the map.
    void rebuild(const SetupData& setup, const std::string& mapName, int key);
    // Loader thread, inside key's handshake window: `record` takes key's place and the old record
    // comes back in `record` (moves of vectors, no allocation), to be freed by the caller. A key
    // outside the map is ignored.
    void install(int key, KeyLookup& record) noexcept;

    // Audio thread: the record of `key`; an empty one (no types, no channels) outside 0..199.
    // The loader thread may read any record.
    const KeyLookup& operator[](int key) const noexcept;

private:
    std::array<KeyLookup, keySlotCount> keys_;
    KeyLookup outside_;
};

} // namespace bn
