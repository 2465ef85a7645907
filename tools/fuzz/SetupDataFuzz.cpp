// Feeds arbitrary bytes to the kit description reader as "SetupData.xml", then checks that whatever
// it read answers the lookups, that the per-key records agree with them, and that swapping one
// key's channels for another's keeps the use counts balanced. A failed check traps.
#include "KeyLookup.h"
#include "SetupData.h"
#include "SetupDataParseXml.h"

#include <boost/lexical_cast.hpp>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

using Channels = std::vector<boost::shared_ptr<bn::Channel>>;

void checkRecord(const bn::SetupData& setup, const std::string& mapName, int key)
{
    const bn::KeyLookup record = bn::KeyLookup::build(setup, mapName, key);
    std::vector<int> types;
    setup.getType(mapName, key, types);
    require(record.types() == types);
    for (const int velocity : {INT_MIN, -1, 0, 1, 63, 64, 100, 127, 128, INT_MAX}) {
        Channels channels;
        int velStart = 0;
        int velEnd = 0;
        setup.getChannels(mapName, key, velocity, channels, velStart, velEnd);
        const bn::KeyChannels fast = record.channels(velocity);
        require(Channels(fast.begin(), fast.end()) == channels);
        require(fast.velStart == velStart && fast.velEnd == velEnd);
    }
}

// Counts as the loader does: every occurrence in the old list, then unloads what only the old
// content used and loads what only the new one uses.
void checkSwap(const Channels& oldContent, const Channels& newContent)
{
    std::map<bn::Channel*, int> counts;
    for (const auto& channel : oldContent)
        ++counts[channel.get()];
    Channels unload = oldContent;
    Channels load = newContent;
    bn::SetupData::compareAndDeleteTheSame(unload, load);
    for (const auto& channel : unload)
        --counts[channel.get()];
    for (const auto& channel : load)
        ++counts[channel.get()];
    std::map<bn::Channel*, int> expected;
    for (const auto& channel : newContent)
        ++expected[channel.get()];
    for (const auto& count : counts)
        require(count.second == (expected.count(count.first) ? expected[count.first] : 0));
}

void exercise(bn::SetupData& setup)
{
    Channels previous;
    for (const auto& entry : setup.mapData->maps) {
        for (int key = 0; key < bn::keySlotCount; ++key) {
            if (!entry.second->keys[key])
                continue;
            Channels all;
            setup.getChannels(entry.first, key, all);
            checkSwap(previous, all);
            previous = all;
            checkRecord(setup, entry.first, key);
        }
    }
}

const std::string& descriptionPath()
{
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("rdx-fuzz-SetupData-" + std::to_string(getpid()) + ".xml")).string();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    {
        std::ofstream file(descriptionPath(), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    bn::SetupData setup;
    try {
        bn::SetupDataParseXml reader(descriptionPath(), &setup);
        reader.parse();
        setup.mapData->addMap("active");
    } catch (const std::logic_error&) {
    } catch (const boost::bad_lexical_cast&) {
    }
    exercise(setup);
    return 0;
}
