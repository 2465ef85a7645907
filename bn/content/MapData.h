#pragma once

#include "KitData.h"
#include "MapElements.h"

#include <boost/shared_ptr.hpp>

#include <map>
#include <string>

namespace bn {

// The key maps of the kit description, plus the map "active" that the loader adds. Filled on the
// thread that creates the plug-in; afterwards only the slots of "active" change (loader thread).
// Every failed check throws std::logic_error "MapData::<operation>: <message> : <value>".
class MapData {
public:
    // `kitParts` is the part registry of the KitData beside this one (not owned): SetupData
    // releases its MapData before its KitData, so it never dangles.
    explicit MapData(const KitData::Registry<Part>& kitParts);

    void addMap(const std::string& name);
    // Fills slot `number` (0 .. keySlotCount - 1) of the map with a new empty key.
    void addKey(const std::string& mapName, int number);
    // Appends a map part naming the registered part `partName` to the filled slot `number`.
    void addKeyPart(const std::string& mapName, int number, const std::string& partName, int velStart,
                    int velEnd);

    KitData::Registry<Map> maps;
    const KitData::Registry<Part>& kitParts;
};

} // namespace bn
