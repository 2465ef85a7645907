#pragma once

#include "ContentConfig.h"
#include "KitElements.h"

#include <boost/shared_ptr.hpp>

#include <array>
#include <string>
#include <vector>

namespace bn {

// A part as a key map names it. `name`, `velStart` and `velEnd` are kept as written; the lookups
// select the velocity layer through the part's velocity group instead.
struct MapPart {
    MapPart(const std::string& name, const boost::shared_ptr<Part>& part, int velStart, int velEnd);

    std::string name;
    boost::shared_ptr<Part> part;
    int velStart;
    int velEnd;
};

// The parts that one note plays; only the first sounds on a note, all of them are loaded.
struct Key {
    std::vector<boost::shared_ptr<MapPart>> mapParts;
};

// One key map: a kit's map bears the kit's name. The map "active" holds, slot by slot, the Key
// objects of the kit loaded now; its slots are changed by the loader thread only.
struct Map {
    explicit Map(const std::string& name);

    std::string name;
    std::array<boost::shared_ptr<Key>, keySlotCount> keys;   // empty slot: nothing on that note
};

} // namespace bn
